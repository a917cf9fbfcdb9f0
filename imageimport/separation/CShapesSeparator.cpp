/*
 * Holds what the separation methods share: ink profiles, two ways to smooth them, the spot test
 * and the adding of cells. MakeSeparator picks the method and the constructor clears the list; the
 * profile methods then pass each box they find to AddCandidate, which drops spots and notes when
 * the limit stops a cell. The mask and the list are held by reference and must outlive the
 * separator.
 */
#include "imageimport/separation/CShapesSeparator.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/CBookSeparators.h"
#include "imageimport/separation/CTableSeparators.h"
#include "pixmap/CPixMap.h"

CShapesSeparator::CShapesSeparator(const CPixMap& mask, CShapesList& list, int32_t minimumArea, bool createBaselines)
    : mMask(mask), mList(list), mMinimumArea(minimumArea), mCreateBaselines(createBaselines)
{
    mList.Clear();
}

bool CShapesSeparator::IsSpot(int32_t x1, int32_t x2, int32_t firstRow, int32_t lastRow) const
{
    // A minimum of 1 or less turns the test off, so even a box without ink is accepted.
    if (mMinimumArea < 2)
        return false;
    int64_t sum = 0;
    // Stops once the minimum is reached: with a minimum of 16 and 10 ink pixels a row, two rows
    // settle it.
    for (int32_t y = firstRow; y <= lastRow && sum < mMinimumArea; ++y)
        sum += mMask.CountInkPixels(x1, x2, y, true);
    return sum < mMinimumArea;
}

void CShapesSeparator::AddCandidate(const PixRect& rect, int32_t baseline, int32_t x1, int32_t x2, int32_t firstRow,
                                    int32_t lastRow, bool limited)
{
    // Tested before the limit, so a spot met when the list is full does not set mLimitReached.
    if (IsSpot(x1, x2, firstRow, lastRow))
        return;
    if (limited && mList.GetCount() >= kMaxCells) {
        mLimitReached = true;
        return;
    }
    mList.AppendCell(new CShapesInfo(rect, baseline));
}

int32_t CShapesSeparator::BandBaseline(const PixRect& band, int32_t fallback) const
{
    return mCreateBaselines ? mMask.FindBaselineRow(band) : fallback;
}

InkProfile CShapesSeparator::RowProfile(int32_t x1, int32_t x2, int32_t top, int32_t bottom) const
{
    // A reversed range gives an empty profile instead of a huge size after the cast. Entry 0
    // stands for row top, so callers subtract their origin when they look up a row.
    InkProfile p(static_cast<size_t>(std::max(bottom - top, 0)));
    for (int32_t y = top; y < bottom; ++y)
        p[static_cast<size_t>(y - top)] = mMask.CountInkPixels(x1, x2, y, true);
    return p;
}

InkProfile CShapesSeparator::ColumnProfile(int32_t y1, int32_t y2, int32_t left, int32_t right) const
{
    InkProfile p(static_cast<size_t>(std::max(right - left, 0)));
    for (int32_t x = left; x < right; ++x)
        p[static_cast<size_t>(x - left)] = mMask.CountInkPixelsInColumn(y1, y2, x, true);
    return p;
}

std::unique_ptr<CShapesSeparator> MakeSeparator(int32_t method, const CPixMap& mask, CShapesList& list,
                                                int32_t minimumArea, bool createBaselines)
{
    switch (method) {
    case kSeparateTableWithBorders:
        return std::make_unique<CGridsSeparator>(mask, list, minimumArea, createBaselines);
    case kSeparateTableWithoutBorders:
        return std::make_unique<CNonGridsSeparator>(mask, list, minimumArea, createBaselines);
    case kSeparateBookSimple:
        return std::make_unique<CIrregularSeparator>(mask, list, minimumArea, createBaselines);
    case kSeparateBookSmart:
        return std::make_unique<CAreasSeparator>(mask, list, minimumArea, createBaselines);
    default:
        return nullptr;
    }
}

void SmoothProfileMean3(InkProfile& p)
{
    const size_t n = p.size();
    if (n < 3)
        return;
    // Results go to a copy, so each mean uses unsmoothed neighbours: 0, 3, 0, 0 becomes 0, 1, 1,
    // 0.
    InkProfile out(p);
    for (size_t i = 1; i + 1 < n; ++i)
        out[i] = static_cast<int32_t>((int64_t(p[i - 1]) + p[i] + p[i + 1]) / 3);
    p.swap(out);
}

void SmoothProfileGaussian(InkProfile& p, int32_t peak)
{
    const int64_t n = static_cast<int64_t>(p.size());
    static const double kWeights[9] = {std::exp(-16 / 4.0), std::exp(-9 / 4.0), std::exp(-4 / 4.0),
                                       std::exp(-1 / 4.0),  1.0,                 std::exp(-1 / 4.0),
                                       std::exp(-4 / 4.0),  std::exp(-9 / 4.0),  std::exp(-16 / 4.0)};
    InkProfile t(p.size());
    int64_t c = 0;
    for (int64_t j = 0; j < n; ++j) {
        double sum = 0;
        int taps = 0;
        for (int d = -4; d <= 4; ++d) {
            const int64_t k = j + d;
            if (k < 0 || k >= n)
                continue;
            // Taps beyond the ends are left out of both the sum and the divisor; in a long profile
            // the first entry has 5 taps, the middle ones 9. Dividing by the number of taps rather
            // than by the weights lowers the level, which the scaling to peak evens out.
            sum += p[static_cast<size_t>(k)] * kWeights[d + 4];
            ++taps;
        }
        const int64_t v = RoundHalfDownClamped(sum / taps, INT32_MIN, INT32_MAX);
        t[static_cast<size_t>(j)] = static_cast<int32_t>(v);
        c = std::max(c, v);
    }
    // The product is made in 64 bits and the fraction cut off: with peak 50 and a largest entry of
    // 120, 30 becomes 12. A profile without a positive entry becomes all zeros, which also avoids
    // dividing by 0.
    for (int64_t j = 0; j < n; ++j)
        p[static_cast<size_t>(j)] = c > 0 ? static_cast<int32_t>(int64_t(peak) * t[static_cast<size_t>(j)] / c) : 0;
}
