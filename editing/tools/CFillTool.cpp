/*
 * Floods a buffered target from the pixel kept in m_upPoint and commits the result.
 */
#include "editing/tools/CFillTool.h"

#include "editing/view/CCanvasTarget.h"

CFillTool::CFillTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags)
{
    SetToolId(kFillToolId);
    SetToolCursor(kFillToolCursor, true);
}

void CFillTool::DrawFeedback(int, CDrawCanvas*) {}

void CFillTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    // A release without a press, such as one begun outside the view, must not fill.
    if (!m_pressed)
        return;
    CStEditTool::OnButtonUp(flags, point);
    if (!m_editView)
        return;
    CBufferedCanvasTarget target(m_editView);
    target.FloodFill(m_upPoint);
    target.Commit();
}
