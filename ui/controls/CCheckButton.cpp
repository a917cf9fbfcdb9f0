/*
 * Paints buttons in code and turns mouse input into click commands for the parent.
 * COwnerDrawButton::OnPaint packs the device context, client rectangle and state into an
 * SButtonDrawItem and hands it to the virtual DrawItem. CCheckButton adds the mouse path:
 * m_pressed lasts from button down to button up, m_hot tells whether the pointer is over the
 * button meanwhile, and DrawItem derives the look from these two and m_checked. State changes call
 * RepaintNow, so the new look shows before the handler goes on.
 */
#include "ui/controls/CCheckButton.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <string>

#include "platform/CDialog.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/ControlPictures.h"

// ---- COwnerDrawButton ------------------------------------------------------------

BEGIN_MESSAGE_MAP(COwnerDrawButton, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
END_MESSAGE_MAP()

BOOL COwnerDrawButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Comes after creation because overrides work on the window's style, as CCheckButton's does.
    PreSubclassWindow();
    return TRUE;
}

void COwnerDrawButton::DrawItem(SButtonDrawItem&) {}

// For a parent that is not a CDialog, a new button is built from the item's place, text,
// visibility and enabled state. The item is hidden last, once Create has succeeded, so a failure
// leaves it usable. Answers FALSE when this button already has a window.
BOOL COwnerDrawButton::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent || IsWindow())
        return FALSE;
    // A dialog's control is replaced by the dialog layer.
    if (dynamic_cast<CDialog*>(pParent))
        return CWnd::SubclassDlgItem(nID, pParent);
    QWidget* item = nullptr;
    if (CWnd* w = pParent->GetDlgItem(int(nID)))
        item = w->GetSafeHwnd();
    QWidget* client = pParent->GetClientWidget();
    if (!item || !client)
        return FALSE;
    // Goes through global coordinates because the item need not be a direct child of the client
    // widget.
    const QPoint at = client->mapFromGlobal(item->mapToGlobal(QPoint(0, 0)));
    const CRect rect(at.x(), at.y(), at.x() + item->width(), at.y() + item->height());
    std::string text;
    DWORD type = BS_PUSHBUTTON;
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        text = button->text().toStdString();
        if (qobject_cast<QCheckBox*>(item))
            type = BS_AUTOCHECKBOX;
    }
    DWORD style = WS_CHILD | type;
    if (!item->isHidden())
        style |= WS_VISIBLE;
    if (!item->isEnabled())
        style |= WS_DISABLED;
    if (!Create(text.c_str(), style, rect, pParent, nID))
        return FALSE;
    item->hide();
    return TRUE;
}

// Affects only the ODS_SELECTED bit in itemState; CCheckButton::DrawItem goes by its own fields
// instead.
void COwnerDrawButton::SetPushedState(bool pushed)
{
    if (m_pushedState == pushed)
        return;
    m_pushedState = pushed;
    RepaintNow();
}

void COwnerDrawButton::NotifyClicked()
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void COwnerDrawButton::RepaintNow()
{
    if (!IsWindow())
        return;
    Invalidate(FALSE);
    UpdateWindow();
}

UINT COwnerDrawButton::ItemState() const
{
    UINT state = 0;
    if (m_pushedState)
        state |= ODS_SELECTED;
    if (!IsWindowEnabled())
        state |= ODS_DISABLED;
    if (CWnd::GetFocus() == this)
        state |= ODS_FOCUS;
    return state;
}

void COwnerDrawButton::OnPaint()
{
    CPaintDC dc(this);
    SButtonDrawItem item;
    item.pDC = &dc;
    item.rcItem = GetClientRect();
    item.itemState = ItemState();
    DrawItem(item);
}

// Enabled or disabled, the button draws itself again in that look.
void COwnerDrawButton::OnEnable(BOOL)
{
    RepaintNow();
}

BOOL COwnerDrawButton::OnEraseBkgnd(CDC*)
{
    // DrawItem paints every pixel.
    return TRUE;
}

// Fills the face first, then draws two nested one-pixel frames over it. Raised has the light
// colours at the top and left, pushed has the dark ones there. The rectangle is a copy, so
// shrinking it does not reach the caller.
void DrawPushButtonFrame(CDC* pDC, CRect rect, bool pushed, bool disabled)
{
    (void)disabled;
    pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    if (pushed) {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}

// ---- CCheckButton ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCheckButton, COwnerDrawButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(COwnerDrawButton::BM_GETCHECK, OnGetCheck)
ON_MESSAGE(COwnerDrawButton::BM_SETCHECK, OnSetCheck)
END_MESSAGE_MAP()

void CCheckButton::SetCheck(int check)
{
    m_checked = check;
    RepaintNow();
}

LRESULT CCheckButton::OnGetCheck(WPARAM, LPARAM)
{
    return m_checked;
}

LRESULT CCheckButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    SetCheck(int(wParam));
    return 0;
}

