#include "fontviews/CSampleGlyphWnd.h"

#include <algorithm>
#include <cmath>

#include "editing/tools/CBrushSampleWnd.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/POLYGONIZER.h"
#include "pixmap/CPixMap.h"

BEGIN_MESSAGE_MAP(CSampleGlyphWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace
{
constexpr uint8_t kFrameGrey = 128;
constexpr int16_t kCentred = 0x22;

// Rounds halves up: ceil(x - 0.5).
long RoundNearest(double x) { return static_cast<long>(std::ceil(x - 0.5)); }
} // namespace

CSampleGlyphWnd::CSampleGlyphWnd() { m_view.Init(0, &m_weights, kFlagsSmall, &m_transform, 0xFFFF, 0); }

CRect CSampleGlyphWnd::ClientArea() const
{
    CRect r = GetSafeHwnd() ? GetClientRect() : m_fallbackArea;
    if (r.Width() <= 0 || r.Height() <= 0)
        r = m_fallbackArea;
    return r;
}

void CSampleGlyphWnd::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CSampleGlyphWnd::SetGlyph(GLYPH* glyph, int32_t unitsPerEm)
{
    m_glyph = glyph;
    m_view.flags = glyph && glyph->CountPoints() > kNodeLimit ? kFlagsLarge : kFlagsSmall;
    if (m_fitNeeded || unitsPerEm != m_unitsPerEm)
    {
        m_unitsPerEm = unitsPerEm;
        Fit();
        return;
    }
    Repaint();
}

void CSampleGlyphWnd::Fit()
{
    m_fitNeeded = 0;
    if (!m_glyph)
    {
        m_transform.Reset();
        m_fittedScale = 1.0;
        Repaint();
        return;
    }
    // The glyph's box with its origin and advance.
    const SRECT b = m_glyph->GetBounds(0);
    LRECT source;
    source.xMin = std::min<int32_t>(b.xMin, 0);
    source.xMax = std::max<int32_t>(b.xMax, m_glyph->advances ? m_glyph->advances[0].x : 0);
    source.yMin = b.yMin;
    source.yMax = b.yMax;
    if (source.xMin > source.xMax || source.yMin > source.yMax)
        source = LRECT{0, 0, m_unitsPerEm, m_unitsPerEm};
    const CRect area = ClientArea();
    const LRECT destination{area.left + kInset, area.top + kInset, area.right - kInset, area.bottom - kInset};
    m_transform.FitRect(destination, source, true, kCentred, true, false, 1.0);
    m_fittedScale = m_transform.sx;
    Repaint();
}

void CSampleGlyphWnd::ZoomIn(const CPoint* point)
{
    if (m_transform.sx >= kLargestScale)
        return;
    const CPoint p = point ? *point : ClientArea().CenterPoint();
    m_transform.sx *= 2;
    m_transform.sy *= 2;
    m_transform.dx = 2 * m_transform.dx - p.x;
    m_transform.dy = 2 * m_transform.dy - p.y;
    Repaint();
}

void CSampleGlyphWnd::ZoomOut(const CPoint* point)
{
    if (m_transform.sx <= kSmallestScale)
        return;
    const CPoint p = point ? *point : ClientArea().CenterPoint();
    m_transform.sx /= 2;
    m_transform.sy /= 2;
    m_transform.dx = (p.x + m_transform.dx) / 2;
    m_transform.dy = (p.y + m_transform.dy) / 2;
    Repaint();
}

std::string CSampleGlyphWnd::FormatScalePercent() const
{
    const double fitted = m_fittedScale != 0.0 ? m_fittedScale : 1.0;
    return std::to_string(RoundNearest(m_transform.sx / fitted * 100.0)) + "%";
}

std::vector<uint8_t> CSampleGlyphWnd::Render(int32_t width, int32_t height) const
{
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> grey(size_t(width) * size_t(height), 255);
    if (m_glyph && m_glyph->CountPoints() > 0)
    {
        LRECT clip{1, 1, width - 1, height - 1};
        POLYGONIZER polygonizer(m_glyph, &m_view, &clip, nullptr, 0.0, POLYGONIZER::kAdaptive);
        std::vector<LPOINT> points;
        std::vector<int32_t> sizes;
        const int32_t made = polygonizer.Run(points, sizes);
        if (made > 0)
        {
            if (sizes.empty())
                sizes.push_back(made);
            std::vector<PixPoint> pixels;
            pixels.reserve(points.size());
            for (const LPOINT& p : points)
                pixels.push_back(PixPoint{p.x, p.y});
            std::vector<int> counts(sizes.begin(), sizes.end());
            CPixMap ink(PixRect{0, 0, width, height}, 8, nullptr, 0, nullptr, false);
            if (!ink.IsEmpty())
            {
                const uint32_t white = ink.WhiteValue(), black = white == 0 ? 255u : 0u;
                ink.FillPolyPolygon(pixels.data(), counts.data(), static_cast<int>(counts.size()), 0, black);
                for (int32_t y = 1; y < height - 1; ++y)
                    for (int32_t x = 1; x < width - 1; ++x)
                        if (ink.GetPixel(x, y) != white)
                            grey[size_t(y) * size_t(width) + size_t(x)] = 0;
            }
        }
    }
    for (int32_t x = 0; x < width; ++x)
        grey[size_t(x)] = grey[size_t(height - 1) * size_t(width) + size_t(x)] = kFrameGrey;
    for (int32_t y = 0; y < height; ++y)
        grey[size_t(y) * size_t(width)] = grey[size_t(y) * size_t(width) + size_t(width - 1)] = kFrameGrey;
    return grey;
}

void CSampleGlyphWnd::OnPaint()
{
    PaintGreyLevels(*this, [this](int32_t width, int32_t height) { return Render(width, height); });
}

void CSampleGlyphWnd::OnLButtonDown(UINT, CPoint point)
{
    m_dragging = true;
    m_last = point;
    if (GetSafeHwnd())
        SetCapture();
}

void CSampleGlyphWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    m_transform.dx += point.x - m_last.x;
    m_transform.dy += point.y - m_last.y;
    m_last = point;
    Repaint();
}

void CSampleGlyphWnd::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (GetSafeHwnd())
        ReleaseCapture();
}
