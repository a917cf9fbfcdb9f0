/*
 * Translates clicks and dragged boxes into calls on the view's scroller. ApplyRect tells a click
 * from a drag by the size of the rectangle alone. Alt presses and double clicks go to it directly,
 * while other presses are left to CBoxTool.
 */
#include "editing/tools/CZoomTool.h"

#include <algorithm>

#include "editing/view/CEditableZoomView.h"
#include "editing/zoom/CZoomScroller.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

CZoomTool::CZoomTool(CEditableZoomView* editView, int32_t flags) : CBoxTool(editView, flags)
{
    SetToolId(kZoomToolId);
    SetToolCursor(kZoomToolCursor, true);
}

void CZoomTool::UpdateForModifiers(uint16_t flags)
{
    SetToolCursor((flags & kToolAlt) ? kZoomOutToolCursor : kZoomToolCursor, false);
}

bool CZoomTool::HandlesModifiers() { return true; }

void CZoomTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed)
        return;
    // Acts on the press itself and returns before CBoxTool hears of it, so no box is begun.
    if (flags & kToolAlt) {
        m_resultRect = MakeRectOf(point, point, flags);
        ApplyRect(m_resultRect, flags);
        return;
    }
    CBoxTool::OnButtonDown(flags, point);
}

void CZoomTool::OnDoubleClick(uint16_t flags, const PixPoint& point)
{
    m_resultRect = MakeRectOf(point, point, flags);
    ApplyRect(m_resultRect, flags);
}

void CZoomTool::ApplyRect(const PixRect& rect, uint16_t flags)
{
    CZoomScroller* scroller = m_editView ? m_editView->GetScroller() : nullptr;
    if (!scroller)
        return;
    // Sizes are taken in 64 bits so that extreme coordinates cannot overflow. A rectangle from (5,
    // 7) to (6, 8) is one pixel and zooms a step at (5, 7); one from (5, 7) to (7, 8) is fitted.
    if (int64_t(rect.right) - rect.left <= 1 && int64_t(rect.bottom) - rect.top <= 1) {
        const PixPoint at{rect.left, rect.top};
        if (flags & kToolAlt)
            scroller->ZoomOut(&at);
        else
            scroller->ZoomIn(&at);
        return;
    }
    scroller->ZoomToRect(rect);
}

void CZoomTool::DrawBox(CDrawCanvas& canvas, PixRect rect)
{
    if (rect.IsEmpty() || !m_editView)
        return;
    CRect r = m_editView->ImageToViewRect(rect);
    r.NormalizeRect();
    canvas.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    canvas.DrawFocusRect(r);
}
