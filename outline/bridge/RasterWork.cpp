#include "outline/bridge/RasterWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "outline/font/OutlineBudget.h"

namespace
{
// Cells a grey band is taken to hold: half the pool, a band being halved
// until it fits.
constexpr uint64_t kGreyBandCells = 300;

// Half of the black-and-white sorting's steps is charged (real glyphs' rows
// come to a few hundredths of their points' passes).
constexpr uint64_t kCrossingsShare = 2;

// The points of the largest glyph.
constexpr uint64_t kLargestGlyphPoints = 32767;

// The rows of the tallest picture that is counted: taller ones are past
// every limit (FreeType draws none taller than 32,767 rows of its own).
constexpr int64_t kMostRows = 65536;

thread_local CRasterWork* gCurrent = nullptr;

// Floor of a / b, b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// Calls `segment(from, to)` for each segment of the outline's polygon (a
// curve lies within its control points').
template <class Segment>
void ForEachSegment(const FT_Outline& outline, Segment segment)
{
    int32_t first = 0;
    for (int32_t c = 0; c < outline.n_contours; ++c)
    {
        const int32_t last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            return;
        FT_Vector from = outline.points[last];
        for (int32_t i = first; i <= last; ++i)
        {
            segment(from, outline.points[i]);
            from = outline.points[i];
        }
        first = last + 1;
    }
}

// RasterWork for points in 26.6 (`kSixtyFourths`, the rasterisers' own
// case) or in units `perPixel` to a pixel.
template <bool kSixtyFourths>
uint64_t CrowdedRowsWork(const FT_Outline& outline, int64_t perPixel, int64_t top, int64_t height, int64_t width,
                         bool grey, std::vector<int64_t>& rows)
{
    const auto down = [perPixel](int64_t v) { return kSixtyFourths ? v >> 6 : FloorDiv(v, perPixel); };
    rows.assign(static_cast<size_t>(height) + 1, 0);
    const auto rowOf = [&](int64_t pixelRow) { return std::clamp<int64_t>(top - 1 - pixelRow, 0, height - 1); };
    if (!grey)
    {
        // The edges crossing each row's centre, squared. (Edges bunched many
        // to a pixel come sorted, as a saw's teeth do: a row is charged for
        // a crossing a column and one either side at most.)
        const int64_t half = kSixtyFourths ? 32 : perPixel / 2;
        ForEachSegment(outline, [&](const FT_Vector& from, const FT_Vector& to) {
            const int64_t low = down(std::min(from.y, to.y) + half - 1), high = down(std::max(from.y, to.y) - half - 1);
            if (low > high)
                return;
            rows[static_cast<size_t>(rowOf(high))] += 1;
            rows[static_cast<size_t>(rowOf(low)) + 1] -= 1;
        });
        uint64_t sorting = 0;
        int64_t crossing = 0;
        for (int64_t r = 0; r < height; ++r)
        {
            crossing += rows[static_cast<size_t>(r)];
            const auto c = static_cast<uint64_t>(std::min(crossing, width + 2));
            sorting += c * c;
        }
        return sorting / kCrossingsShare;
    }
    // The cells each segment passes (one a row, or one a column a row for a
    // segment moving across more columns than rows; a row holds a cell per
    // column and one either side at most) give the bands; a segment spanning
    // s rows reaches into about 1 + s / (rows per band) of them.
    uint64_t spans = 0, squares = 0;
    ForEachSegment(outline, [&](const FT_Vector& from, const FT_Vector& to) {
        int64_t low = rowOf(down(from.y)), high = rowOf(down(to.y));
        if (low > high)
            std::swap(low, high);
        const int64_t span = high - low + 1, across = down(std::abs(to.x - from.x)) + 1;
        const int64_t each = across > span ? (across + span - 1) / span : 1;
        rows[static_cast<size_t>(low)] += each;
        rows[static_cast<size_t>(high) + 1] -= each;
        spans += static_cast<uint64_t>(span);
        squares += static_cast<uint64_t>(span * span);
    });
    uint64_t cells = 0;
    int64_t inRow = 0;
    for (int64_t r = 0; r < height; ++r)
    {
        inRow += rows[static_cast<size_t>(r)];
        cells += static_cast<uint64_t>(std::min(inRow, width + 2));
    }
    const uint64_t bands =
        std::clamp<uint64_t>((cells + kGreyBandCells - 1) / kGreyBandCells, 1, static_cast<uint64_t>(height));
    return spans + squares * bands / static_cast<uint64_t>(height);
}
} // namespace

