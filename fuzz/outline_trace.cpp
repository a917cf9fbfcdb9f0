// Pixel-edge tracing of a small 1-bit bitmap taken from the input: byte 0 is
// the width, byte 1 the height (both at most 64), byte 2 holds flags (bit 0
// flips y, bit 1 merges into a square), then the rows, 8 pixels a byte.
// Every outline must be a closed staircase whose areas add up to the pixel count.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t w = data[0] % 65;
    const int32_t h = data[1] % 65;
    const bool flip = (data[2] & 1) != 0;
    const bool merge = (data[2] & 2) != 0;
    const int32_t rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(h) + 1, 0);
    for (size_t i = 3; i < size && i - 3 < bits.size() - 1; ++i)
        bits[i - 3] = data[i];
    int64_t count = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            count += (bits[static_cast<size_t>(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;

    CPixMap pix(PixRect{-5, 3, -5 + w, 3 + h}, 1, nullptr, static_cast<uint16_t>(rowBytes), bits.data(), true);
    COutlineContour c;
    c.TraceFromPixMap(pix, 1, 1, 1, flip);
    int64_t area2 = 0;
    const std::vector<SOutlinePoint>& p = c.Points();
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i > start && (i == p.size() || p[i].type == kOutlineMove)) {
            if (i - start < 5 || p[start].x != p[i - 1].x || p[start].y != p[i - 1].y)
                abort();
            for (size_t k = start; k + 1 < i; ++k) {
                if ((p[k].x == p[k + 1].x) == (p[k].y == p[k + 1].y))
                    abort();
                area2 += int64_t{p[k].x} * p[k + 1].y - int64_t{p[k + 1].x} * p[k].y;
            }
            start = i;
        }
    }
    if (std::llabs(area2) != 2 * count)
        abort();
    if (merge) {
        COutlineContour square(1000);
        const SIntPoint pts[] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
        for (int i = 0; i < 4; ++i)
            square.AddSegment(i == 0 ? kOutlineMove : kOutlineLine, &pts[i]);
        square.MergePixMap(pix, data[2] >> 4, 2, 10, 10, flip);
    }
    return 0;
}
