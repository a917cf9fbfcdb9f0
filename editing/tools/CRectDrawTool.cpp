/*
 * Works out the pixel rectangle for a drag, previews it in view coordinates and draws the final
 * shape through a buffered target. MakeRect turns the press point and the pointer into a half-open
 * rectangle, DrawBox shows it, and ApplyRect commits it as a frame or a filled box.
 */
#include "editing/tools/CRectDrawTool.h"

#include <algorithm>
#include <cstdlib>

#include "editing/tools/CToolOptions.h"
#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEditableZoomView.h"
#include "ui/canvas/CDrawCanvas.h"

CRectDrawTool::CRectDrawTool(CEditableZoomView* editView, int32_t flags) : CBoxTool(editView, flags)
{
    SetToolId(kRectToolId);
    SetToolCursor(kRectToolCursor, true);
}

void CRectDrawTool::DrawBoxAs(CDrawCanvas& canvas, const PixRect& rect, bool ellipse)
{
    if (rect.IsEmpty() || !m_editView)
        return;
    const CRect r = m_editView->ImageToViewRect(rect);
    if (ellipse)
        canvas.Ellipse(r);
    else
        canvas.Rectangle(r);
    // Smaller boxes get no cross. At the least width, say 10 to 19, cx is 14 and the arms reach
    // from 11 to 17, inside the frame.
    if (r.Width() >= 9 && r.Height() >= 9) {
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        canvas.MoveTo(cx - 2, cy - 2);
        canvas.LineTo(cx + 3, cy + 3);
        canvas.MoveTo(cx + 2, cy - 2);
        canvas.LineTo(cx - 3, cy + 3);
    }
}

void CRectDrawTool::DrawBox(CDrawCanvas& canvas, PixRect rect) { DrawBoxAs(canvas, rect, false); }

void CRectDrawTool::MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags)
{
    // 64-bit arithmetic: far-apart points must not wrap.
    const int64_t adx = std::llabs(int64_t(x1) - x0), ady = std::llabs(int64_t(y1) - y0);
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (flags & kToolAlt) {
        int64_t dx = adx, dy = ady;
        if (flags & kToolShift)
            dx = dy = std::max(adx, ady);
        // The press point is the middle pixel, so both sides are odd: (10,10) to (13,12) gives 7,8
        // to 14,13, or 7,7 to 14,14 with Shift.
        out = PixRect{clamp(x0 - dx), clamp(y0 - dy), clamp(x0 + dx + 1), clamp(y0 + dy + 1)};
        return;
    }
    int64_t fx = x1, fy = y1;
    if (flags & kToolShift) {
        const int64_t m = std::max(adx, ady);
        // A coordinate that has not moved counts as moving left or up: (10,10) to (10,14) has m =
        // 4 and gives 6,10 to 11,15.
        fx = x1 > x0 ? int64_t(x0) + m : int64_t(x0) - m;
        fy = y1 > y0 ? int64_t(y0) + m : int64_t(y0) - m;
    }
    out = PixRect{clamp(std::min<int64_t>(x0, fx)), clamp(std::min<int64_t>(y0, fy)),
                  clamp(std::max<int64_t>(x0, fx) + 1), clamp(std::max<int64_t>(y0, fy) + 1)};
}

PixRect CRectDrawTool::Normalised(const PixRect& rect)
{
    return PixRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                   std::max(rect.top, rect.bottom)};
}

int CRectDrawTool::OutlineOnly(uint16_t flags)
{
    const bool fill = GetToolFillInterior() != 0;
    const bool ctrl = (flags & kToolCtrl) != 0;
    // True when the option and Ctrl are both off or both on; exactly one of them gives a filled
    // box.
    return (fill != !ctrl) ? 1 : 0;
}

void CRectDrawTool::ApplyRect(const PixRect& rect, uint16_t flags)
{
    if (!m_editView)
        return;
    CBufferedCanvasTarget target(m_editView);
    target.FillRect(Normalised(rect), OutlineOnly(flags));
    target.Commit();
}
