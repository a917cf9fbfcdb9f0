/*
 * Reuses the rectangle tool's box handling and changes only what is drawn: an ellipse, rendered
 * into a buffered target and then committed.
 */
#include "editing/tools/CEllipseDrawTool.h"

#include "editing/view/CCanvasTarget.h"

CEllipseDrawTool::CEllipseDrawTool(CEditableZoomView* editView, int32_t flags) : CRectDrawTool(editView, flags)
{
    SetToolId(kEllipseToolId);
    SetToolCursor(kEllipseToolCursor, true);
}

void CEllipseDrawTool::DrawBox(CDrawCanvas& canvas, PixRect rect) { DrawBoxAs(canvas, rect, true); }

void CEllipseDrawTool::ApplyRect(const PixRect& rect, uint16_t flags)
{
    if (!m_editView)
        return;
    PixRect r = Normalised(rect);
    // An odd width and height give the ellipse a centre pixel.
    if ((int64_t(r.right) - r.left) % 2 == 0 && r.right < INT32_MAX)
        ++r.right;
    // A height of 4 becomes 5 and a zero height becomes 1; an edge at INT32_MAX stays, since the
    // increment would overflow.
    if ((int64_t(r.bottom) - r.top) % 2 == 0 && r.bottom < INT32_MAX)
        ++r.bottom;
    CBufferedCanvasTarget target(m_editView);
    target.DrawEllipse(r, OutlineOnly(flags));
    target.Commit();
}
