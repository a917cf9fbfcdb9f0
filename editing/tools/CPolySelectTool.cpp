/*
 * Puts a selection move in front of the polygon gesture: the press, move, release and key handlers
 * first offer the event to the selection helper and pass it to CPolygonTool when it is declined.
 * The finished polygon is closed and handed to the view, combined in the mode that the flags give.
 */
#include "editing/tools/CPolySelectTool.h"

#include "editing/tools/CSelectTool.h"

CPolySelectTool::CPolySelectTool(CEditableZoomView* editView, int32_t flags)
    : CSelectionHelper<CPolygonTool>(editView, flags)
{
    SetToolId(kPolySelectToolId);
    SetToolCursor(kPolySelectToolCursors[3], true);
}

void CPolySelectTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (m_moving)
        return;
    CPolygonTool::PaintFeedback(canvas);
}

void CPolySelectTool::UpdateForModifiers(uint16_t flags)
{
    if (!m_editView)
        return;
    SetToolCursor(SelectionToolCursor(kPolySelectToolCursors, m_editView->UpdateCombineMode(flags)), false);
}

bool CPolySelectTool::HandlesModifiers() { return true; }
bool CPolySelectTool::IsPlainTool() { return false; }

void CPolySelectTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    // Only a press that would start a polygon may start a move; once a polygon is open, a click on
    // the selection adds a vertex.
    if (!m_pressed && BeginSelectionMove(flags, point))
        return;
    if (m_moving)
        return;
    CPolygonTool::OnButtonDown(flags, point);
    // While a polygon is open the cursor follows the flags kept from its first press, not the
    // current ones.
    UpdateForModifiers(uint16_t(m_pressed ? m_downFlags : flags));
}

void CPolySelectTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (EndSelectionMove(flags, point))
        return;
    CPolygonTool::OnButtonUp(flags, point);
    UpdateForModifiers(uint16_t(m_pressed ? m_downFlags : flags));
}

void CPolySelectTool::OnDoubleClick(uint16_t flags, const PixPoint& point) { CPolygonTool::OnDoubleClick(flags, point); }

void CPolySelectTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (OnSelectionMouseMove(flags, point))
        return;
    CPolygonTool::OnMouseMove(flags, point);
}

void CPolySelectTool::Cancel()
{
    if (CancelSelectionMove())
        return;
    if (m_pressed) {
        DrawFeedback(1, nullptr);
        m_pressed = 0;
    }
}

int CPolySelectTool::OnKeyDown(UINT key, UINT repeat, uint16_t flags)
{
    if (SelectionKeyDown(key, repeat, flags))
        return 1;
    return CPolygonTool::OnKeyDown(key, repeat, flags);
}

void CPolySelectTool::ApplyPolygon(CContour& vertices, uint16_t flags)
{
    if (!m_editView || vertices.m_points.GetCount() < 2) {
        vertices.Empty();
        return;
    }
    // Copied out first, so that Add is not given a reference into the array it may grow. The
    // closing vertex bypasses AddVertex and its limit: A, B, C becomes A, B, C, A.
    const CPoint first = vertices.m_points[0];
    vertices.m_points.Add(first);
    // The bounds are computed afresh for the closed list.
    CContour closed;
    for (int32_t i = 0; i < vertices.m_points.GetCount(); ++i)
        closed.m_points.Add(vertices.m_points[i]);
    m_editView->SelectPolygon(closed, m_editView->UpdateCombineMode(flags));
    vertices.Empty();
}
