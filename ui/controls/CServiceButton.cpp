/*
 * Draws an icon button and runs its two-click drag tool as a small state machine. A press captures
 * the mouse, letting go over the button arms the tool with the capture kept, the next press starts
 * the drag and its release ends it. The flags m_captured, m_pressed, m_armed and m_dragging hold
 * the state, and Release clears them together. Painting goes through DrawItem, whose three steps
 * pass one shrinking rectangle along.
 */
#include "ui/controls/CServiceButton.h"

#include "ui/canvas/CDrawResources.h"
#include "ui/controls/ControlPictures.h"

namespace {

bool gThemedFrames = false;

// An icon in a cell of the 16 by 16 image list: a smaller picture centred,
// a larger one reduced.
QImage LoadIconImage(int32_t id)
{
    const QImage image = ProgramPicture(UINT(id));
    if (image.isNull() || (image.width() == 16 && image.height() == 16))
        return image;
    if (image.width() > 16 || image.height() > 16)
        return image.scaled(16, 16, Qt::KeepAspectRatio, Qt::FastTransformation);
    // A 10 by 12 picture lands at (3, 2); the pixels around it stay 0, which is fully transparent
    // in this format.
    QImage cell(16, 16, QImage::Format_ARGB32);
    cell.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            cell.setPixel((16 - image.width()) / 2 + x, (16 - image.height()) / 2 + y, image.pixel(x, y));
    return cell;
}

} // namespace

HCURSOR LoadServiceCursor(UINT nIDCursor)
{
    if (HCURSOR cursor = LoadProgramCursor(int32_t(nIDCursor)))
        return cursor;
    return LoadCursor(nullptr, IDC_CROSS);
}

BEGIN_MESSAGE_MAP(CServiceButton, COwnerDrawButton)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

void CServiceButton::EnableThemedFrames(bool enable)
{
    gThemedFrames = enable;
}

bool CServiceButton::ThemedFramesEnabled()
{
    return gThemedFrames;
}

void CServiceButton::OnDragMove(UINT, int, int) {}
void CServiceButton::OnDragBegin(UINT, int, int) {}
void CServiceButton::OnDragEnd(UINT, int, int) {}

BOOL CServiceButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // Button types are values within BS_TYPEMASK, not separate flags, so the old type is cleared
    // before BS_OWNERDRAW is put in. PreSubclassWindow does the same for a button whose window
    // already exists.
    cs.style = LONG((DWORD(cs.style) & ~BS_TYPEMASK) | BS_OWNERDRAW);
    return COwnerDrawButton::PreCreateWindow(cs);
}

void CServiceButton::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CServiceButton::DrawItem(SButtonDrawItem& item)
{
    CRect rect = item.rcItem;
    DrawBackground(item.pDC, rect);
    DrawFrame(item.pDC, rect, item.itemState);
    DrawContent(item.pDC, rect, item.itemState);
}

void CServiceButton::DrawBackground(CDC* pDC, CRect& rect)
{
    CWnd* parent = GetParent();
    if (!m_parentBackground || !parent) {
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
    // The parent paints its background as if the context were its own.
    CRect inParent = GetWindowRect();
    parent->ScreenToClient(&inParent);
    // For a button at (40, 10) in the parent, the parent's point (40, 10) now falls on the
    // button's corner. The old origin must come back, since frame and content are drawn in the
    // button's own coordinates.
    const CPoint old = pDC->SetWindowOrg(inParent.left, inParent.top);
    parent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), 0);
    pDC->SetWindowOrg(old);
}

void CServiceButton::DrawFrame(CDC* pDC, CRect& rect, UINT itemState)
{
    // The margin equals the two frame lines, so the content keeps its place without a frame.
    if (m_noFrame == 1) {
        rect.DeflateRect(2, 2);
        return;
    }
    // No themed visual manager here: the classic frames are drawn.
    if (m_pressed || (itemState & ODS_SELECTED)) {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
        rect.DeflateRect(1, 1);
        // Only the left and top edges move, so the centred picture shifts by half the offset: in a
        // 24-pixel-wide button with offset 2 it goes from x = 4 to x = 5.
        rect.left += m_contentOffsetX;
        rect.top += m_contentOffsetY;
    } else {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        rect.DeflateRect(1, 1);
    }
}

