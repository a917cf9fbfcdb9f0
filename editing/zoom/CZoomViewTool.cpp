/*
 * Base behaviour of the view tools: it keeps the last snapped point and key flags and draws
 * feedback in XOR mode. TrackTo filters out repeats through PointDiffers, then MoveTo stores the
 * point through SetPoint between two OnPointChange calls. The drawing itself is left to
 * PaintFeedback, which is empty here.
 */
#include "editing/zoom/CZoomViewTool.h"

#include "editing/zoom/CZoomView.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {
constexpr int kFeedbackPen = 8;
}

CViewTool::CViewTool(CZoomView* view, int32_t kindBits) : m_view(view), m_kindBits(kindBits)
{
    // Registration runs before any derived constructor, so a virtual call made on the tool at this
    // point would reach the versions in this class.
    if (m_view)
        m_view->AddViewTool(this);
}

CViewTool::~CViewTool()
{
    // After DetachView the pointer is null, and a tool that outlives its view does not touch it
    // here.
    if (m_view)
        m_view->RemoveViewTool(this);
}

void CViewTool::DrawFeedback(int, CDrawCanvas* canvas)
{
    if (!IsFeedbackVisible())
        return;
    HPEN pen = DrawResources() ? DrawResources()->GetPen(kFeedbackPen) : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (canvas) {
        // The canvas belongs to the caller, so its pen, brush and raster mode are put back
        // afterwards.
        HPEN oldPen = canvas->m_pen;
        HBRUSH oldBrush = canvas->m_brush;
        canvas->SelectPen(pen);
        canvas->SelectBrush(brush);
        int oldRop = canvas->SetROP2(R2_XORPEN);
        PaintFeedback(*canvas);
        canvas->SetROP2(oldRop);
        canvas->SelectBrush(oldBrush);
        canvas->SelectPen(oldPen);
        return;
    }
    if (!m_view || !m_view->IsWindow())
        return;
    CDrawCanvas own;
    own.AttachWindowDC(m_view->GetSafeHwnd());
    own.SelectPen(pen);
    own.SelectBrush(brush);
    // With XOR, painting the same shape a second time removes it.
    own.SetROP2(R2_XORPEN);
    PaintFeedback(own);
    own.ReleaseWindowDC();
}

void CViewTool::PaintUnderlay(CDrawCanvas&) {}

void CViewTool::MoveTo(const PixPoint& point, uint16_t flags)
{
    // The first call still sees the old point, the second one the new.
    OnPointChange();
    SetPoint(point, flags);
    OnPointChange();
}

void CViewTool::TrackTo(const PixPoint& point, uint16_t flags)
{
    if (PointDiffers(point, flags))
        MoveTo(point, flags);
}

void CViewTool::OnZoomChanged() {}

bool CViewTool::PointDiffers(const PixPoint& point, uint16_t flags)
{
    return SnapCoordinate(point.x) != m_lastX || SnapCoordinate(point.y) != m_lastY || flags != m_keyFlags;
}

bool CViewTool::HidesCursor() { return false; }

bool CViewTool::IsFeedbackVisible() { return !(m_lastX == kNoPointCoordinate && m_lastY == kNoPointCoordinate); }

void CViewTool::PaintFeedback(CDrawCanvas&) {}

void CViewTool::OnPointChange() {}

// An override should return kNoPointCoordinate unchanged, or a move to NO_POINT no longer hides
// the feedback.
int32_t CViewTool::SnapCoordinate(int32_t value) { return value; }

bool CViewTool::SetPoint(const PixPoint& point, uint16_t flags)
{
    const int32_t x = SnapCoordinate(point.x), y = SnapCoordinate(point.y);
    const bool changed = x != m_lastX || y != m_lastY || flags != m_keyFlags;
    m_lastX = x;
    m_lastY = y;
    m_keyFlags = flags;
    return changed;
}
