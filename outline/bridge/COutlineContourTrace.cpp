// Bitmap tracing members of COutlineContour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CPixelTracer.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "pixmap/CPixMap.h"

// The early returns come after Clear and SetUnitsPerEm, so a refused pixmap leaves an empty
// contour with its em size set, which MergePixMap takes as nothing to add.
void COutlineContour::TraceFromPixMap(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm, bool flipY)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    if (pixmap.Depth() != 1 || pixmap.Data() == nullptr || px == 0 || py == 0)
        return;
    const PixRect& b = pixmap.Bounds();
    // The tracer's records and offsets are 16-bit: refuse what they cannot hold.
    const int64_t width = static_cast<int64_t>(b.right) - b.left;
    const int64_t height = static_cast<int64_t>(b.bottom) - b.top;
    if (width <= 0 || height <= 0 || width > kMaxTraceExtent || height > kMaxTraceExtent)
        return;
    if (b.left < INT16_MIN || b.top < INT16_MIN || b.right > INT16_MAX || b.bottom > INT16_MAX)
        return;
    // One pixel covers unitsPerEm / px units: with 1000 units and px 10, lattice column 3 lands at
    // x 300. flipY negates the vertical scale because bitmap rows count downwards.
    const double sx = unitsPerEm / px;
    const double sy = flipY ? -unitsPerEm / py : unitsPerEm / py;
    COCPixelTracer tracer(this, pixmap.Data(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                          pixmap.RowBytes());
    tracer.Trace(sx, sy, static_cast<int16_t>(b.left), static_cast<int16_t>(b.top));
}

int32_t MergeWithPolygon(CONTOUR* contour, const CONTOUR& traced)
{
    // Every traced outline stays a contour of its own: joined into one
    // polygon, the lines between them would add area.
    OVERLAP pixels;
    traced.Walk(&pixels, 0, 0, 0);
    OVERLAP own;
    contour->Walk(&own, 0, 0, 0);
    // The union is built in own, so on an error code the contour still has its old nodes; they are
    // replaced only by TakeBuffer.
    const int32_t code = own.Unite(&pixels, OVERLAP_ORIENT);
    if (code != 0)
        return code;
    CONTOUR united(contour->masters);
    SIMPLE_ITERATOR writer(&united);
    own.kept.Walk(&writer);
    contour->TakeBuffer(&united);
    return 0;
}

bool COutlineContour::MergePixMap(const CPixMap& pixmap, int32_t ox, int32_t oy, int32_t px, int32_t py, bool flipY)
{
    // True also covers having nothing to merge. An empty contour stays empty: the bitmap is not
    // traced into it.
    if (fPoints.empty() || px == 0 || py == 0)
        return true;
    COutlineContour scratch;
    scratch.TraceFromPixMap(pixmap, px, py, fUnitsPerEm, flipY);
    if (scratch.IsEmpty())
        return true;
    // Same vertical scale as the trace, so the offset counts whole pixels in the same direction.
    // With 1000 units, py 10 and flipY, s is -100 and an oy of 2 moves the outline by +200.
    const double s = flipY ? -fUnitsPerEm / py : fUnitsPerEm / py;
    scratch.Offset(RoundHalfDownToInt(-static_cast<double>(ox) * fUnitsPerEm / px),
                   RoundHalfDownToInt(-static_cast<double>(oy) * s));
    // Engine nodes are 16-bit: an outline beyond that range is not merged.
    auto fits = [](const std::vector<SOutlinePoint>& points) {
        return std::all_of(points.begin(), points.end(), [](const SOutlinePoint& p) {
            return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
        });
    };
    if (!fits(fPoints) || !fits(scratch.fPoints))
        return false;
    CONTOUR own(1), traced(1);
    ToCONTOUR(&own, fUnitsPerEm, true);
    scratch.ToCONTOUR(&traced, fUnitsPerEm, true);
    if (MergeWithPolygon(&own, traced) != 0)
        return false;
    // Cleared only after the merge has succeeded, so a false return leaves the points unchanged.
    // AppendCONTOUR adds to what is there, and the old outline would otherwise remain beside the
    // merged one.
    fPoints.clear();
    AppendCONTOUR(&own, fUnitsPerEm);
    return true;
}
