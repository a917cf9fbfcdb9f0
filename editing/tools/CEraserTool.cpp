/*
 * Turns each stroke segment into coverage in the brush's mask and has the target erase by that
 * coverage, only within the rectangle that changed.
 */
#include "editing/tools/CEraserTool.h"

#include "editing/view/CCanvasTarget.h"
#include "pixmap/CAlphaChannel.h"

CEraserTool::CEraserTool(CEditableZoomView* editView, int32_t flags) : CBrushTool(editView, flags)
{
    SetToolId(kEraserToolId);
}

void CEraserTool::StampSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t, bool skipFirst)
{
    const PixRect changed = StrokeMask(x0, y0, x1, y1, skipFirst);
    if (!changed.IsEmpty())
        m_target->EraseCoverage(*m_mask, changed);
}
