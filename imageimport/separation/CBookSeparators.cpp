/*
 * Finds the cells of running text in two ways. One smooths the row profile to get bands, then each
 * band's column profile to get runs, and offers each run as a candidate; the other takes the
 * regions from SplitIntoShapes and adds each with its own mask.
 */
#include "imageimport/separation/CBookSeparators.h"

#include <vector>

#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"

int32_t CIrregularSeparator::Separate()
{
    PixRect c;
    if (!mMask.GetContentBounds(c, 1))
        return 0;
    InkProfile rows = RowProfile(c.left, c.right, c.top, c.bottom);
    // Scaling the largest entry to 50 makes the tests below relative: with a smoothed peak of 200,
    // a row of 7 becomes 1 and counts as empty, a row of 8 becomes 2 and counts as ink.
    SmoothProfileGaussian(rows, kPeak);
    auto row = [&](int32_t y) { return rows[static_cast<size_t>(y - c.top)]; };
    int32_t d = c.top;
    for (;;) {
        while (d < c.bottom && row(d) <= 1)
            ++d;
        if (d >= c.bottom)
            break;
        const int32_t bandTop = d;
        while (d < c.bottom && row(d) > 1)
            ++d;
        const int32_t bandEnd = d;
        const int32_t baseline = BandBaseline(PixRect{c.left, bandTop, c.right, bandEnd - 1}, bandEnd - 1);
        InkProfile cols = ColumnProfile(bandTop, bandEnd, c.left, c.right);
        // Scaled anew for each band, so a faint line is judged by its own peak.
        SmoothProfileGaussian(cols, kPeak);
        auto col = [&](int32_t x) { return cols[static_cast<size_t>(x - c.left)]; };
        int32_t a = c.left;
        for (;;) {
            while (a < c.right && col(a) < 2)
                ++a;
            if (a >= c.right)
                break;
            int32_t j = a + 1;
            while (j < c.right && col(j) > 1)
                ++j;
            AddCandidate(PixRect{a, bandTop, j, bandEnd}, baseline, a, j, bandTop, bandEnd - 1, true);
            if (j >= c.right)
                break;
            a = j;
        }
        if (d >= c.bottom)
            break;
    }
    return 1;
}

int32_t CAreasSeparator::Separate()
{
    std::vector<CPixMap*> regions;
    try {
        SplitIntoShapes(mMask, static_cast<uint32_t>(mMinimumArea), 1, regions);
        for (size_t i = 0; i < regions.size(); ++i) {
            CPixMap* region = regions[i];
            // The slot is emptied before the region is handed over, so the handler below deletes
            // just the regions still waiting. A 0 from AddCell leaves the region to be deleted
            // here.
            regions[i] = nullptr;
            if (mList.AddCell(region->Bounds(), mMask, region) == 0)
                delete region;
        }
    } catch (...) {
        for (CPixMap* region : regions)
            delete region;
        throw;
    }
    return 0;
}
