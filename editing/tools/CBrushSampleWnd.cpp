/*
 * Renders the brush tip as grey levels centred in the window, and holds the drawing helpers for
 * such grey images. Render builds the image without touching a window, DrawGreyLevels turns it
 * into 32-bit pixels, and OnPaint joins the two on an offscreen canvas.
 */
#include "editing/tools/CBrushSampleWnd.h"

#include <algorithm>
#include <memory>

#include "editing/tools/CDrawBrush.h"
#include "pixmap/CAlphaChannel.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr BRUSHPARAMS kSampleStart{70, 50, 80, 30};

} // namespace

void DrawGreyLevels(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const std::vector<uint8_t>& grey)
{
    // A vector shorter than width x height is refused, because the loop below reads one level for
    // each pixel.
    if (!dc || width <= 0 || height <= 0 || grey.size() < size_t(width) * size_t(height))
        return;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(grey[i]) << 16 | uint32_t(grey[i]) << 8 | grey[i];
    const BITMAPINFO info = TopDownInfo32(width, height);
    ::SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels.data(), &info,
                        DIB_RGB_COLORS);
}

void PaintGreyLevels(CWnd& window, const std::function<std::vector<uint8_t>(int32_t, int32_t)>& render)
{
    CPaintDC dc(&window);
    CDrawCanvas canvas;
    // The canvas takes its paint data from dc, so dc must outlive it; drawing belongs between
    // BeginOffscreen and FlushOffscreen.
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    const CRect client = window.GetClientRect();
    DrawGreyLevels(canvas.m_dc, 0, 0, client.Width(), client.Height(), render(client.Width(), client.Height()));
    canvas.FlushOffscreen(1);
}

BEGIN_MESSAGE_MAP(CBrushSampleWnd, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CBrushSampleWnd::CBrushSampleWnd() : m_params(kSampleStart) {}

std::vector<uint8_t> CBrushSampleWnd::Render(const BRUSHPARAMS& params, int32_t width, int32_t height)
{
    std::vector<uint8_t> grey(size_t(std::max(0, width)) * size_t(std::max(0, height)), 255);
    // Leaves 10 rows free: in a window 60 high, a brush of size 70 is drawn at 50. Only the height
    // limits the size, so in a narrow window the tip can be wider than the image and is clipped in
    // the loop below.
    const int32_t s = std::min(params.size, height - 10);
    if (s <= 0 || width <= 0)
        return grey;
    std::unique_ptr<CAlphaChannel> tip;
    try {
        tip.reset(CreateBrushTip(s, params.hardness, params.hFactor, params.rotateDegree, 255));
    } catch (...) {
        // A tip that cannot be built leaves the sample white instead of letting the exception out
        // of the paint handler.
        return grey;
    }
    if (!tip)
        return grey;
    const PixRect b = tip->Bounds();
    const int32_t tw = b.right - b.left, th = b.bottom - b.top;
    const int32_t ox = (width - tw) / 2, oy = (height - th) / 2;
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t cx = ox + x, cy = oy + y;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                continue;
            // Full coverage 255 becomes black 0, and no coverage stays white.
            grey[size_t(cy) * size_t(width) + size_t(cx)] =
                uint8_t(255 - (tip->GetPixel(b.left + x, b.top + y) & 0xFF));
        }
    return grey;
}

void CBrushSampleWnd::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    const CRect client = GetClientRect();
    if (std::min(m_params.size, int32_t(client.Height()) - 10) > 0)
        DrawGreyLevels(canvas.m_dc, 0, 0, client.Width(), client.Height(),
                       Render(m_params, client.Width(), client.Height()));
    canvas.FlushOffscreen(1);
}
