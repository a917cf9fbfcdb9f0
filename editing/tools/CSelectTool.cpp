/*
 * Splits mouse input between moving the existing selection and dragging out a new rectangle.
 * Press, move, release and cancel are offered to the CSelectionHelper part first, and only what it
 * declines reaches the box gesture. The combine mode that the view derives from the modifiers
 * picks the cursor and decides how ApplyRect and OnClick act.
 */
#include "editing/tools/CSelectTool.h"

#include <algorithm>

int32_t SelectionToolCursor(const int32_t (&cursors)[4], int32_t mode)
{
    switch (mode) {
    case 1:
        return cursors[0];
    case 2:
        return cursors[1];
    case 4:
        return cursors[2];
    default:
        return cursors[3];
    }
}

CSelectTool::CSelectTool(CEditableZoomView* editView, int32_t flags) : CSelectionHelper<CDualModeTool>(editView, flags)
{
    SetToolId(kSelectToolId);
    SetToolCursor(kSelectToolCursors[3], true);
}

void CSelectTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (m_moving)
        return;
    CDualModeTool::PaintFeedback(canvas);
}

void CSelectTool::UpdateForModifiers(uint16_t flags)
{
    if (!m_editView)
        return;
    SetToolCursor(SelectionToolCursor(kSelectToolCursors, m_editView->UpdateCombineMode(flags)), false);
}

bool CSelectTool::HandlesModifiers() { return true; }
bool CSelectTool::IsPlainTool() { return false; }

void CSelectTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    // If the move declines while a press is already tracked, the new press is dropped, so the
    // running box keeps its start point.
    if (BeginSelectionMove(flags, point) || m_pressed)
        return;
    CDualModeTool::OnButtonDown(flags, point);
}

void CSelectTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    // With a view set, hover moves end here too; the box gesture sees only moves of its own press.
    if (OnSelectionMouseMove(flags, point))
        return;
    CDualModeTool::OnMouseMove(flags, point);
}

void CSelectTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (EndSelectionMove(flags, point))
        return;
    CDualModeTool::OnButtonUp(flags, point);
}

void CSelectTool::Cancel()
{
    if (CancelSelectionMove())
        return;
    if (m_pressed && m_dragging) {
        CancelBoxDrag();
        return;
    }
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

int CSelectTool::OnKeyDown(UINT key, UINT repeat, uint16_t flags)
{
    // SelectionKeyDown answers 0 for Escape, so that key reaches the base handler below, which
    // cancels a running press.
    if (SelectionKeyDown(key, repeat, flags))
        return 1;
    return CStEditTool::OnKeyDown(key, repeat, flags);
}

void CSelectTool::MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags)
{
    CBoxTool::MakeRect(out, x0, y0, x1, y1, flags);
}

void CSelectTool::ApplyRect(const PixRect& rect, uint16_t flags)
{
    if (m_editView)
        m_editView->SelectRect(rect, m_editView->UpdateCombineMode(flags));
}

void CSelectTool::OnClick(const PixPoint&, uint16_t flags)
{
    // In combine mode 1 a click leaves the selection as it is.
    if (m_editView && m_editView->UpdateCombineMode(flags) != 1)
        m_editView->SaveSelectionUndo();
}