void CServiceButton::LoadImages()
{
    // Runs at every draw until it succeeds, so a missing picture is looked up again next time.
    // After success a changed m_iconId has no effect while m_imagesLoaded is set.
    if (m_imagesLoaded || m_iconId < 0)
        return;
    QImage normal = LoadIconImage(m_iconId);
    if (normal.isNull())
        return;
    QImage disabled = LoadIconImage(m_disabledIconId < 0 ? m_iconId : m_disabledIconId);
    m_images[0] = normal;
    m_images[1] = disabled.isNull() ? normal : disabled;
    m_imageWidth = 16;
    m_imageHeight = 16;
    m_imagesLoaded = 1;
}

void CServiceButton::DrawContent(CDC* pDC, CRect& rect, UINT itemState)
{
    LoadImages();
    if (!m_imagesLoaded)
        return;
    const int dx = (rect.Width() - m_imageWidth) / 2;
    const int dy = std::max(0, (rect.Height() - m_imageHeight) / 2);
    rect = CRect(rect.left + dx, rect.top + dy, rect.left + dx + m_imageWidth, rect.top + dy + m_imageHeight);
    DrawButtonPicture(pDC, m_images[(itemState & ODS_DISABLED) ? 1 : 0], rect.left, rect.top, false);
}

void CServiceButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_dragging)
        return;
    // The capture from the first press is still held, which is why this press may lie outside the
    // button. m_pressed also stays 1, keeping the button drawn down during the drag.
    if (m_armed) {
        m_armed = 0;
        m_dragging = 1;
        OnDragBegin(nFlags, point.x, point.y);
        return;
    }
    m_pressed = 1;
    SetFocus();
    SetCapture();
    m_captured = 1;
    RepaintNow();
    // The platform button's own press: the pushed look.
    SetPushedState(true);
}

void CServiceButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_captured)
        return;
    if (m_dragging) {
        OnDragMove(nFlags, point.x, point.y);
        return;
    }
    if (m_armed)
        return;
    const int32_t inside = GetClientRect().PtInRect(point) ? 1 : 0;
    // Repaints only when the pointer crosses the button's edge, not at each motion.
    if (inside != m_pressed) {
        m_pressed = inside;
        RepaintNow();
        SetPushedState(inside != 0);
    }
}

void CServiceButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_captured)
        return;
    // The release point is the last motion: the drag ends there, and a
    // press counts only when let go over the button.
    OnMouseMove(nFlags | MK_LBUTTON, point);
    if (m_dragging) {
        // The hook runs before Release, so the capture and m_dragging are still set inside it.
        OnDragEnd(nFlags, point.x, point.y);
        Release();
        return;
    }
    if (m_armed)
        return;
    if (m_pressed) {
        // Keeps the capture: the next press anywhere begins the drag.
        m_armed = 1;
        SetCursor(m_dragCursor);
        return;
    }
    Release();
}

BOOL CServiceButton::OnSetCursor(CWnd*, UINT nHitTest, UINT message)
{
    if (m_armed || m_dragging) {
        SetCursor(m_dragCursor);
        return TRUE;
    }
    return BOOL(DefWindowProc(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                              MAKELPARAM(uint16_t(nHitTest), uint16_t(message))));
}

void CServiceButton::OnCancelMode()
{
    DefWindowProc(WM_CANCELMODE, 0, 0);
    // A cancelled drag ends here without a call to OnDragEnd.
    Release();
}

void CServiceButton::Release()
{
    if (!m_captured)
        return;
    // Cleared before the capture is given up, so a nested call returns at once. The capture is
    // released only if this button still holds it, to leave another window's alone.
    m_captured = 0;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    m_pressed = m_armed = m_dragging = 0;
    m_pushedState = false;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    RepaintNow();
}
