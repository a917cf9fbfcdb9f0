// Smooth tracing of a small 1-bit bitmap taken from the input: byte 0 is the
// width, byte 1 the height (both at most 64), byte 2 the settings (bits 0-1
// tolerance - 1, bits 2-3 curve mode, bit 4 extreme points, bits 5-7 the
// straighten angle), byte 3 the curve fit in tenths, then the rows, 8 pixels
// a byte, set bits ink. The finder must answer 0 with a contour whose every
// contour starts with a move and whose points stay near the bitmap.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/ContourFinder.h"
#include "outline/bridge/STracingOptions.h"
#include "outline/engine/CONTOUR.h"
#include "pixmap/CPixMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int32_t w = data[0] % 65;
    const int32_t h = data[1] % 65;
    const int32_t rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(h) + 1, 0);
    for (size_t i = 4; i < size && i - 4 < bits.size() - 1; ++i)
        bits[i - 4] = data[i];

    IMAGE image;
    image.Allocate(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.SetPixel(x, y, ((bits[static_cast<size_t>(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1) == 0);
    FINDERPARAMS params;
    params.tolerance = 1 + (data[2] & 3);
    params.curveMode = (data[2] >> 2) & 3;
    params.extremePoints = (data[2] >> 4) & 1;
    params.straightenAngle = data[2] >> 5;
    params.curveFit = static_cast<float>(data[3] % 51) * 0.1f;
    params.source = &image;
    if (FindContours(&params) != 0 || params.result == nullptr)
        abort();
    std::unique_ptr<CONTOUR> result(params.result);
    // The points on the outline stay within a few pixels of the bitmap; the
    // control points of its curves within the bitmap's size around it.
    const int32_t margin = 10 * (8 + 2 * params.tolerance);
    const int32_t controlMargin = 10 * (8 + 2 * (w + h));
    for (int32_t i = 0; i < result->count; ++i) {
        const uint8_t* node = result->GetNode(i);
        if (i == 0 && node[0] != NODE_MOVE)
            abort();
        for (int32_t j = 0; j < Node::Points(node); ++j) {
            const SPOINT p = Node::GetPoint(node, 1, j, 0);
            const int32_t m = j == 0 && node[0] != NODE_QCURVE ? margin : controlMargin;
            if (p.x < -m || p.x > 10 * w + m || p.y < -m || p.y > 10 * h + m)
                abort();
        }
    }

    CPixMap pix(PixRect{-5, 3, -5 + w, 3 + h}, 1, nullptr, static_cast<uint16_t>(rowBytes), bits.data(), true);
    STracingOptions options;
    options.tolerance = params.tolerance;
    options.curves = params.curveMode != 0;
    options.extremePoints = params.extremePoints;
    options.straightenAngle = params.straightenAngle;
    options.curveFit = params.curveFit;
    COutlineContour c;
    c.TraceSmooth(pix, 16, 16, 1000.0, options, (data[2] & 0x80) != 0);
    if (!c.IsEmpty() && c.Points().front().type != kOutlineMove)
        abort();
    return 0;
}
