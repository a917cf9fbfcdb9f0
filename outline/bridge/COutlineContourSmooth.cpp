// Smooth tracing of bitmaps of any depth through the contour finder.
#include <cmath>
#include <memory>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/ContourFinder.h"
#include "outline/bridge/STracingOptions.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/IMAGE.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ThresholdSettings.h"

void COutlineContour::TraceFromMappedPixMap(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm,
                                            const ThresholdSettings& threshold, bool flipY)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    if (pixmap.IsEmpty())
        return;
    CPixMap bits(pixmap.Bounds(), 1, nullptr, 0, nullptr, false);
    pixmap.CopyMappedFrom(bits, threshold);
    TraceFromPixMap(bits, px, py, unitsPerEm, flipY);
}

void COutlineContour::TraceSmooth(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm,
                                  const STracingOptions& options, bool flipY)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    const PixRect& b = pixmap.Bounds();
    if (pixmap.Data() == nullptr || b.IsEmpty() || px <= 0 || py <= 0)
        return;
    // The finder gives tenths of a pixel in 16 bits.
    constexpr int32_t kMaxSmoothExtent = 3276;
    if (int64_t{b.right} - b.left > kMaxSmoothExtent || int64_t{b.bottom} - b.top > kMaxSmoothExtent)
        return;
    try {
        IMAGE image;
        image.Allocate(b.right - b.left, b.bottom - b.top);
        CPixMap bits(b, 1, nullptr, static_cast<uint16_t>(image.rowBytes), image.data, false);
        pixmap.CopyMappedFrom(bits, options.Threshold());
        bits.Invert(); // the finder takes ink as clear bits
        FINDERPARAMS params;
        params.tolerance = options.tolerance;
        params.curveFit = options.curveFit;
        params.straightenAngle = options.straightenAngle;
        params.curveMode = options.curves != 0 ? 3 : 1;
        params.extremePoints = options.extremePoints;
        params.outputScale = 10.0f;
        params.source = &image;
        if (FindContours(&params) != 0 || params.result == nullptr) {
            delete params.result;
            return;
        }
        std::unique_ptr<CONTOUR> result(params.result);
        if (result->count == 0)
            return;
        // The finder's lattice points are pixel centres counted up from the
        // bottom row: its (0, 0) is half a pixel right of and above the
        // bottom-left corner of the bitmap.
        double qx = unitsPerEm / px * 0.1;
        double qy = unitsPerEm / py * 0.1;
        const double left = b.left + 0.5;
        const double bottom = flipY ? -(b.bottom - 0.5) : b.bottom - 0.5;
        // One rounding per coordinate: the half-pixel origin is no whole unit.
        const double h = left * qx * 10;
        const double v = bottom * qy * 10;
        if (!flipY) {
            qy = -qy;
            result->Reverse();
        }
        result->RemoveClosingLines();
        Reserve(3 * result->count);
        auto at = [&](const uint8_t* node, int32_t j) {
            const SPOINT p = Node::GetPoint(node, 1, j, 0);
            return SIntPoint{RoundHalfDownToInt(h + p.x * qx), RoundHalfDownToInt(v + p.y * qy)};
        };
        for (int32_t i = 0; i < result->count; ++i) {
            const uint8_t* node = result->GetNode(i);
            SIntPoint pts[3];
            switch (node[0]) {
            case NODE_MOVE: pts[0] = at(node, 0); AddSegment(kOutlineMove, pts); break;
            case NODE_LINE: pts[0] = at(node, 0); AddSegment(kOutlineLine, pts); break;
            case NODE_QCURVE: pts[0] = at(node, 0); AddSegment(kOutlineOffCurve, pts); break;
            case NODE_CURVE:
                for (int32_t j = 0; j < 3; ++j)
                    pts[j] = at(node, j);
                AddSegment(kOutlineCurve, pts);
                break;
            default: break;
            }
        }
        fPoints.shrink_to_fit();
    } catch (...) {
        Clear();
    }
}