uint64_t RasterWork(const FT_Outline& outline, int64_t perPixel, int64_t top, int64_t height, int64_t width,
                    bool grey, std::vector<int64_t>& rows)
{
    const auto points = static_cast<uint64_t>(std::max<short>(1, outline.n_points));
    const uint64_t passes = points * static_cast<uint64_t>(std::max<int64_t>(1, height));
    if (height <= 0 || perPixel <= 0 || outline.n_points <= 0 || outline.n_contours <= 0 || !outline.points ||
        !outline.contours)
        return passes;
    if (height > kMostRows)
        return UINT64_MAX;
    // A picture too small for its rows to be crowded is charged its points'
    // passes alone. In greys, one band: each segment is walked once, and
    // the picture costs at most three times those. In black and white, a
    // row's crossings (no more than its points, nor its columns and two)
    // squared within sixteen times its points: at most nine times those.
    const auto across = static_cast<uint64_t>(std::max<int64_t>(0, width)) + 2;
    if (grey ? static_cast<uint64_t>(height) * across <= kGreyBandCells
             : std::min(points, across) * std::min(points, across) <= 16 * points)
        return passes;
    return passes + (perPixel == 64 ? CrowdedRowsWork<true>(outline, perPixel, top, height, width, grey, rows)
                                    : CrowdedRowsWork<false>(outline, perPixel, top, height, width, grey, rows));
}

uint64_t RasterWorkOfBox(const FT_Outline& outline, const FT_BBox& box, int64_t perPixel, bool grey,
                         std::vector<int64_t>& rows)
{
    if (perPixel <= 0)
        return RasterWork(outline, perPixel, 0, 0, 0, grey, rows);
    const int64_t top = FloorDiv(box.yMax + perPixel - 1, perPixel);
    const int64_t right = FloorDiv(box.xMax + perPixel - 1, perPixel);
    return RasterWork(outline, perPixel, top, top - FloorDiv(box.yMin, perPixel), right - FloorDiv(box.xMin, perPixel),
                      grey, rows);
}

uint64_t PictureWorkLimit(int64_t height)
{
    return kLargestGlyphPoints * static_cast<uint64_t>(std::max<int64_t>(1, height));
}

uint64_t PictureAreaCost(uint64_t area, double pixels)
{
    const double size = std::isfinite(pixels) ? std::clamp(pixels, 1.0, 65536.0) : 1.0;
    const double cost = static_cast<double>(area) * 64 / size;
    return cost >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(cost);
}

uint64_t SizeDrawingBudget(uint64_t outlineBudget, double pixels)
{
    const double rows = std::ceil(std::isfinite(pixels) ? std::clamp(pixels, 1.0, 65536.0) : 1.0);
    const double budget = static_cast<double>(outlineBudget) * (rows + 2) * std::max(1.0, rows / 256);
    return budget >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(budget);
}

uint64_t FontDrawingBudget(uint64_t points, double pixels)
{
    return SizeDrawingBudget(FontOutlineBudget(points), pixels);
}

bool CRasterWork::Charge(uint64_t cost)
{
    if (cost > mBudget - mSpent)
    {
        ++mRefused;
        return false;
    }
    mSpent += cost;
    return true;
}

bool CRasterWork::ChargePicture(uint64_t cost, uint64_t area)
{
    const uint64_t kept = mPixels > 0 ? PictureAreaCost(area, mPixels) : 0;
    return Charge(cost > UINT64_MAX - kept ? UINT64_MAX : cost + kept);
}

StRasterWork::StRasterWork(CRasterWork& work) : mOuter(gCurrent)
{
    gCurrent = &work;
}

StRasterWork::~StRasterWork()
{
    gCurrent = mOuter;
}

bool ChargeRasterWork(const FT_Outline& outline, int64_t height, int64_t width, bool grey)
{
    thread_local std::vector<int64_t> rows;
    const uint64_t cost = RasterWork(outline, 64, height, height, width, grey, rows);
    if (cost > PictureWorkLimit(height))
    {
        if (gCurrent)
            gCurrent->Charge(UINT64_MAX); // counted as refused
        return false;
    }
    return !gCurrent ||
           gCurrent->ChargePicture(cost, static_cast<uint64_t>(std::max<int64_t>(0, height)) *
                                             static_cast<uint64_t>(std::max<int64_t>(0, width)));
}