BOOL CCheckButton::SetBitmap(UINT nIDResource)
{
    const QImage picture = ProgramPicture(nIDResource);
    // A picture that cannot be loaded leaves the present one in place.
    if (picture.isNull())
        return FALSE;
    SetBitmapImage(picture);
    return TRUE;
}

void CCheckButton::SetBitmapImage(const QImage& image)
{
    // One image only: a new picture replaces the old one.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Makes light grey fully transparent whatever its alpha: 0xFFC0C0C0 masked to 24 bits is
    // 0xC0C0C0, so the pixel becomes 0 and DrawButtonPicture skips it.
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == 0xC0C0C0u)
                row[x] = 0;
    }
    m_image = argb;
    RepaintNow();
}

void CCheckButton::PreSubclassWindow()
{
    // Must be read before the next line, which overwrites the type bits with BS_OWNERDRAW and so
    // loses the check box type.
    m_autoToggle = (GetStyle() & BS_TYPEMASK) == BS_AUTOCHECKBOX ? 1 : 0;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CCheckButton::OnLButtonDown(UINT, CPoint)
{
    if (!IsWindowEnabled())
        return;
    m_pressed = 1;
    m_hot = 1;
    RepaintNow();
    SetFocus();
    // With the capture held, moves and the release arrive even when the pointer has left the
    // button.
    SetCapture();
}

// The second press of a quick pair arrives as a double click; treating it as a press keeps that
// click from being lost.
void CCheckButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    OnLButtonDown(nFlags, point);
}

void CCheckButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pressed) {
        const int32_t inside = GetClientRect().PtInRect(point) ? 1 : 0;
        if (inside != m_hot) {
            m_hot = inside;
            RepaintNow();
        }
    }
    // The casts keep each coordinate in its own 16 bits: x = -1 becomes 0xFFFF and does not spill
    // into y's half.
    DefWindowProc(WM_MOUSEMOVE, nFlags, MAKELPARAM(uint16_t(point.x), uint16_t(point.y)));
}

void CCheckButton::OnLButtonUp(UINT, CPoint point)
{
    // A press counts only when let go over the button.
    if (m_pressed)
        m_hot = GetClientRect().PtInRect(point) ? 1 : 0;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    if (m_pressed && m_hot) {
        // Toggled before NotifyClicked so that the parent's handler reads the new state from
        // GetCheck. Without m_autoToggle, a click leaves m_checked alone.
        if (m_autoToggle)
            m_checked = m_checked ? 0 : 1;
        NotifyClicked();
    }
    m_pressed = 0;
    m_hot = 0;
    RepaintNow();
}

void CCheckButton::DrawItem(SButtonDrawItem& item)
{
    CDC* dc = item.pDC;
    CRect rect = item.rcItem;
    const bool enabled = IsWindowEnabled();
    const bool pressedHot = m_pressed && m_hot;
    // While the mouse is down the pointer decides, not the check: a checked button shows raised
    // when the pointer is dragged off it.
    const bool shownPushed = enabled && (m_pressed ? m_hot != 0 : m_checked != 0);
    if (m_flat) {
        // Toolbar look: the window colour marks a checked button at rest.
        const bool checkedLook = enabled && m_checked && !m_pressed;
        dc->FillSolidRect(&rect, GetSysColor(checkedLook ? COLOR_WINDOW : COLOR_BTNFACE));
    } else {
        DrawPushButtonFrame(dc, rect, shownPushed, !enabled);
    }
    // A button with a text shows its picture at the left and the text beside it.
    const std::string text = GetWindowText();
    const int shift = pressedHot ? 1 : 0;
    int textLeft = rect.left + 4;
    if (!text.empty()) {
        CRect textRect(textLeft + shift, rect.top + shift, rect.right - 2 + shift, rect.bottom + shift);
        // The text starts 3 pixels after the picture: with rect.left 0 and a 16-pixel picture, at
        // 4 + 16 + 3 = 23.
        if (!m_image.isNull())
            textRect.left += m_image.width() + 3;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        dc->DrawText(text, &textRect,
                     (m_image.isNull() ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
    }
    if (m_image.isNull())
        return;
    const int x0 = (text.empty() ? rect.left + (rect.Width() - m_image.width()) / 2 : textLeft) + shift;
    const int y0 = rect.top + (rect.Height() - m_image.height()) / 2 + shift;
    DrawButtonPicture(dc, m_image, x0, y0, !enabled);
}

// Pixels are drawn or skipped whole, split at alpha 0x80, with no blending. Fading averages each
// channel with 0xC0: black 0 becomes 96, white 255 becomes 223.
void DrawButtonPicture(CDC* pDC, const QImage& picture, int x0, int y0, bool faded)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) < 0x80)
                continue;
            int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (faded) {
                // Disabled: half way to light grey.
                r = (r + 0xC0) / 2;
                g = (g + 0xC0) / 2;
                b = (b + 0xC0) / 2;
            }
            pDC->SetPixel(x0 + x, y0 + y, RGB(r, g, b));
        }
    }
}
