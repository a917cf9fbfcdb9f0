#include "fontviews/CSampleWnd.h"

#include <algorithm>
#include <cmath>

#include "editing/tools/CBrushSampleWnd.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/POLYGONIZER.h"
#include "outline/font/FONT.h"
#include "pixmap/CPixMap.h"

BEGIN_MESSAGE_MAP(CSampleWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
constexpr double kDegrees = 0.017453292519943295;
constexpr int32_t kCentred = 34;
constexpr uint8_t kBackground = 236; // the window colour without a glyph
constexpr uint8_t kFrameGrey = 128;
constexpr uint8_t kMarkerGrey = 96;
constexpr uint8_t kBandGrey = 64;

void Put(std::vector<uint8_t>& grey, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t v)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        grey[size_t(y) * size_t(width) + size_t(x)] = v;
}

// Device units back to glyph units: (p - offset) / scale, halves down.
int32_t Unmap(int32_t p, int32_t offset, double scale)
{
    return scale == 0.0 ? 0 : static_cast<int32_t>(std::ceil((p - offset) / scale - 0.5));
}
} // namespace

CSampleWnd::CSampleWnd() { m_view.Init(-1, &m_weights, kViewFlags, &m_transform, 0xFFFF, 0); }

CRect CSampleWnd::ClientArea() const
{
    CRect r = GetSafeHwnd() ? GetClientRect() : m_fallbackArea;
    r.NormalizeRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        r = m_fallbackArea;
    return r;
}

void CSampleWnd::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CSampleWnd::SetGlyph(GLYPH* glyph, FONT* font)
{
    m_glyph = glyph;
    m_font = font;
    FitGlyph();
}

double CSampleWnd::Slant() const
{
    if (!slanted || !m_font)
        return 0.0;
    return std::tan(m_font->info.italicAngle * kDegrees);
}

void CSampleWnd::FitGlyph()
{
    if (!m_glyph || !m_font)
        return;
    const SRECT b = m_glyph->GetBounds(0);
    LRECT box;
    box.xMin = std::min<int32_t>(b.xMin, 0);
    box.xMax = std::max<int32_t>(b.xMax, m_glyph->advances ? m_glyph->advances[0].x : 0);
    box.yMin = b.yMin;
    box.yMax = b.yMax;
    if (box.xMin > box.xMax || box.yMin > box.yMax)
        box = LRECT{0, 0, 1000, 1000};
    const CRect area = ClientArea();
    m_transform.FitRect(LRECT{area.left, area.top, area.right, area.bottom}, box, true, kCentred, true, false, 1.0);
    Repaint();
}

void CSampleWnd::DrawOverlay(std::vector<uint8_t>&, int32_t, int32_t) const {}

