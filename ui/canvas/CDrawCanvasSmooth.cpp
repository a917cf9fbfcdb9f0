/*
 * Does the per-pixel arithmetic of smooth drawing. PlotSubpixelInto divides a sub-pixel point into
 * shares of its alpha and passes each to Blend, which clips to the buffer and mixes the bytes.
 * SDeviceBlend holds the matching arithmetic for drawing straight to a device, where the caller
 * reads and writes the pixel.
 */
#include "ui/canvas/CDrawCanvasSmooth.h"

void SCanvasPixels::Blend(int32_t x, int32_t y, int32_t alpha, uint32_t colour)
{
    if (!Contains(x, y))
        return;
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    uint8_t* px = bits + (static_cast<int64_t>(y - originY) * width + (x - originX)) * 4;
    // The colour holds red in its low byte while the buffer stores blue first, so the order is
    // reversed here.
    const uint32_t blue = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, red = colour & 0xFF;
    px[0] = static_cast<uint8_t>((px[0] * (255 - a) + blue * a) / 255);
    px[1] = static_cast<uint8_t>((px[1] * (255 - a) + green * a) / 255);
    px[2] = static_cast<uint8_t>((px[2] * (255 - a) + red * a) / 255);
}

namespace
{
// Division and remainder rounded towards minus infinity, so that sub-pixel
// positions left of or above 0 fall into the pixel that holds them.
int32_t FloorDiv(int32_t v, int32_t f) { return v >= 0 ? v / f : -((-int64_t{v} + f - 1) / f); }
// FloorMod(-3, 16) is 13 with FloorDiv at -1, so the remainder always lies in 0 to f - 1 for
// positive f.
int32_t FloorMod(int32_t v, int32_t f) { return static_cast<int32_t>(int64_t{v} - int64_t{FloorDiv(v, f)} * f); }
} // namespace

void PlotSubpixelInto(SCanvasPixels& pixels, int32_t x, int32_t y, int32_t alpha, uint32_t colour, int32_t factor,
                      bool crossSplat)
{
    // Only the low byte counts, so a factor of 256 draws nothing.
    const int32_t f = factor & 0xFF;
    if (f == 0 || !pixels.bits)
        return;
    // Pixels outside the buffer are clipped by Blend; a point left of or above
    // the origin (a scrolled view) still reaches the pixels it overlaps.
    const int64_t a = alpha;
    if (!crossSplat) {
        const int32_t px = FloorDiv(x, f), rx = FloorMod(x, f), py = FloorDiv(y, f), ry = FloorMod(y, f);
        const int64_t ff = int64_t{f} * f;
        // The four weights add up to f * f, so the shares never exceed the given alpha in total.
        // With f = 16, x = 24, y = 0 and alpha 255, pixels 1 and 2 each get 127.
        pixels.Blend(px, py, static_cast<int32_t>(a * (f - rx) * (f - ry) / ff), colour);
        pixels.Blend(px + 1, py, static_cast<int32_t>(a * rx * (f - ry) / ff), colour);
        pixels.Blend(px, py + 1, static_cast<int32_t>(a * (f - rx) * ry / ff), colour);
        pixels.Blend(px + 1, py + 1, static_cast<int32_t>(a * rx * ry / ff), colour);
        return;
    }
    x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + f / 2, INT32_MIN, INT32_MAX));
    y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + f / 2, INT32_MIN, INT32_MAX));
    const int32_t px = FloorDiv(x, f), rx = FloorMod(x, f), py = FloorDiv(y, f), ry = FloorMod(y, f);
    // The centre gets the full alpha and each neighbour a share by its nearness. A point exactly
    // on a pixel, x = 16 with f = 16, has remainder 8 after the half-pixel shift, so left and
    // right both get 127 of 255.
    pixels.Blend(px, py, alpha, colour);
    pixels.Blend(px - 1, py, static_cast<int32_t>(a * (f - rx) / f), colour);
    pixels.Blend(px + 1, py, static_cast<int32_t>(a * rx / f), colour);
    pixels.Blend(px, py - 1, static_cast<int32_t>(a * (f - ry) / f), colour);
    pixels.Blend(px, py + 1, static_cast<int32_t>(a * ry / f), colour);
}

int32_t SDeviceBlend::Mode(int32_t alpha, int32_t percent)
{
    if (alpha == 0 || percent == 0)
        return 0;
    if (alpha == 255 && percent == 100)
        return 1;
    if (alpha < 255 && percent == 100)
        return 3;
    return 2;
}

uint32_t SDeviceBlend::Mix(uint32_t colour, uint32_t background, int32_t alpha, int32_t percent)
{
    // Alpha and percent join into one weight: 128 at 50 percent gives 64.
    const uint32_t e = static_cast<uint32_t>(alpha * percent / 100) & 0xFF;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= ((c * e + b * (255 - e)) / 255) << shift;
    }
    return out;
}

int32_t CurveControlLength(const CanvasCurve& c)
{
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t dx = int64_t{c.p[i + 1].x} - c.p[i].x;
        const int64_t dy = int64_t{c.p[i + 1].y} - c.p[i].y;
        sum += std::sqrt(static_cast<double>(dx * dx + dy * dy));
    }
    // Saturates, because converting a double beyond the int32_t range is undefined.
    return sum >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(sum);
}
