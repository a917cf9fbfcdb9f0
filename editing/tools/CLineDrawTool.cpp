/*
 * Stamps the finished segment into a coverage mask of the pixmap's size, then applies that mask to
 * a buffered target.
 */
#include "editing/tools/CLineDrawTool.h"

#include "editing/tools/CDrawBrush.h"
#include "editing/view/CCanvasTarget.h"
#include "pixmap/CAlphaChannel.h"

CLineDrawTool::CLineDrawTool(CEditableZoomView* editView, int32_t flags) : CLineTool(editView, flags)
{
    SetToolId(kLineToolId);
    SetToolCursor(kLineToolCursor, true);
}

void CLineDrawTool::ApplyLine(const PixPoint& from, const PixPoint& to, uint16_t)
{
    if (!m_editView)
        return;
    CBufferedCanvasTarget target(m_editView);
    const CPixMap* pixmap = target.GetPixMap();
    if (pixmap) {
        CAlphaChannel mask(pixmap->Bounds(), 0, nullptr, false, false);
        // One bit per pixel cannot hold partial coverage, so the brush is asked for a hard edge
        // there.
        const uint8_t hardEdge = pixmap->Depth() == 1 ? 1 : 0;
        int32_t counter = 0;
        PixRect changed{0, 0, 0, 0};
        CurrentDrawBrush().Stroke(changed, from, to, mask, 255, false, counter, hardEdge);
        if (!changed.IsEmpty())
            target.ApplyCoverage(mask, changed);
    }
    // Commit also runs when the stroke changed nothing.
    target.Commit();
}
