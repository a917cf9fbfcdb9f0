/*
 * Draws freehand strokes into a buffered target that lives for one press: the press creates it,
 * moves add segments, the release commits it and Cancel reverts it. The colour is settled at the
 * press and kept in m_drawValue for the whole stroke. A chained press draws its line from
 * m_upPoint, so it depends on an earlier release having cleared m_noPreviousStroke.
 */
#include "editing/tools/CPenTool.h"

#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"

namespace {

bool Inside(const PixRect& r, const PixPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

} // namespace

CPenTool::CPenTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags)
{
    SetToolId(kPenToolId);
    SetToolCursor(kPenToolCursor, true);
}

CPenTool::~CPenTool() { delete m_target; }

void CPenTool::DrawFeedback(int, CDrawCanvas*) {}

void CPenTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed || !m_editView)
        return;
    CStEditTool::OnButtonDown(flags, point);
    delete m_target;
    m_target = new CBufferedCanvasTarget(m_editView);
    const bool chain = !m_noPreviousStroke && (flags & kToolShift) != 0;
    const CPixMap* image = m_editView->GetImage();
    // When the last press was chained too, m_drawValue is kept, so a run of Shift lines stays in
    // one colour. m_chainLine still holds the last press's value here and must be read before it
    // is overwritten below.
    if (!(chain && m_chainLine) && image) {
        const uint32_t c = image->PixelValueForColor(RGBAColor(m_editView->GetCurrentColor()));
        const uint32_t white = image->Depth() <= 8 ? 0u : 0xFFFFFFu;
        const uint32_t p = Inside(image->Bounds(), point) ? image->GetPixel(point.x, point.y) : white;
        m_drawValue = int32_t(p == c ? image->PixelValueForColor(RGBAColor(0x00FFFFFFu)) : c);
    }
    m_chainLine = chain ? 1 : 0;
    if (m_chainLine)
        m_target->DrawLine(m_upPoint.x, m_upPoint.y, point.x, point.y, uint32_t(m_drawValue));
    else
        m_target->DrawLine(point.x, point.y, point.x, point.y, uint32_t(m_drawValue));
}

void CPenTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    // Taken before the base call so that the segment starts where the previous one ended.
    const PixPoint previous = m_currentPoint;
    CStEditTool::OnMouseMove(flags, point);
    if (m_pressed && !m_chainLine && m_target)
        m_target->DrawLine(previous.x, previous.y, point.x, point.y, uint32_t(m_drawValue));
}

void CPenTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    const PixPoint last = m_currentPoint;
    CStEditTool::OnButtonUp(flags, point);
    if (m_target) {
        // A chained press drew its line at the press; dragging adds nothing.
        if (!m_chainLine)
            m_target->DrawLine(last.x, last.y, m_upPoint.x, m_upPoint.y, uint32_t(m_drawValue));
        m_target->Commit();
        delete m_target;
        m_target = nullptr;
    }
    m_noPreviousStroke = 0;
}

void CPenTool::Cancel()
{
    if (m_pressed && m_target) {
        // m_noPreviousStroke is left as it was: a cancelled first stroke gives no start for a
        // chained line.
        m_target->Revert();
        delete m_target;
        m_target = nullptr;
    }
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}
