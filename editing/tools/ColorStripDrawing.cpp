/*
 * Composes pixels in memory and sends the finished block to the device context in one call. Over
 * blends an ARGB colour onto an opaque background: the checker pattern for the opacity bar, white
 * for stretched pixmaps and the colour dialog. The bar's alpha ramp and its marker use the same
 * fixed-point step, so the marker lands where the ramp reaches the colour's alpha.
 */
#include "editing/tools/ColorStripDrawing.h"

#include <algorithm>
#include <vector>

#include "pixmap/CPixMap.h"
#include "platform/ColorDialog.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {
constexpr int kMarkerSidePen = 2;
constexpr int kMarkerPen = 8;

// The checker behind transparent colours: 4-pixel squares of white and light grey.
uint32_t PatternAt(int32_t x, int32_t y) { return ((x >> 2) + (y >> 2)) & 1 ? 0xCCCCCCu : 0xFFFFFFu; }

// Blends channel by channel; the added 127 rounds to the nearest value. Black with alpha 128 over
// white gives (0 * 128 + 255 * 127 + 127) / 255 = 127. The top byte of the result stays 0.
uint32_t Over(uint32_t color, uint32_t background)
{
    const uint32_t a = color >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (color >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= ((c * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}
} // namespace

// Width 100 gives 16777216 / 100 = 167772. A width of zero or less gives 0, which must be tested
// before dividing by the step.
uint32_t OpacityStep(int32_t width) { return width > 0 ? (1u << 24) / uint32_t(width) : 0; }

int32_t OpacityMarkerOffset(uint8_t alpha, int32_t width)
{
    const uint32_t step = OpacityStep(width);
    if (!step)
        return 0;
    // Shifting alpha * 2 + 1 by 15 instead of 16 yields alpha + 0.5 in 16.16. At width 100, alpha
    // 128 gives 8421376 / 167772 = 50, and alpha 255 gives 99, the last column.
    return int32_t(((uint64_t(alpha) * 2 + 1) << 15) / step);
}

void DrawRows(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels)
{
    if (width <= 0 || height <= 0)
        return;
    const BITMAPINFO info = TopDownInfo32(width, height);
    ::SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels, &info, DIB_RGB_COLORS);
}

void DrawOpacityBar(CDrawCanvas& canvas, const RECT& rect, uint32_t color)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    const uint32_t step = OpacityStep(w);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    uint32_t level = 0;
    // The upper half of level is the column's alpha: at width 100, column 50 holds 8388600 >> 16 =
    // 127.
    for (int32_t x = 0; x < w; ++x, level += step)
        row[size_t(x)] = (color & 0x00FFFFFFu) | (std::min<uint32_t>(255u, level >> 16) << 24);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = Over(row[size_t(x)], PatternAt(x, y));
    DrawRows(canvas.m_dc, rect.left, rect.top, w, h, pixels.data());
    const int32_t mx = rect.left + OpacityMarkerOffset(uint8_t(color >> 24), w);
    if (CDrawResources* res = DrawResources()) {
        canvas.SelectPen(res->GetPen(kMarkerSidePen));
        canvas.DrawVLine(rect.top, rect.bottom, mx - 1);
        canvas.DrawVLine(rect.top, rect.bottom, mx + 1);
        canvas.SelectPen(res->GetPen(kMarkerPen));
        canvas.DrawVLine(rect.top, rect.bottom, mx);
    }
}

void DrawPixMapStretched(HDC dc, const CPixMap& pixmap, const RECT& rect)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int32_t pw = pixmap.Width(), ph = pixmap.Height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return;
    const PixRect& b = pixmap.Bounds();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        // The product is taken in 64 bits to avoid overflow, and b.top is added because bounds
        // need not start at 0. Ten source rows drawn into four take rows 0, 2, 5 and 7.
        const int32_t sy = b.top + int32_t(int64_t(y) * ph / h);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = b.left + int32_t(int64_t(x) * pw / w);
            pixels[size_t(y) * size_t(w) + size_t(x)] = Over(pixmap.GetPixelColor(sx, sy), 0xFFFFFFu);
        }
    }
    DrawRows(dc, rect.left, rect.top, w, h, pixels.data());
}

bool RunColorDialog(uint32_t initial, uint32_t& chosen)
{
    const uint32_t shown = Over(initial, 0xFFFFFFu);
    COLORREF color = RGB((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF);
    // The HWND argument selects the platform's dialog, not this overload. When it returns false,
    // chosen keeps its value.
    if (!RunColorDialog(HWND(nullptr), color))
        return false;
    chosen = 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
    return true;
}
