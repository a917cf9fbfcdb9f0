/*
 * Shows one glyph in a framed child window that can be zoomed and dragged. SetGlyph chooses the
 * view flags and calls Fit when a new fit is due; Fit computes the transform, which zooming and
 * dragging then modify. The view receives the transform's address once, in the constructor, so
 * each change needs only a Repaint. The scale found by Fit is kept as the 100 percent that
 * FormatScalePercent measures against.
 */
#include "fontviews/CSampleGlyphWnd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QWidget>

#include "fontviews/CActionDialogs.h"
#include "fontviews/PaintSteps.h"
#include "outline/engine/GLYPH.h"
#include "platform/CDC.h"
#include "platform/CDialog.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

BEGIN_MESSAGE_MAP(CSampleGlyphWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace
{
constexpr int16_t kCentred = 0x22;

// Rounds halves up: ceil(x - 0.5).
long RoundNearest(double x) { return static_cast<long>(std::ceil(x - 0.5)); }
} // namespace

// Gives null if the frame is absent or the window cannot be created; the zoom buttons get their
// pictures either way. The caller owns the result.
std::unique_ptr<CSampleGlyphWnd> CSampleGlyphWnd::CreateOver(CDialog& dialog, UINT frameId, UINT zoomInId, UINT zoomOutId)
{
    std::unique_ptr<CSampleGlyphWnd> wnd;
    if (CWnd* frame = dialog.GetDlgItem(frameId)) {
        CRect rect = frame->GetWindowRect();
        dialog.ScreenToClient(&rect);
        wnd = std::make_unique<CSampleGlyphWnd>();
        if (!wnd->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &dialog, frameId))
            wnd.reset();
    }
    SetZoomButtonPictures(&dialog, zoomInId, zoomOutId);
    return wnd;
}

// The view is given addresses of members, so the object should stay in place in memory while it is
// used.
CSampleGlyphWnd::CSampleGlyphWnd() { m_view.Init(0, &m_weights, kFlagsSmall, &m_transform, 0xFFFF, 0); }

// Falls back to a fixed area when there is no window or it has no size, so that fitting and
// zooming still have a rectangle to work with.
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

// The pointer is kept and used again by Fit and by each paint, so the glyph must live until
// another one, or null, replaces it.
void CSampleGlyphWnd::SetGlyph(GLYPH* glyph, int32_t unitsPerEm)
{
    m_glyph = glyph;
    m_view.flags = glyph && glyph->CountPoints() > kNodeLimit ? kFlagsLarge : kFlagsSmall;
    // With the same units per em and no fit pending, the user's zoom and position carry over to
    // the next glyph.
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
    // The glyph's box with its origin and advance, at 100 percent.
    MASTERVIEW unscaled;
    // No transform is passed, so the bounds come out in font units whatever the current zoom is.
    unscaled.Init(0, &m_weights, m_view.flags | MASTERVIEW::kShowMetrics, nullptr, 0xFFFF, 0);
    const SRECT b = m_glyph->GetBoundsWithAdvance(unscaled, 0.0, m_glyphs);
    LRECT source{b.xMin, b.yMin, b.xMax, b.yMax};
    // A glyph without extent, such as a space, would give no usable scale, so the em square stands
    // in: 0 to 1000 both ways for 1000 units.
    if (source.xMin >= source.xMax || source.yMin >= source.yMax)
        source = LRECT{0, 0, m_unitsPerEm, m_unitsPerEm};
    const CRect area = ClientArea();
    const LRECT destination{area.left + kInset, area.top + kInset, area.right - kInset, area.bottom - kInset};
    m_transform.FitRect(destination, source, true, kCentred, true, false, 1.0);
    m_fittedScale = m_transform.sx;
    Repaint();
}

void CSampleGlyphWnd::ZoomIn(const CPoint* point)
{
    // Tested before doubling, so a scale just below the limit can still end at almost twice
    // kLargestScale.
    if (m_transform.sx >= kLargestScale)
        return;
    const CPoint p = point ? *point : ClientArea().CenterPoint();
    m_transform.sx *= 2;
    m_transform.sy *= 2;
    // Keeps the point under p fixed: with p.x 100 and dx 40, the scaled part 60 becomes 120 and dx
    // becomes -20, which again gives 100.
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
    // Undoes the step of ZoomIn about the same point: (100 - 20) / 2 is 40 again.
    m_transform.dx = (p.x + m_transform.dx) / 2;
    m_transform.dy = (p.y + m_transform.dy) / 2;
    Repaint();
}

std::string CSampleGlyphWnd::FormatScalePercent() const
{
    const double fitted = m_fittedScale != 0.0 ? m_fittedScale : 1.0;
    // An exact half goes to the lower number: an eighth of the fitted scale is 12.5, and the
    // ceiling of 12.0 shows "12%".
    return std::to_string(RoundNearest(m_transform.sx / fitted * 100.0)) + "%";
}

void CSampleGlyphWnd::Paint(CDrawCanvas& canvas, const CRect& client)
{
    NotePaintStep(canvas, "FrameRect");
    if (CDrawResources* resources = DrawResources())
        canvas.FrameRectWithBrush(client, resources->GetBrush(kFrameBrush));
    canvas.SaveDC();
    // Keeps the glyph off the one-pixel frame; RestoreDC at the end lifts the clipping again.
    IntersectClipRect(canvas.m_dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    m_painter.SetGlyph(m_glyph);
    NotePaintStep(canvas, "GlyphPainter::DrawImage");
    m_painter.DrawImage(m_view, canvas);
    if (m_view.flags & VIEW_FILLED)
    {
        NotePaintStep(canvas, "GlyphPainter::DrawOutline");
        m_painter.DrawOutline(m_view, canvas, nullptr, nullptr, m_glyphs, 0.0, 0);
    }
    // The buffered glyph has to reach the canvas before the marks are drawn, or it would cover
    // them.
    if (canvas.m_pixels)
    {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
    NotePaintStep(canvas, "GlyphPainter::DrawMarks");
    m_painter.DrawMarks(m_view, canvas, LRECT{client.left, client.top, client.right, client.bottom});
    NotePaintStep(canvas, "GlyphPainter::DrawOtherMasters");
    m_painter.DrawOtherMasters(m_view, canvas, 0, m_glyphs, 0.0);
    if (canvas.m_pixels)
    {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
    canvas.RestoreDC();
}

void CSampleGlyphWnd::OnPaint()
{
    // Must be constructed on each paint, as it validates the window; otherwise WM_PAINT would keep
    // coming.
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Paint(canvas, GetClientRect());
    canvas.FlushOffscreen(1);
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
    // Adds the step since the last point, not since the press: moving from 10 to 13 to 18 adds 3,
    // then 5.
    m_transform.dx += point.x - m_last.x;
    m_transform.dy += point.y - m_last.y;
    m_last = point;
    Repaint();
}

void CSampleGlyphWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_dragging)
        return;
    // The glyph ends where the button is let go.
    OnMouseMove(flags | MK_LBUTTON, point);
    // Cleared after the final move, because OnMouseMove ignores moves while no drag is on.
    m_dragging = false;
    if (GetSafeHwnd())
        ReleaseCapture();
}
