/*
 * Shows one outline glyph in a window and lets the mouse zoom it. SetGlyph and FitGlyph work out
 * m_transform, which m_view was set up with in the constructor, and Paint hands that view to the
 * glyph painters. A left drag keeps a band in client pixels; letting go turns the band into glyph
 * units and fits m_transform to them. The right button drops a running drag or, when there is
 * none, fits the whole glyph again. OnPaint only wraps Paint in an offscreen buffer.
 */
#include "fontviews/CSampleWnd.h"

#include <algorithm>
#include <cmath>

#include "fontviews/PaintSteps.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPainter.h"

BEGIN_MESSAGE_MAP(CSampleWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
// Radians in one degree, for the italic angle.
constexpr double kDegrees = 0.017453292519943295;
constexpr int32_t kCentred = 34;

// Device units back to glyph units: (p - offset) / scale, halves down.
int32_t Unmap(int32_t p, int32_t offset, double scale)
{
    // Five pixels at scale 2 are 2.5 units and give 2; minus five give -3. A scale of zero gives 0
    // instead of a division by zero.
    return scale == 0.0 ? 0 : static_cast<int32_t>(std::ceil((p - offset) / scale - 0.5));
}

CRect Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}
} // namespace

CSampleWnd::CSampleWnd() : m_pen(CreatePen(PS_DOT, 0, kHintPenColour))
{
    m_view.Init(-1, &m_weights, kViewFlags, &m_transform, 0xFFFF, 0);
}

CSampleWnd::~CSampleWnd()
{
    if (m_pen)
        DeleteObject(m_pen);
}

CRect CSampleWnd::ClientArea() const
{
    // Without a window, or with an empty client area, the 200 by 200 fallback is used, so that a
    // fit has a target with a size.
    CRect r = GetSafeHwnd() ? GetClientRect() : m_fallbackArea;
    r.NormalizeRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        r = m_fallbackArea;
    return r;
}

void CSampleWnd::Refresh()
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
    // The angle is in degrees and its sign is kept: 45 gives a slant of 1.0, -12 about -0.21.
    return std::tan(m_font->info.italicAngle * kDegrees);
}

void CSampleWnd::FitGlyph()
{
    if (!m_glyph || !m_font)
        return;
    // The box is measured through a second view without a transform, so the present zoom does not
    // enter into it.
    MASTERVIEW unscaled;
    unscaled.Init(m_view.master, &m_weights, m_view.flags | MASTERVIEW::kShowMetrics, nullptr, 0xFFFF, 0);
    const GLYPHLIST glyphs(m_font->glyphs);
    const SRECT b = m_glyph->GetBoundsWithAdvance(unscaled, 0.0, &glyphs);
    LRECT box{b.xMin, b.yMin, b.xMax, b.yMax};
    // A glyph with no extent in one direction is fitted as a square of 1000 units, since no scale
    // follows from a width or height of zero.
    if (box.xMin >= box.xMax || box.yMin >= box.yMax)
        box = LRECT{0, 0, 1000, 1000};
    const CRect area = ClientArea();
    m_transform.FitRect(LRECT{area.left, area.top, area.right, area.bottom}, box, true, kCentred, true, false, 1.0);
    Refresh();
}

void CSampleWnd::DrawOverlay(CDrawCanvas&, const CRect&) {}

