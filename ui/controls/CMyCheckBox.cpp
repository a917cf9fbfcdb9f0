/*
 * Paints a check box and handles its clicks on top of an owner-drawn button. Subclassing first
 * notes from the button type whether clicks toggle the box and then switches the type to owner
 * drawn. From then on m_checked holds the state: the check messages and clicks read or change it,
 * and DrawItem turns it into a cell of a picture strip shared by all boxes.
 */
#include "ui/controls/CMyCheckBox.h"

namespace {

constexpr int kCell = 13;

// Column times 13 and row times 13 give the corner of a cell, which DrawItem relies on: the
// checked, disabled box starts at (13, 13). The tick covers 3 to 9 in both directions, so it stays
// clear of the frame at 0 and 12.
QImage MakeStrip()
{
    QImage strip(2 * kCell, 2 * kCell, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row) {
        const bool disabled = row == 1;
        const QRgb frame = disabled ? qRgb(0x80, 0x80, 0x80) : qRgb(0x40, 0x40, 0x40);
        const QRgb face = disabled ? qRgb(0xD4, 0xD0, 0xC8) : qRgb(0xFF, 0xFF, 0xFF);
        const QRgb mark = disabled ? qRgb(0x80, 0x80, 0x80) : qRgb(0, 0, 0);
        for (int col = 0; col < 2; ++col) {
            const int x0 = col * kCell, y0 = row * kCell;
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    const bool edge = x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
                    strip.setPixel(x0 + x, y0 + y, edge ? frame : face);
                }
            if (col == 1) {
                // The tick: down from (3, 5) to (5, 7), then up to (9, 3), 3 pixels thick.
                for (int i = 0; i < 7; ++i) {
                    const int x = 3 + i;
                    const int y = i <= 2 ? 5 + i : 7 - (i - 2);
                    for (int t = 0; t < 3; ++t)
                        strip.setPixel(x0 + x, y0 + y + t, mark);
                }
            }
        }
    }
    return strip;
}

} // namespace

HBITMAP CMyCheckBox::CheckStrip()
{
    // Made on the first call and kept until the program ends. All boxes draw from this one bitmap,
    // so no caller may delete it.
    static HBITMAP strip = CreateBitmapFromImage(MakeStrip());
    return strip;
}

BEGIN_MESSAGE_MAP(CMyCheckBox, COwnerDrawButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(COwnerDrawButton::BM_GETCHECK, OnGetCheck)
ON_MESSAGE(COwnerDrawButton::BM_SETCHECK, OnSetCheck)
END_MESSAGE_MAP()

void CMyCheckBox::PreSubclassWindow()
{
    // The type must be read before the next line replaces it. Only BS_AUTOCHECKBOX toggles by
    // itself; with another type a click just notifies, and the owner sets the check.
    m_autoToggle = (GetStyle() & BS_TYPEMASK) == BS_AUTOCHECKBOX ? 1 : 0;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

LRESULT CMyCheckBox::OnGetCheck(WPARAM, LPARAM)
{
    return m_checked;
}

LRESULT CMyCheckBox::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Stored as given, so a 2 is answered as 2 by OnGetCheck although it is drawn like 1.
    m_checked = int32_t(wParam);
    RepaintNow();
    return 0;
}

void CMyCheckBox::OnLButtonDown(UINT, CPoint)
{
    m_pressed = 1;
    SetFocus();
    // With the capture the release arrives here even when the mouse has left the box, so m_pressed
    // gets cleared.
    SetCapture();
}

void CMyCheckBox::OnLButtonUp(UINT, CPoint point)
{
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    // A click counts only if it was pressed on this box and released inside it. The state flips
    // before the notice, so a handler that asks for the check gets the new one.
    if (m_pressed && GetClientRect().PtInRect(point)) {
        if (m_autoToggle)
            m_checked = m_checked ? 0 : 1;
        NotifyClicked();
    }
    m_pressed = 0;
    RepaintNow();
}

void CMyCheckBox::DrawItem(SButtonDrawItem& item)
{
    CDC* dc = item.pDC;
    const CRect& rect = item.rcItem;
    // The dialog's face behind the box and the text.
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    HDC strip = CreateCompatibleDC(dc->GetSafeHdc());
    HGDIOBJ old = SelectObject(strip, CheckStrip());
    // Column: checked (only 0 and 1 have cells); row: disabled.
    const int col = m_checked ? 1 : 0;
    const int row = (item.itemState & ODS_DISABLED) ? 1 : 0;
    BitBlt(dc->GetSafeHdc(), rect.left, rect.top, kCell, kCell, strip, col * kCell, row * kCell, SRCCOPY);
    // The shared strip has to leave the temporary device context before that is deleted.
    SelectObject(strip, old);
    DeleteDC(strip);

    CWnd* parent = GetParent();
    // The text uses the parent's font; without one, the font already in the device context stays.
    HFONT font = parent ? reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc->GetSafeHdc(), font) : nullptr;
    const int oldMode = SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc->GetSafeHdc(), GetSysColor((item.itemState & ODS_DISABLED)
                                                                         ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    const std::string text = GetWindowText();
    // The text starts 16 pixels in: 13 for the box and 3 for the gap.
    RECT textRect{rect.left + 16, rect.top, rect.right, rect.bottom};
    DrawTextA(dc->GetSafeHdc(), text.c_str(), int(text.size()), &textRect, DT_LEFT | DT_TOP);
    SetTextColor(dc->GetSafeHdc(), oldColor);
    SetBkMode(dc->GetSafeHdc(), oldMode);
    if (oldFont)
        SelectObject(dc->GetSafeHdc(), oldFont);
}
