/*
 * Turns a press, drag and release into a rectangle of image pixels. The press seeds the start and
 * feedback rectangles, moves rebuild the feedback rectangle from the press point, and the release
 * builds the result and passes it to ApplyRect, which is empty here and left to derived classes.
 */
#include "editing/tools/CBoxTool.h"

#include <algorithm>

#include "editing/view/CEditableZoomView.h"
#include "ui/canvas/CDrawCanvas.h"

void CBoxTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (m_pressed)
        DrawBox(canvas, m_feedbackRect);
}

void CBoxTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed)
        return;
    CStEditTool::OnButtonDown(flags, point);
    m_startRect = MakeRectOf(m_downPoint, m_downPoint, flags);
    m_feedbackRect = m_startRect;
}

void CBoxTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
    m_upPoint = point;
    // Ctrl counts if it is down at the release even when the stored press flags lack it.
    m_downFlags |= flags & kToolCtrl;
    m_currentFlags = flags;
    m_resultRect = MakeRectOf(m_downPoint, m_upPoint, flags);
    ApplyRect(m_resultRect, uint16_t(m_downFlags));
}

void CBoxTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    m_currentPoint = point;
    m_currentFlags = flags;
    UpdateForModifiers(m_pressed ? uint16_t(m_downFlags) : flags);
    ApplyCursor();
    if (m_pressed)
        m_feedbackRect = MakeRectOf(m_downPoint, m_currentPoint, uint16_t(m_currentFlags));
}

void CBoxTool::DrawBox(CDrawCanvas& canvas, PixRect rect)
{
    if (rect.IsEmpty() || !m_editView)
        return;
    const CRect r = m_editView->ImageToViewRect(rect);
    canvas.Rectangle(r);
}

void CBoxTool::MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t)
{
    out = MakeNormalizedRect(PixPoint{x0, y0}, PixPoint{x1, y1});
    // Right and bottom are exclusive: corners (2,3) and (5,7) give 2,3,6,8, and one pixel gives a
    // 1 x 1 box. Unsigned addition avoids signed overflow.
    out.right = int32_t(uint32_t(out.right) + 1u);
    out.bottom = int32_t(uint32_t(out.bottom) + 1u);
}

void CBoxTool::ClearRect() { m_feedbackRect = PixRect{}; }

void CBoxTool::ApplyRect(const PixRect&, uint16_t) {}