void CSampleWnd::Paint(CDrawCanvas& canvas, const CRect& clientRect)
{
    CRect client = clientRect;
    client.NormalizeRect();
    const LRECT area{client.left, client.top, client.right, client.bottom};
    if (m_glyph && m_font)
    {
        GlyphPainter painter(m_glyph);
        painter.altMarkers = alternativeMarkers;
        const double slant = Slant();
        const GLYPHLIST glyphs(m_font->glyphs);
        // Hints, links and marks are painted first, so the glyph comes out on top of them.
        NotePaintStep(canvas, "GlyphPainter::DrawStemHints");
        painter.DrawStemHints(m_view, canvas, m_glyph->hints, m_pen, area);
        NotePaintStep(canvas, "GlyphPainter::DrawHintLinks");
        painter.DrawHintLinks(m_view, canvas, area);
        NotePaintStep(canvas, "GlyphPainter::DrawMarks");
        painter.DrawMarks(m_view, canvas, area);
        if (filled)
        {
            NotePaintStep(canvas, "GlyphPainter::DrawAntialiased");
            painter.DrawAntialiased(m_view, canvas, 0, &glyphs, slant, 100);
            if (m_view.flags & VIEW_NODES)
            {
                // The node markers over the filled glyph.
                const int32_t flags = m_view.flags;
                // The painter takes its flags from the view, so they are swapped for this one
                // pass. They must be put back, or the next paint would start with the markers-only
                // flags.
                m_view.flags = kMarkerFlags;
                NotePaintStep(canvas, "GlyphPainter::DrawContour");
                painter.DrawContour(m_view, canvas, nullptr, &glyphs, 0, slant);
                m_view.flags = flags;
            }
        }
        else
        {
            NotePaintStep(canvas, "GlyphPainter::DrawOtherMasters");
            painter.DrawOtherMasters(m_view, canvas, 0, &glyphs, slant);
        }
    }
    else
    {
        NotePaintStep(canvas, "FillRectBrush9");
        canvas.FillRectBrush9(client);
    }
    NotePaintStep(canvas, "DrawOverlay");
    DrawOverlay(canvas, client);
    // The pixel buffer is written out before the frame is drawn; the other way round it would
    // cover the frame.
    if (canvas.m_pixels)
    {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
    if (raisedFrame)
    {
        NotePaintStep(canvas, "Draw3DFrame");
        canvas.Draw3DFrame(client);
    }
    else
    {
        NotePaintStep(canvas, "DrawInsetFrame");
        canvas.Draw3DFrameDouble(client);
    }
}

void CSampleWnd::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Paint(canvas, GetClientRect());
    canvas.FlushOffscreen(1);
}

void CSampleWnd::DrawDragFrame()
{
    HWND window = GetSafeHwnd();
    if (!window)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // DrawFocusRect inverts pixels, so erasing needs exactly the rectangle that was drawn: m_band
    // must not change between the two calls.
    const RECT r{m_band.left, m_band.top, m_band.right, m_band.bottom};
    ::DrawFocusRect(dc, &r);
    ReleaseDC(window, dc);
}

void CSampleWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!m_glyph || m_dragging)
        return;
    m_anchor = m_current = point;
    m_band = CRect(point.x, point.y, point.x, point.y);
    m_dragging = 1;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window.
    if (GetSafeHwnd())
        SetCapture();
    DrawDragFrame();
}

void CSampleWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_glyph || !m_dragging || (point.x == m_current.x && point.y == m_current.y))
        return;
    // The old band is erased while m_band still holds it; only then is the new one stored and
    // drawn.
    DrawDragFrame();
    m_current = point;
    m_band = Normalised(m_anchor.x, m_anchor.y, point.x, point.y);
    DrawDragFrame();
}

void CSampleWnd::OnLButtonUp(UINT flags, CPoint point)
{
    // The band ends where the button is let go.
    OnMouseMove(flags | MK_LBUTTON, point);
    if (GetSafeHwnd())
        ReleaseCapture();
    if (!m_glyph || !m_dragging)
        return;
    DrawDragFrame();
    m_dragging = 0;
    // A band under 3 pixels wide or high counts as a plain click and leaves the zoom alone.
    if (m_band.Width() < kSmallestBand || m_band.Height() < kSmallestBand)
        return;
    // With an offset of 20 and a scale of 0.2, a band from 60 to 120 covers units 200 to 500. The
    // results are sorted below because a negative scale swaps the edges.
    const int32_t x1 = Unmap(m_band.left, m_transform.dx, m_transform.sx);
    const int32_t x2 = Unmap(m_band.right, m_transform.dx, m_transform.sx);
    const int32_t y1 = Unmap(m_band.top, m_transform.dy, m_transform.sy);
    const int32_t y2 = Unmap(m_band.bottom, m_transform.dy, m_transform.sy);
    const LRECT units{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const CRect area = ClientArea();
    m_transform.FitRect(LRECT{area.left, area.top, area.right, area.bottom}, units, true, kCentred, true, false, 1.0);
    Refresh();
}

void CSampleWnd::OnRButtonDown(UINT, CPoint)
{
    if (!m_glyph)
        return;
    // During a drag the right button only cancels: the band is erased and the zoom stays.
    if (m_dragging)
    {
        if (GetSafeHwnd())
            ReleaseCapture();
        DrawDragFrame();
        m_dragging = 0;
        return;
    }
    FitGlyph();
}
