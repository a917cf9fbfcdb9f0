/*
 * Paints freehand strokes by collecting brush stamps in a coverage mask and applying the changed
 * part of it to a buffered target. A press opens the stroke with BeginStroke, moves add segments,
 * and the release commits the target while Cancel reverts it; both then drop it through EndStroke.
 * Pressing with Shift draws a single line and ignores movement until the release. The brush itself
 * is shared application state, so the size keys change it for the Brushes panel too.
 */
#include "editing/tools/CBrushTool.h"

#include <cmath>

#include "app/SAppOptions.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr UINT kKeySmallerA = 91, kKeySmallerB = 219;
constexpr UINT kKeyLargerA = 93, kKeyLargerB = 221;
constexpr double kPi = 3.14159265358979323846;

} // namespace

CBrushTool::CBrushTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags)
{
    SetToolId(kBrushToolId);
    SetToolCursor(kBrushToolCursor, true);
}

CBrushTool::~CBrushTool()
{
    delete m_target;
    delete m_mask;
}

bool CBrushTool::ShowsHoverFeedback() { return true; }

int32_t CBrushTool::StampOpacity()
{
    const SAppOptions* options = SAppOptions::Current();
    if (options && options->Transparency != 0)
        return CurrentDrawBrush().GetPressure();
    return 255;
}

void CBrushTool::BeginStroke()
{
    delete m_target;
    m_target = new CBufferedCanvasTarget(m_editView);
    const CPixMap* pixmap = m_target->GetPixMap();
    const PixRect bounds = pixmap ? pixmap->Bounds() : PixRect{0, 0, 0, 0};
    // A fresh coverage of the pixmap's bounds, all zero. (Clearing the
    // pixmap object would free its pixels and leave later strokes empty.)
    delete m_mask;
    // Cleared before the allocation, so that if new throws, the destructor does not delete the old
    // mask a second time.
    m_mask = nullptr;
    m_mask = new CAlphaChannel(bounds, 0, nullptr, false, false);
}

void CBrushTool::EndStroke()
{
    // Only the target goes; the mask stays until the next BeginStroke or the destructor.
    delete m_target;
    m_target = nullptr;
}

PixRect CBrushTool::StrokeMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool skipFirst)
{
    PixRect changed{0, 0, 0, 0};
    if (!m_target || !m_mask)
        return changed;
    const CPixMap* pixmap = m_target->GetPixMap();
    // A 1-bit pixmap cannot hold partial coverage, so the stroke is asked for hard edges; the same
    // is done when there is no pixmap.
    const uint8_t hardEdge = (!pixmap || pixmap->Depth() == 1) ? 1 : 0;
    CurrentDrawBrush().Stroke(changed, PixPoint{x0, y0}, PixPoint{x1, y1}, *m_mask, StampOpacity(), skipFirst,
                              m_stampCounter, hardEdge);
    return changed;
}

void CBrushTool::StampSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t, bool skipFirst)
{
    // Without a target or mask the rectangle comes back empty, so m_target is used below only when
    // it exists.
    const PixRect changed = StrokeMask(x0, y0, x1, y1, skipFirst);
    if (!changed.IsEmpty())
        m_target->ApplyCoverage(*m_mask, changed);
}

void CBrushTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed || !m_editView)
        return;
    CStEditTool::OnButtonDown(flags, point);
    BeginStroke();
    // Shift needs an earlier finished stroke, because the line starts at m_upPoint, which means
    // nothing before the first release.
    m_chainLine = (!m_noPreviousStroke && (flags & kToolShift) != 0) ? 1 : 0;
    m_stampCounter = 0;
    // The first stamp is skipped since the previous stroke ended on that point. A plain press
    // stamps its own point, so a click without movement still leaves a dot.
    if (m_chainLine)
        StampSegment(m_upPoint.x, m_upPoint.y, point.x, point.y, uint16_t(flags & ~kToolShift), true);
    else
        StampSegment(point.x, point.y, point.x, point.y, flags, false);
}

void CBrushTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    // Saved before the base handler runs, because the new segment starts where the pointer was
    // before this move.
    const PixPoint previous = m_currentPoint;
    CStEditTool::OnMouseMove(flags, point);
    if (m_pressed && !m_chainLine && (previous.x != point.x || previous.y != point.y))
        StampSegment(previous.x, previous.y, point.x, point.y, flags, true);
}

void CBrushTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    CStEditTool::OnButtonUp(flags, point);
    // Commit has to come before EndStroke, which deletes the target.
    if (m_target)
        m_target->Commit();
    EndStroke();
    m_noPreviousStroke = 0;
}

void CBrushTool::Cancel()
{
    if (m_pressed && m_target) {
        // Revert likewise needs the target still alive. m_noPreviousStroke is left as it was, so a
        // cancelled first stroke does not enable the Shift line.
        m_target->Revert();
        EndStroke();
    }
    if (m_editView)
        m_editView->EndCapture();
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
}

int CBrushTool::OnKeyDown(UINT key, UINT repeat, uint16_t flags)
{
    int32_t delta = 0;
    if (key == kKeySmallerA || key == kKeySmallerB)
        delta = -1;
    else if (key == kKeyLargerA || key == kKeyLargerB)
        delta = 1;
    else
        return CStEditTool::OnKeyDown(key, repeat, flags);
    // The outline depends on the brush size, so feedback is drawn once with the old size to take
    // it away and once with the new size to show it again.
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

void CBrushTool::PaintFeedback(CDrawCanvas& canvas)
{
    // A point of exactly (0, 0), in the image or the view, counts as no position yet, so no
    // outline is drawn there.
    if (!m_editView || (m_currentPoint.x == 0 && m_currentPoint.y == 0) ||
        (m_currentViewPoint.x == 0 && m_currentViewPoint.y == 0))
        return;
    const CDrawBrush& brush = CurrentDrawBrush();
    const int32_t s = brush.GetSize(), h = brush.GetHFactor();
    const int32_t x = m_currentPoint.x, y = m_currentPoint.y;
    // The height is size x hFactor / 100, with the odd pixel given to the lower edge: size 10 at
    // 50 percent gives 500, so the box runs from y - 2 to y + 3, which is 5 high. The product is
    // taken in 64 bits to avoid overflow.
    const int64_t sh = int64_t(s) * h;
    const PixPoint a{x - s / 2, int32_t(y - sh / 200)};
    const PixPoint b{x + s / 2 + s % 2, int32_t(y + sh / 200 + (sh / 100) % 2)};
    const PixPoint va = m_editView->OffsetByHalfZoom(m_editView->ImageToViewPoint(a));
    const PixPoint vb = m_editView->OffsetByHalfZoom(m_editView->ImageToViewPoint(b));
    const double cx = (double(va.x) + vb.x) / 2, cy = (double(va.y) + vb.y) / 2;
    const double ha = std::fabs(double(vb.x) - va.x) / 2, hb = std::fabs(double(vb.y) - va.y) / 2;
    const double theta = double(brush.GetRotation()) * kPi / 180.0;
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    // The ellipse is a polygon of 40 sides, 9 degrees apart. k % 40 makes the last point identical
    // to the first, so the outline closes without a rounding gap.
    for (int k = 0; k <= 40; ++k) {
        const double phi = -double(k % 40) * kPi / 20.0;
        const double px = cx + ha * std::sin(phi) * cosT - hb * std::cos(phi) * sinT;
        const double py = cy + hb * std::cos(phi) * cosT + ha * std::sin(phi) * sinT;
        const int ix = int(std::lround(px)), iy = int(std::lround(py));
        if (k == 0)
            canvas.MoveTo(ix, iy);
        else
            canvas.LineTo(ix, iy);
    }
}
