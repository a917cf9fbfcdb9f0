/*
 * Selects by colour when the button is released: OnButtonUp passes the tracked point and the
 * stored flags to SelectAt, which hands them to the view. The mouse handlers, Cancel and the key
 * handler first offer the event to the selection helper and go on to CStEditTool only if it
 * declines, so moving a selection does not also start a new one.
 */
#include "editing/tools/CWandTool.h"

#include "editing/tools/CSelectTool.h"

CWandTool::CWandTool(CEditableZoomView* editView, int32_t flags) : CSelectionHelper<CStEditTool>(editView, flags)
{
    SetToolId(kWandToolId);
    SetToolCursor(kWandToolCursors[3], true);
}

void CWandTool::UpdateForModifiers(uint16_t flags)
{
    if (!m_editView)
        return;
    SetToolCursor(SelectionToolCursor(kWandToolCursors, m_editView->UpdateCombineMode(flags)), false);
}

bool CWandTool::HandlesModifiers() { return true; }
bool CWandTool::IsPlainTool() { return false; }

void CWandTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (BeginSelectionMove(flags, point))
        return;
    CStEditTool::OnButtonDown(flags, point);
}

void CWandTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (EndSelectionMove(flags, point) || !m_pressed)
        return;
    CStEditTool::OnButtonUp(flags, point);
    // The flags of the release are not used, so a modifier let go just before the button does not
    // by itself change the mode.
    SelectAt(m_currentPoint, uint16_t(m_downFlags));
}

void CWandTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (OnSelectionMouseMove(flags, point))
        return;
    CStEditTool::OnMouseMove(flags, point);
}

void CWandTool::Cancel()
{
    if (CancelSelectionMove())
        return;
    CStEditTool::Cancel();
}

int CWandTool::OnKeyDown(UINT key, UINT repeat, uint16_t flags)
{
    if (SelectionKeyDown(key, repeat, flags))
        return 1;
    return CStEditTool::OnKeyDown(key, repeat, flags);
}

void CWandTool::SelectAt(const PixPoint& point, uint16_t flags)
{
    if (m_editView)
        m_editView->MagicWandSelect(point.x, point.y, m_editView->UpdateCombineMode(flags));
}
