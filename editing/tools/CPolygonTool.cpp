/*
 * Collects polygon vertices over several clicks or one drag and previews them with XOR lines.
 * m_pressed stays set from the first press until the polygon ends; m_anchor is the last vertex,
 * m_currentVertex the candidate under the pointer, and m_downFlags the modifiers of the first
 * press, which constrain the later vertices. Presses and double clicks stop the tracking before
 * they change this state.
 */
#include "editing/tools/CPolygonTool.h"

#include "editing/view/CEditableZoomView.h"
#include "platform/CWnd.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

PixPoint ToPix(const CPoint& p) { return PixPoint{p.x, p.y}; }
bool Same(const PixPoint& a, const PixPoint& b) { return a.x == b.x && a.y == b.y; }

} // namespace

bool CPolygonTool::ShowsHoverFeedback() { return false; }

bool CPolygonTool::AddVertex(const PixPoint& point)
{
    const int32_t count = m_vertices.m_points.GetCount();
    if (count >= kMaxPolygonVertices)
        return false;
    if (count > 0 && Same(ToPix(m_vertices.m_points[count - 1]), point))
        return false;
    m_vertices.m_points.Add(CPoint(point.x, point.y));
    return true;
}

void CPolygonTool::DrawRubberBand(CDrawCanvas& canvas, const PixPoint& anchor, const PixPoint& current,
                                  const PixPoint& start)
{
    const CPoint a = PixelCentre(anchor), c = PixelCentre(current);
    canvas.MoveTo(a.x, a.y);
    canvas.LineTo(c.x, c.y);
    // The closing side is left out when the candidate lies on the start point, where it would have
    // no length.
    if (!Same(current, start)) {
        const CPoint s = PixelCentre(start);
        canvas.LineTo(s.x, s.y);
    }
}

void CPolygonTool::ApplyPolygon(CContour&, uint16_t) {}

void CPolygonTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (!m_pressed)
        return;
    DrawRubberBand(canvas, m_anchor, m_currentVertex, m_downPoint);
    const int32_t count = m_vertices.m_points.GetCount();
    if (count < 2)
        return;
    // With vertices A and B and the candidate on B, the band has already drawn B to A, so the
    // outline starts at B and adds nothing.
    int32_t first = 0;
    // The first segment is the rubber band's while the candidate is the
    // second vertex: XOR would erase it if it were drawn twice.
    if (m_checkFirstSegment && Same(m_currentVertex, ToPix(m_vertices.m_points[1])) &&
        Same(m_downPoint, ToPix(m_vertices.m_points[0])))
        first = 1;
    const CPoint p0 = PixelCentre(ToPix(m_vertices.m_points[first]));
    canvas.MoveTo(p0.x, p0.y);
    for (int32_t i = first + 1; i < count; ++i) {
        const CPoint p = PixelCentre(ToPix(m_vertices.m_points[i]));
        canvas.LineTo(p.x, p.y);
    }
}

void CPolygonTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    const PixPoint remembered = GetLastPoint();
    const uint16_t rememberedFlags = GetKeyFlags();
    TrackTo(NO_POINT, 0);
    m_addingByDrag = 0;
    if (!m_pressed) {
        CStEditTool::OnButtonDown(flags, point);
        m_vertices.Empty();
        m_anchor = m_currentVertex = m_downPoint;
        m_downFlags = flags;
    }
    m_currentVertex = Constrained(m_anchor, point, uint16_t(m_downFlags));
    if (AddVertex(m_currentVertex)) {
        m_anchor = m_currentVertex;
        m_currentPoint = m_currentVertex;
    }
    TrackTo(remembered, rememberedFlags);
}

void CPolygonTool::OnMouseMove(uint16_t, const PixPoint& point)
{
    if (!m_pressed)
        return;
    m_currentPoint = point;
    m_currentFlags = m_downFlags;
    UpdateForModifiers(uint16_t(m_downFlags));
    ApplyCursor();
    m_currentVertex = Constrained(m_anchor, m_currentPoint, uint16_t(m_downFlags));
    // Moving with the button held adds vertices and marks the drag, so that the release ends the
    // polygon. A plain click leaves m_addingByDrag at 0 and its release is ignored.
    if (GetKeyState(VK_LBUTTON) < 0 && AddVertex(m_currentVertex)) {
        m_anchor = m_currentVertex;
        m_addingByDrag = 1;
    }
}

void CPolygonTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed || !m_addingByDrag)
        return;
    CStEditTool::OnButtonUp(flags, point);
    m_addingByDrag = 0;
    ApplyPolygon(m_vertices, uint16_t(m_downFlags));
}

void CPolygonTool::OnDoubleClick(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    // Tracking is dropped while m_pressed is still set, since PaintFeedback draws nothing without
    // it and could not erase the lines.
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
    m_upPoint = point;
    // Ctrl held at the closing double click counts as if it had been held at the first press.
    m_downFlags |= flags & kToolCtrl;
    m_currentFlags = flags;
    ApplyPolygon(m_vertices, uint16_t(m_downFlags));
    UpdateForModifiers(flags);
}

void CPolygonTool::Cancel()
{
    if (!m_pressed)
        return;
    DrawFeedback(1, nullptr);
    m_pressed = 0;
}