std::vector<uint8_t> CSampleWnd::Render(int32_t width, int32_t height) const
{
    if (width <= 0 || height <= 0)
        return {};
    const bool shown = m_glyph && m_font;
    std::vector<uint8_t> grey(size_t(width) * size_t(height), shown ? 255 : kBackground);
    if (shown && m_glyph->CountPoints() > 0)
    {
        const double slant = Slant();
        if (filled)
        {
            LRECT clip{0, 0, width, height};
            POLYGONIZER polygonizer(m_glyph, &m_view, &clip, nullptr, slant, POLYGONIZER::kAdaptive);
            std::vector<LPOINT> points;
            std::vector<int32_t> sizes;
            const int32_t made = polygonizer.Run(points, sizes);
            if (made > 0)
            {
                if (sizes.empty())
                    sizes.push_back(made);
                std::vector<PixPoint> pixels;
                for (const LPOINT& p : points)
                    pixels.push_back(PixPoint{p.x, p.y});
                std::vector<int> counts(sizes.begin(), sizes.end());
                CPixMap ink(PixRect{0, 0, width, height}, 8, nullptr, 0, nullptr, false);
                if (!ink.IsEmpty())
                {
                    const uint32_t white = ink.WhiteValue(), black = white == 0 ? 255u : 0u;
                    ink.FillPolyPolygon(pixels.data(), counts.data(), static_cast<int>(counts.size()), 0, black);
                    for (int32_t y = 0; y < height; ++y)
                        for (int32_t x = 0; x < width; ++x)
                            if (ink.GetPixel(x, y) != white)
                                grey[size_t(y) * size_t(width) + size_t(x)] = 0;
                }
            }
        }
        if (!filled || (m_view.flags & kViewNodes))
        {
            // A marker on each node's end point.
            const int32_t masters = m_glyph->masters;
            const uint8_t* node = m_glyph->buffer;
            const int32_t size = alternativeMarkers ? 2 : 1;
            for (int32_t i = 0; node && i < m_glyph->count; ++i)
            {
                const int32_t n = Node::Points(node);
                if (n > 0)
                {
                    const SPOINT p = Node::GetPoint(node, masters, n - 1, 0);
                    const int32_t x = m_transform.MapX(p.x + static_cast<int32_t>(std::lround(p.y * slant)));
                    const int32_t y = m_transform.MapY(p.y);
                    for (int32_t dy = -size; dy <= size; ++dy)
                        for (int32_t dx = -size; dx <= size; ++dx)
                            if (std::abs(dx) == size || std::abs(dy) == size)
                                Put(grey, width, height, x + dx, y + dy, kMarkerGrey);
                }
                node += Node::Size(node, masters);
            }
        }
    }
    DrawOverlay(grey, width, height);
    if (m_dragging)
    {
        for (int32_t x = m_band.left; x <= m_band.right; x += 2)
        {
            Put(grey, width, height, x, m_band.top, kBandGrey);
            Put(grey, width, height, x, m_band.bottom, kBandGrey);
        }
        for (int32_t y = m_band.top; y <= m_band.bottom; y += 2)
        {
            Put(grey, width, height, m_band.left, y, kBandGrey);
            Put(grey, width, height, m_band.right, y, kBandGrey);
        }
    }
    // The border: a light top-left edge for a raised frame, a dark one inset.
    const uint8_t topLeft = raisedFrame ? 255 : kFrameGrey, bottomRight = raisedFrame ? kFrameGrey : 255;
    for (int32_t x = 0; x < width; ++x)
    {
        Put(grey, width, height, x, 0, topLeft);
        Put(grey, width, height, x, height - 1, bottomRight);
    }
    for (int32_t y = 0; y < height; ++y)
    {
        Put(grey, width, height, 0, y, topLeft);
        Put(grey, width, height, width - 1, y, bottomRight);
    }
    return grey;
}

void CSampleWnd::OnPaint()
{
    PaintGreyLevels(*this, [this](int32_t width, int32_t height) { return Render(width, height); });
}

void CSampleWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!m_glyph || m_dragging)
        return;
    m_anchor = m_current = point;
    m_band = CRect(point.x, point.y, point.x, point.y);
    m_dragging = 1;
    if (GetSafeHwnd())
        SetCapture();
    Repaint();
}

void CSampleWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_glyph || !m_dragging || (point.x == m_current.x && point.y == m_current.y))
        return;
    m_current = point;
    m_band = CRect(std::min(m_anchor.x, point.x), std::min(m_anchor.y, point.y), std::max(m_anchor.x, point.x),
                   std::max(m_anchor.y, point.y));
    Repaint();
}

void CSampleWnd::OnLButtonUp(UINT, CPoint)
{
    if (GetSafeHwnd())
        ReleaseCapture();
    if (!m_glyph || !m_dragging)
        return;
    m_dragging = 0;
    Repaint();
    if (m_band.Width() < kSmallestBand || m_band.Height() < kSmallestBand)
        return;
    LRECT units;
    const int32_t x1 = Unmap(m_band.left, m_transform.dx, m_transform.sx);
    const int32_t x2 = Unmap(m_band.right, m_transform.dx, m_transform.sx);
    const int32_t y1 = Unmap(m_band.top, m_transform.dy, m_transform.sy);
    const int32_t y2 = Unmap(m_band.bottom, m_transform.dy, m_transform.sy);
    units.xMin = std::min(x1, x2);
    units.xMax = std::max(x1, x2);
    units.yMin = std::min(y1, y2);
    units.yMax = std::max(y1, y2);
    const CRect area = ClientArea();
    m_transform.FitRect(LRECT{area.left, area.top, area.right, area.bottom}, units, true, kCentred, true, false, 1.0);
}

void CSampleWnd::OnRButtonDown(UINT, CPoint)
{
    if (!m_glyph)
        return;
    if (m_dragging)
    {
        if (GetSafeHwnd())
            ReleaseCapture();
        m_dragging = 0;
        Repaint();
        return;
    }
    FitGlyph();
}
