// The outline contour's stream form and byte-stream form, then the outline
// conversions and a small rendering of what was read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/LHandleStream.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "pixmap/CPixMap.h"

namespace {

void Exercise(COutlineContour& c)
{
    PixRect b;
    if (!c.GetBounds(b))
        return;
    // Curve controls count for the size of a rendering too.
    for (const SOutlinePoint& p : c.Points()) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    CONTOUR engine(1);
    c.ToCONTOUR(&engine, 1000, true);
    int64_t w = static_cast<int64_t>(b.right) - b.left, h = static_cast<int64_t>(b.bottom) - b.top;
    double upem = c.GetUnitsPerEm();
    // Render only what stays small: at most about 2000 pixels a side.
    if (upem >= 1 && upem < 1e9 && w < 200000 && h < 200000 && w * 16 / upem < 2000 && h * 16 / upem < 2000) {
        CGraysRasterizer grey;
        CBlackWhiteRasterizer mono;
        std::unique_ptr<CPixMap> a(c.Render(16, 16, 0.2, &grey, true, 10));
        std::unique_ptr<CPixMap> m(c.Render(16, 16, 0, &mono, false, 0));
    }
    c.FlipInBounds(true, true);
    c.RotateInBounds(0.5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || size < 1)
        return 0;
    try {
        LHandleStream stream;
        stream.SetSwapBytes((data[0] & 1) != 0);
        stream.WriteBlock(data + 1, static_cast<int32_t>(size - 1));
        stream.SetPosition(0);
        COutlineContour c;
        c.Read(stream);
        Exercise(c);
    } catch (int16_t) {
        // the stream's read error
    } catch (int32_t) {
    }
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    COutlineContour d;
    try {
        if (d.ReadFromByteStream(in))
            Exercise(d);
    } catch (int32_t) {
    }
    return 0;
}
