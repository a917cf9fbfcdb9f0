/*
 * Finds the cells of glyph tables from ink profiles. The ruled variant takes rows and columns with
 * enough ink as lines and the gaps between them as cells; the other takes runs of inked rows as
 * bands and runs of inked columns in each band as cells. Both move from boundary to boundary with
 * FindFrom, get one baseline per band and pass their boxes to AddCandidate.
 */
#include "imageimport/separation/CTableSeparators.h"

#include <algorithm>

#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"

namespace {

int32_t Largest(const InkProfile& p)
{
    int32_t m = 0;
    for (int32_t v : p)
        m = std::max(m, v);
    return m;
}

// The first index from i on (up to end) whose entry satisfies the test; end when none.
template <typename Test>
int32_t FindFrom(const InkProfile& p, int32_t origin, int32_t i, int32_t end, Test test)
{
    // The end is tested first, so the profile is not read past it. Indexes are in the caller's
    // coordinates, and origin maps them to entry 0.
    while (i < end && !test(p[static_cast<size_t>(i - origin)]))
        ++i;
    return i;
}

} // namespace

int32_t CGridsSeparator::Separate()
{
    PixRect c;
    if (!mMask.GetContentBounds(c, 1))
        return 0;
    const InkProfile rows = RowProfile(c.left, c.right, c.top, c.bottom);
    // A line needs two thirds of the fullest row's ink and half the content's width. For content
    // 100 wide, a fullest row of 90 gives max(60, 50) = 60, and one of 60 gives max(40, 50) = 50.
    const int64_t rowLine = std::max<int64_t>(2 * int64_t(Largest(rows)) / 3, (int64_t(c.right) - c.left) / 2);
    const InkProfile cols = ColumnProfile(c.top, c.bottom, c.left, c.right);
    // Column lines are found once over the whole height, so all bands share the same column
    // boundaries.
    const int64_t colLine = std::max<int64_t>(2 * int64_t(Largest(cols)) / 3, (int64_t(c.bottom) - c.top) / 2);
    auto isRowLine = [&](int32_t v) { return v >= rowLine; };
    auto notRowLine = [&](int32_t v) { return v < rowLine; };
    auto isColLine = [&](int32_t v) { return v >= colLine; };
    auto notColLine = [&](int32_t v) { return v < colLine; };

    // Everything above the first horizontal line and left of the first
    // vertical line lies outside the table.
    int32_t h = FindFrom(rows, c.top, c.top, c.bottom, isRowLine);
    // Equals c.right when no column is a line; the inner loop then never runs and no cell is
    // added.
    const int32_t firstColumnLine = FindFrom(cols, c.left, c.left, c.right, isColLine);
    while (h < c.bottom) {
        // Steps over the full thickness of a line, so a rule several rows thick makes no cells of
        // its own.
        h = FindFrom(rows, c.top, h, c.bottom, notRowLine);
        if (h >= c.bottom)
            break;
        const int32_t cellTop = h;
        h = FindFrom(rows, c.top, h, c.bottom, isRowLine);
        // With lines at rows 10 and 20, cellTop is 11 and cellBottom 19.
        const int32_t cellBottom = h - 1;
        const int32_t baseline = BandBaseline(PixRect{c.left, cellTop, c.right, cellBottom}, cellBottom);
        int32_t m = firstColumnLine;
        while (m < c.right) {
            m = FindFrom(cols, c.left, m, c.right, notColLine);
            if (m >= c.right)
                break;
            const int32_t k = FindFrom(cols, c.left, m, c.right, isColLine);
            AddCandidate(PixRect{m, cellTop, k - 1, cellBottom}, baseline, m, k - 1, cellTop, cellBottom - 1, true);
            if (k >= c.right)
                break;
            m = k;
        }
    }
    return 1;
}

int32_t CNonGridsSeparator::Separate()
{
    PixRect ink;
    if (!mMask.GetContentBounds(ink, 1))
        return 0;
    const PixRect b = mMask.Bounds();
    const int32_t h = b.Height(), w = b.Width();
    InkProfile rows = RowProfile(b.left, b.right, b.top, b.bottom);
    // Smoothing closes one-row gaps in a line of text, as 4, 0, 5 gives 3 in the middle, and
    // removes very thin rows, as 0, 2, 0 gives 0.
    SmoothProfileMean3(rows);
    auto isEmpty = [](int32_t v) { return v == 0; };
    auto hasInk = [](int32_t v) { return v != 0; };
    // Rows and columns count from 0 here; b.top and b.left are added back for the cells.
    int32_t j = 0;
    for (;;) {
        j = FindFrom(rows, 0, j, h, hasInk);
        if (j >= h)
            return 1;
        const int32_t k = FindFrom(rows, 0, j, h, isEmpty);
        const int32_t top = b.top + j, bottom = b.top + k;
        const int32_t baseline = BandBaseline(PixRect{b.left, top, b.right, bottom}, bottom);
        // Not smoothed, unlike the rows, so a single empty column is enough to part two cells.
        const InkProfile cols = ColumnProfile(top, bottom, b.left, b.right);
        int32_t u = 0;
        while (u < w) {
            u = FindFrom(cols, 0, u, w, hasInk);
            if (u >= w)
                break;
            const int32_t l = FindFrom(cols, 0, u, w, isEmpty);
            AddCandidate(PixRect{b.left + u, top, b.left + l, bottom}, baseline, b.left + u, b.left + l, top,
                         bottom - 1, true);
            u = l;
        }
        j = k;
        if (k >= h)
            return 1;
    }
}
