/*
 * Moves and removes feedback that a second drawing erases.
 */
#include "editing/tools/CXorViewTool.h"

#include "editing/zoom/CZoomView.h"

void CXorViewTool::MoveTo(const PixPoint& point, uint16_t flags)
{
    if (m_view)
        DrawFeedback(0, nullptr);
    const bool changed = SetPoint(point, flags);
    if ((changed || RedrawAfterMove()) && m_view)
        DrawFeedback(0, nullptr);
}

bool CXorViewTool::RedrawAfterMove() { return true; }

void CXorViewTool::Release()
{
    m_lastX = kNoPointCoordinate;
    m_lastY = kNoPointCoordinate;
    if (m_view) {
        DrawFeedback(0, nullptr);
        // The erase above still needs m_view, so it precedes leaving the list. The caller must not
        // use the tool after Release.
        m_view->RemoveViewTool(this);
        m_view = nullptr;
    }
    delete this;
}
