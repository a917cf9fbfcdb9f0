/*
 * Holds the segment in image pixels and converts it to client pixels only for drawing. A press
 * sets both ends to the same point, each move replaces m_endPoint through ConstrainPoint, and the
 * release passes both ends to ApplyLine, which is empty here and meant for derived tools. Cancel
 * clears m_pressed, so that a later release applies nothing.
 */
#include "editing/tools/CLineTool.h"

#include <cmath>
#include <cstdlib>

#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr UINT kKeySmallerA = 91, kKeySmallerB = 219;
constexpr UINT kKeyLargerA = 93, kKeyLargerB = 221;

int64_t Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

} // namespace

CPoint CLineTool::PixelCentre(const PixPoint& image) const
{
    if (!m_editView)
        return CPoint(image.x, image.y);
    return ToCPoint(m_editView->OffsetByHalfZoom(m_editView->ImageToViewPoint(image)));
}

bool CLineTool::ShowsHoverFeedback() { return true; }

void CLineTool::PaintFeedback(CDrawCanvas& canvas)
{
    if (m_pressed)
        DrawSegment(canvas);
    // The view point 0, 0 stands for no pointer position, so no circle is drawn for it.
    if (m_currentViewPoint.x == 0 && m_currentViewPoint.y == 0)
        return;
    const int32_t s = CurrentDrawBrush().GetSize();
    // Size 5 at x 10 gives 8 to 13 and size 4 gives 8 to 12, so the span equals the brush size for
    // odd and even sizes.
    const int32_t half = s / 2, extra = s % 2;
    const CPoint a = PixelCentre(PixPoint{m_currentPoint.x - half, m_currentPoint.y - half});
    const CPoint b = PixelCentre(PixPoint{m_currentPoint.x + half + extra, m_currentPoint.y + half + extra});
    canvas.Ellipse(CRect(a.x, a.y, b.x, b.y));
}

void CLineTool::DrawSegment(CDrawCanvas& canvas)
{
    if (IsNoPoint(GetLastPoint()))
        return;
    const CPoint a = PixelCentre(m_downPoint);
    const CPoint b = PixelCentre(m_endPoint);
    canvas.MoveTo(a.x, a.y);
    canvas.LineTo(b.x, b.y);
}

void CLineTool::ConstrainPoint(PixPoint& out, const PixPoint& from, const PixPoint& to, uint16_t flags)
{
    if (!(flags & kToolShift)) {
        out = to;
        return;
    }
    // The differences are taken in 64 bits, as two int32_t coordinates can lie further apart than
    // int32_t holds.
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    enum { kHorizontal, kVertical, kDiagonal } direction;
    // The tests for zero come first because each guards a division below. Two equal points count
    // as vertical and give the start point back.
    if (dx == 0)
        direction = kVertical;
    else if (dy == 0 || std::fabs(double(dy) / double(dx)) < kConstrainSlope)
        direction = kHorizontal;
    else if (std::fabs(double(dx) / double(dy)) < kConstrainSlope)
        direction = kVertical;
    else
        direction = kDiagonal;
    switch (direction) {
    case kHorizontal: out = PixPoint{to.x, from.y}; break;
    case kVertical: out = PixPoint{from.x, to.y}; break;
    case kDiagonal: {
        // The larger difference sets the length on both axes: from 0, 0 a drag to 10, 6 ends at
        // 10, 10, while 10, 4 has slope 0.4 and ends at 10, 0.
        const int64_t length = std::max(std::llabs(dx), std::llabs(dy));
        const int64_t x = int64_t(from.x) + Sign(dx) * length, y = int64_t(from.y) + Sign(dy) * length;
        out = PixPoint{int32_t(uint32_t(uint64_t(x))), int32_t(uint32_t(uint64_t(y)))};
        break;
    }
    }
}

void CLineTool::ApplyLine(const PixPoint&, const PixPoint&, uint16_t) {}

void CLineTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed)
        return;
    CStEditTool::OnButtonDown(flags, point);
    m_endPoint = m_downPoint;
}

void CLineTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    m_currentPoint = point;
    m_currentFlags = flags;
    // During a drag the modifiers of the press stay in force here, but the constraint below reads
    // the current flags, so Shift can be pressed or let go midway.
    UpdateForModifiers(m_pressed ? uint16_t(m_downFlags) : flags);
    ApplyCursor();
    if (m_pressed)
        m_endPoint = Constrained(m_downPoint, m_currentPoint, uint16_t(m_currentFlags));
}

void CLineTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    // PaintFeedback includes the segment only while m_pressed is set, so the flag is cleared after
    // this call and not before.
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
    m_upPoint = point;
    m_downFlags |= flags & kToolCtrl;
    m_currentFlags = flags;
    // The line runs to the constrained m_endPoint, not to the raw release point. Ctrl counts if it
    // was held at the press or at the release.
    ApplyLine(m_downPoint, m_endPoint, uint16_t(m_downFlags));
}

void CLineTool::Cancel()
{
    if (!m_pressed)
        return;
    // The rubber band is erased by drawing it once more; the capture is left
    // to the view's release.
    if (m_editView && m_editView->IsWindow() && IsFeedbackVisible()) {
        CDrawCanvas canvas;
        canvas.AttachWindowDC(m_editView->GetSafeHwnd());
        canvas.SelectPen(static_cast<HPEN>(GetStockObject(WHITE_PEN)));
        // XOR with a white pen inverts the pixels, so a second pass over the same segment restores
        // them.
        canvas.SetROP2(R2_XORPEN);
        DrawSegment(canvas);
        canvas.ReleaseWindowDC();
    }
    m_pressed = 0;
}

int CLineTool::OnKeyDown(UINT key, UINT repeat, uint16_t flags)
{
    int32_t delta = 0;
    if (key == kKeySmallerA || key == kKeySmallerB)
        delta = -1;
    else if (key == kKeyLargerA || key == kKeyLargerB)
        delta = 1;
    else
        return CStEditTool::OnKeyDown(key, repeat, flags);
    // The brush circle changes size between an erase and a redraw.
    const bool shown = m_editView && IsFeedbackVisible();
    if (shown)
        DrawFeedback(0, nullptr);
    CDrawBrush& brush = CurrentDrawBrush();
    brush.SetSize(NextBrushSize(brush.GetSize(), delta));
    if (shown)
        DrawFeedback(0, nullptr);
    NotifyBrushesPanel();
    return 1;
}
