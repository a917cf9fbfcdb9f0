/*
 * Paints a sample stroke by running a real CDrawBrush along a sine wave into a coverage mask and
 * inverting that mask to grey. OnPaint calls Render with the client size, so the wave is
 * recomputed at each paint from m_params.
 */
#include "editing/tools/CBrushRunningSampleWnd.h"

#include <algorithm>
#include <cmath>

#include "editing/tools/CBrushSampleWnd.h"
#include "editing/tools/CDrawBrush.h"
#include "pixmap/CAlphaChannel.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr BRUSHPARAMS kSampleStart{70, 50, 80, 30};
constexpr double kTwoPi = 6.28318530717958647692;

} // namespace

BEGIN_MESSAGE_MAP(CBrushRunningSampleWnd, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CBrushRunningSampleWnd::CBrushRunningSampleWnd() : m_params(kSampleStart) {}

std::vector<uint8_t> CBrushRunningSampleWnd::Render(const BRUSHPARAMS& params, int32_t width, int32_t height)
{
    std::vector<uint8_t> grey(size_t(std::max(0, width)) * size_t(std::max(0, height)), 255);
    const int32_t h = height / 2;
    // The brush is held to half the height so that a large size still leaves the wave visible.
    const int32_t s = std::min(params.size, h);
    if (s <= 0 || width <= 0)
        return grey;
    CAlphaChannel mask(PixRect{0, 0, width, height}, 0, nullptr, false, false);
    BRUSHPARAMS p = params;
    p.size = s;
    CDrawBrush brush(p);
    const int32_t m = height / 4;
    const double amplitude = double(h) / 3.0;
    const int32_t w = width - 2 * m;
    int32_t counter = 0;
    DPOINT previous{double(m), double(h)};
    // With a 120 x 40 window, m is 10, w is 100 and the amplitude 6.67, so k = 25 gives the point
    // (35, 26.67). A w of 5 or less paints nothing.
    for (int32_t k = 5; k < w; k += 5) {
        const DPOINT next{double(m + k), double(h) + std::sin(kTwoPi * k / w) * amplitude};
        PixRect changed{0, 0, 0, 0};
        // The first segment stamps its start point; later ones skip it, since the segment before
        // ended there. The one counter runs through all segments.
        brush.StrokeSegment(changed, previous, next, mask, 255, k > 5, counter, 0);
        previous = next;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            grey[size_t(y) * size_t(width) + size_t(x)] = uint8_t(255 - (mask.GetPixel(x, y) & 0xFF));
    return grey;
}

void CBrushRunningSampleWnd::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    const CRect client = GetClientRect();
    if (std::min(m_params.size, int32_t(client.Height()) / 2) > 0)
        DrawGreyLevels(canvas.m_dc, 0, 0, client.Width(), client.Height(),
                       Render(m_params, client.Width(), client.Height()));
    canvas.FlushOffscreen(1);
}
