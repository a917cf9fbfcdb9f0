// Bitmap tracing members of COutlineContour.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CPixelTracer.h"
#include "pixmap/CPixMap.h"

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
    const double sx = unitsPerEm / px;
    const double sy = flipY ? -unitsPerEm / py : unitsPerEm / py;
    COCPixelTracer tracer(this, pixmap.Data(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                          pixmap.RowBytes());
    tracer.Trace(sx, sy, static_cast<int16_t>(b.left), static_cast<int16_t>(b.top));
}

namespace {

struct SSubContour
{
    size_t first = 0;
    size_t count = 0;
    double area = 0; // twice the signed area of the item points
};

std::vector<SSubContour> SplitContours(const std::vector<SOutlinePoint>& points)
{
    std::vector<SSubContour> result;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].type == kOutlineMove || result.empty())
            result.push_back(SSubContour{i, 0, 0});
        ++result.back().count;
    }
    for (SSubContour& c : result) {
        double a = 0;
        for (size_t k = 0; k < c.count; ++k) {
            const SOutlinePoint& p = points[c.first + k];
            const SOutlinePoint& q = points[c.first + (k + 1) % c.count];
            a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
        }
        c.area = a;
    }
    return result;
}

// Sign of the orientation of the contour with the largest area (0 when flat).
int OuterOrientation(const std::vector<SSubContour>& contours)
{
    double best = 0;
    for (const SSubContour& c : contours)
        if (std::fabs(c.area) > std::fabs(best))
            best = c.area;
    return (best > 0) - (best < 0);
}

} // namespace

void COutlineContour::MergePixMap(const CPixMap& pixmap, int32_t ox, int32_t oy, int32_t px, int32_t py, bool flipY)
{
    if (fPoints.empty() || px == 0 || py == 0)
        return;
    COutlineContour scratch;
    scratch.TraceFromPixMap(pixmap, px, py, fUnitsPerEm, flipY);
    if (scratch.IsEmpty())
        return;
    const double s = flipY ? -fUnitsPerEm / py : fUnitsPerEm / py;
    scratch.Offset(RoundHalfDownToInt(-static_cast<double>(ox) * fUnitsPerEm / px),
                   RoundHalfDownToInt(-static_cast<double>(oy) * s));

    // The pixel outlines join the contour with the winding of its outer
    // contours, so that the non-zero fill shows the union of both.
    const int own = OuterOrientation(SplitContours(fPoints));
    const std::vector<SSubContour> traced = SplitContours(scratch.fPoints);
    const bool reverse = own != 0 && OuterOrientation(traced) != own;
    fPoints.reserve(fPoints.size() + scratch.fPoints.size());
    for (const SSubContour& c : traced) {
        for (size_t k = 0; k < c.count; ++k) {
            SOutlinePoint p = scratch.fPoints[c.first + (reverse ? c.count - 1 - k : k)];
            p.type = k == 0 ? kOutlineMove : kOutlineLine;
            fPoints.push_back(p);
        }
    }
    DropCache();
}
