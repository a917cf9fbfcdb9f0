/*
 * Sorts a press into a click or a rectangle drag. The press goes to the CStEditTool handlers until
 * the pointer leaves the press point; from then on the CBoxTool handlers run through the
 * overridable box-drag methods. The choice is final for that press: returning to the start does
 * not make it a click again.
 */
#include "editing/tools/CDualModeTool.h"

#include "editing/view/CEditableZoomView.h"

void CDualModeTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (m_dragging)
        PaintBoxDrag(canvas);
}

void CDualModeTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed)
        return;
    CStEditTool::OnButtonDown(flags, point);
    m_pressPoint = point;
    m_dragging = 0;
}

void CDualModeTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    if (m_dragging) {
        BoxDragStep(flags, point);
        return;
    }
    if (point.x != m_pressPoint.x || point.y != m_pressPoint.y) {
        CStEditTool::OnMouseMove(flags, point);
        m_dragging = 1;
        // m_dragging is already set here, and BeginBoxDrag builds the first rectangle from the
        // current point and flags.
        BeginBoxDrag();
    }
}

void CDualModeTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    if (m_dragging) {
        EndBoxDrag(flags, point);
        return;
    }
    CStEditTool::OnButtonUp(flags, point);
    // Ctrl counts if held at either end of the click; other modifiers come from the press.
    OnClick(m_upPoint, uint16_t(m_downFlags | (flags & kToolCtrl)));
}

void CDualModeTool::Cancel()
{
    if (m_pressed && m_dragging) {
        CancelBoxDrag();
        return;
    }
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

void CDualModeTool::BeginBoxDrag()
{
    UpdateForModifiers(uint16_t(m_currentFlags));
    m_downFlags = m_currentFlags;
    m_startRect = MakeRectOf(m_downPoint, m_currentPoint, uint16_t(m_currentFlags));
    m_feedbackRect = m_startRect;
}

void CDualModeTool::EndBoxDrag(uint16_t flags, const PixPoint& point)
{
    // These are the flags BeginBoxDrag saved, so modifiers changed during the drag do not decide
    // this update.
    UpdateForModifiers(uint16_t(m_downFlags));
    CBoxTool::OnButtonUp(flags, point);
}

void CDualModeTool::CancelBoxDrag()
{
    UpdateForModifiers(uint16_t(m_downFlags));
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

void CDualModeTool::PaintBoxDrag(CDrawCanvas& canvas)
{
    if (m_pressed)
        DrawBox(canvas, m_feedbackRect);
}

void CDualModeTool::BoxDragStep(uint16_t flags, const PixPoint& point) { CBoxTool::OnMouseMove(flags, point); }

void CDualModeTool::StoreCurrentFlags(uint16_t flags) { m_currentFlags = flags; }

void CDualModeTool::OnClick(const PixPoint&, uint16_t) {}
