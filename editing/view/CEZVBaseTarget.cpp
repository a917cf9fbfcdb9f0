/*
 * Prepares a view's pixmap for an image action and settles the view afterwards. BeginAction shifts
 * the floating layer, its mask and the outline, or else the whole image and the ruler origin, to
 * bring the work to (0, 0), and notes the image's bounds and content. CommitAction moves a
 * selection back, while an image stays shifted along with its origin and may get a larger canvas.
 * AbortAction moves the origin back itself and leaves the rest to the base class. The shift is
 * kept in m_shiftX and m_shiftY between these calls.
 */
#include "editing/view/CEZVBaseTarget.h"

#include <algorithm>
#include <cmath>

#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEditableZoomView.h"

namespace {

CPixMap* TargetPixMap(CEditableZoomView* view, bool useSelection)
{
    if (!view)
        return nullptr;
    return useSelection ? view->GetSelection().GetFloating() : view->GetImage();
}

CPixMap* TargetMask(CEditableZoomView* view, bool useSelection)
{
    return view && useSelection ? &view->GetSelection().GetMask() : nullptr;
}

const COutlineContour* TargetOutline(CEditableZoomView* view)
{
    return view && view->HasOutline() ? view->GetOutline() : nullptr;
}

RECT ToRECT(const PixRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

bool IsEmptyRECT(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

CEZVBaseTarget::CEZVBaseTarget(CEditableZoomView* view, bool useSelection)
    : CImageActionTarget(TargetPixMap(view, useSelection), TargetMask(view, useSelection), TargetOutline(view),
                         view ? view->GetOutlinePixelsPerEm() : 1, view ? view->IsYAxisUp() : 0,
                         view ? view->GetRulerOrigin().x : 0, view ? view->GetRulerOrigin().y : 0),
      m_view(view), m_useSelection(useSelection ? 1 : 0)
{
    // The pixmap comes from the base class, which got null if the view was null or had nothing to
    // work on.
    if (m_pixmap && m_view) {
        m_pixmap->fForeColor = m_view->GetCurrentColor();
        m_pixmap->fBackColor = kCanvasTargetBackground;
    }
}

int CEZVBaseTarget::CanApply(int) { return 1; }

void CEZVBaseTarget::BeginAction(int)
{
    if (!m_pixmap || !m_view)
        return;
    if (m_useSelection) {
        // The floating layer's bottom-left corner comes to (0, 0).
        const PixRect b = m_pixmap->Bounds();
        // A layer from (10, 20) to (30, 50) is shifted by (-10, -50) and then lies from (0, -30)
        // to (20, 0), so its rows have negative y.
        m_shiftX = -b.left;
        m_shiftY = -b.bottom;
        // The mask has to move with the layer, or it would cover other pixels during the action.
        if (m_mask)
            m_mask->Offset(m_shiftX, m_shiftY);
        if (m_hasOutline && m_outline) {
            // Converts the pixel shift to font units. The divisor is held at 1 or more, so a
            // pixels-per-em of zero cannot divide by zero.
            const double s = m_outline->GetUnitsPerEm() / std::max<int32_t>(1, m_pixelsPerEm);
            const int32_t dx = RoundUnits(s * (static_cast<double>(m_originX) + m_shiftX));
            int32_t dy = RoundUnits(s * (static_cast<double>(m_originY) + m_shiftY));
            if (m_yFlipped)
                dy = -dy;
            m_outline->Offset(dx, dy);
        }
    } else {
        const PixPoint origin = m_view->GetRulerOrigin();
        m_shiftX = -origin.x;
        m_shiftY = -origin.y;
        // Origin and image move by the same amount, so the origin stays on the same pixel of the
        // picture.
        m_view->OffsetOrigin(m_shiftX, m_shiftY);
        m_originShifted = 1;
    }
    m_pixmap->Offset(m_shiftX, m_shiftY);
    if (!m_useSelection) {
        // Taken after the shift, so CommitAction can compare these with the bounds the action
        // leaves, in the same coordinates.
        m_savedBounds = ToRECT(m_pixmap->Bounds());
        PixRect content;
        m_pixmap->GetContentBounds(content, 1);
        m_contentBounds = ToRECT(content);
    }
}

void CEZVBaseTarget::AbortAction(int kind)
{
    // The flag limits this to an origin that BeginAction really moved, and clearing it keeps a
    // second abort from moving it again.
    if (m_view && m_originShifted)
        m_view->OffsetOrigin(-m_shiftX, -m_shiftY);
    m_originShifted = 0;
    CImageActionTarget::AbortAction(kind);
    if (!m_view)
        return;
    if (m_useSelection)
        m_view->GetSelection().Refresh();
    m_view->InvalidateClient(1);
}

void CEZVBaseTarget::CommitAction(int kind)
{
    if (!m_view)
        return;
    if (m_outlineChanged && !m_useSelection && m_outline)
        m_view->SetOutline(m_outline, m_view->GetOutlinePixelsPerEm());
    if (!m_pixmap) {
        m_view->InvalidateClient(1);
        return;
    }
    if (m_useSelection) {
        m_pixmap->Offset(-m_shiftX, -m_shiftY);
        if (m_mask) {
            m_mask->Offset(-m_shiftX, -m_shiftY);
            // An action can leave empty borders in the mask. Trimming changes its bounds, and the
            // Refresh that follows fits the floating layer to them and rebuilds the frame.
            m_mask->TrimToContent(0);
        }
        m_view->GetSelection().Refresh();
    } else {
        const PixRect now = m_pixmap->Bounds();
        const RECT& sb = m_savedBounds;
        const RECT& cb = m_contentBounds;
        const bool boundsChanged =
            now.left != sb.left || now.top != sb.top || now.right != sb.right || now.bottom != sb.bottom;
        PixRect c;
        if (boundsChanged && !IsEmptyRECT(cb) && !m_keepBounds && m_pixmap->GetContentBounds(c, 1)) {
            // The new content keeps the margins the old content had; the
            // canvas never becomes smaller than before.
            const int32_t left = std::min<int32_t>(sb.left, c.left - (cb.left - sb.left));
            const int32_t top = std::min<int32_t>(sb.top, c.top - (cb.top - sb.top));
            const int32_t right = std::max<int32_t>(sb.right, c.right + (sb.right - cb.right));
            const int32_t bottom = std::max<int32_t>(sb.bottom, c.bottom + (sb.bottom - cb.bottom));
            m_pixmap->ResizeCanvas(left, top, right, bottom, 0, 1);
        }
        m_view->NormalizeImageBounds(0);
        if (kind != 0)
            m_view->RefreshOverlays();
    }
    m_view->InvalidateClient(1);
    m_view->SetImageDirty(1);
}

void CEZVBaseTarget::OnImageScaled(double, double)
{
    if (m_view && !m_useSelection)
        m_view->OnImageChanged();
}
