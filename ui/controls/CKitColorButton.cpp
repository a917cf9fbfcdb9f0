/*
 * Shows a colour on a button and lets the user replace it from a drop-down palette or the colour
 * dialog. The button owns the popup; the popup takes the mouse and the keyboard, turns a point
 * into an entry and ends in Finish, which hands the choice back through OnPaletteClosed. From
 * there the colour is stored first and the parent notified after, so the parent already reads the
 * new one.
 */
#include "ui/controls/CKitColorButton.h"

#include "platform/ColorDialog.h"

namespace
{
// Eight hues over five rows, dark to light, greys in the last column.
constexpr std::array<COLORREF, kKitPaletteColumns * kKitPaletteRows> kPalette{
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),
    RGB(0, 51, 102),    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),
    RGB(128, 0, 0),     RGB(255, 102, 0),   RGB(128, 128, 0),   RGB(0, 128, 0),
    RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153), RGB(128, 128, 128),
    RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153),
    RGB(255, 0, 255),   RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),
    RGB(0, 255, 255),   RGB(0, 204, 255),   RGB(153, 51, 102),  RGB(192, 192, 192),
    RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153), RGB(204, 255, 204),
    RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

constexpr int kArrowWidth = 12;
} // namespace

const std::array<COLORREF, kKitPaletteColumns * kKitPaletteRows>& KitColorPalette() { return kPalette; }

// ---- CKitColorButton -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CKitColorButton, COwnerDrawButton)
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CKitColorButton::CKitColorButton() = default;

CKitColorButton::~CKitColorButton()
{
    // Destroys the window directly instead of through Finish, which would call OnPaletteClosed on
    // a button that is going away.
    if (m_popup && m_popup->IsWindow())
        m_popup->DestroyWindow();
}

void CKitColorButton::SetColor(COLORREF color)
{
    // The top byte is cleared so that the colour can equal a palette entry when the popup looks
    // for the one to frame.
    m_color = color & 0x00FFFFFFu;
    RepaintNow();
}

void CKitColorButton::EnableOtherButton(const char* label) { m_otherLabel = label ? label : ""; }

void CKitColorButton::DrawItem(SButtonDrawItem& item)
{
    CRect rect = item.rcItem;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // The button stays pressed for as long as m_popup is set, hence the repaints when the palette
    // opens and closes.
    DrawPushButtonFrame(item.pDC, rect, (item.itemState & ODS_SELECTED) != 0 || m_popup != nullptr, disabled);
    rect.DeflateRect(3, 3);
    // The drop-down arrow at the right when the button is wide enough.
    if (rect.Width() > 2 * kArrowWidth)
    {
        const int cx = rect.right - kArrowWidth / 2, cy = rect.top + rect.Height() / 2;
        const COLORREF ink = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        // Three rows of 7, 5 and 3 pixels, each starting one pixel further right, make a triangle
        // pointing down.
        for (int i = 0; i < 3; ++i)
            item.pDC->FillSolidRect(cx - 3 + i, cy - 1 + i, 7 - 2 * i, 1, ink);
        rect.right -= kArrowWidth;
    }
    if (rect.Width() > 0 && rect.Height() > 0)
    {
        item.pDC->FillSolidRect(&rect, disabled ? GetSysColor(COLOR_BTNFACE) : m_color);
        item.pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    }
}

bool CKitColorButton::OpenPalette()
{
    if (!IsWindow() || !IsWindowEnabled())
        return false;
    // Closing an open palette moves it to m_closedPopup, so the reset comes second and frees that
    // one as well.
    ClosePalette();
    m_closedPopup.reset();
    const CRect button = GetWindowRect();
    m_popup = std::make_unique<CKitColorPopup>(this);
    if (!m_popup->Open(CPoint(button.left, button.bottom)))
    {
        m_popup.reset();
        return false;
    }
    RepaintNow();
    return true;
}

void CKitColorButton::ClosePalette()
{
    if (m_popup)
        m_popup->Finish(-1);
}

void CKitColorButton::OnPaletteClosed(int choice)
{
    // The popup is still inside Finish here, so it is parked rather than deleted. Emptying m_popup
    // also lets the repaint show the button released, before a dialog can open.
    m_closedPopup = std::move(m_popup);
    RepaintNow();
    // Tested before the palette range because kOtherEntry, 1000, is also non-negative and
    // ChoosePaletteColor would reject it.
    if (choice == kOtherEntry)
        ChooseOtherColor();
    else if (choice >= 0)
        ChoosePaletteColor(choice);
}

void CKitColorButton::ChoosePaletteColor(int index)
{
    if (index < 0 || size_t(index) >= kPalette.size())
        return;
    SetColor(kPalette[size_t(index)]);
    NotifyClicked();
}

void CKitColorButton::ChooseOtherColor()
{
    COLORREF color = m_color;
    // The dialog handles messages while it runs, so the button's window is checked again
    // afterwards. A cancelled dialog changes nothing and sends no click.
    if (!RunColorDialog(GetSafeHwnd(), color) || !IsWindow())
        return;
    SetColor(color);
    NotifyClicked();
}

void CKitColorButton::OnLButtonUp(UINT, CPoint point)
{
    // A release outside the button does not open the palette, so a press can be taken back by
    // moving off.
    if (IsWindowEnabled() && GetClientRect().PtInRect(point))
        OpenPalette();
}

void CKitColorButton::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_SPACE || key == VK_RETURN || key == VK_DOWN)
        OpenPalette();
}

// ---- CKitColorPopup ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKitColorPopup, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CKitColorPopup::CKitColorPopup(CKitColorButton* owner) : m_owner(owner) {}

int CKitColorPopup::Width() const { return 2 * kMargin + kKitPaletteColumns * kCell; }

// Five rows give 2 * 4 + 5 * 18 = 98 pixels; the "Other..." entry adds a margin and its own 22,
// making 124.
int CKitColorPopup::Height() const
{
    const int other = m_owner && m_owner->HasOtherButton() ? kMargin + kOtherHeight : 0;
    return 2 * kMargin + kKitPaletteRows * kCell + other;
}

bool CKitColorPopup::Open(CPoint screen)
{
    // The frame adds two pixels to the client size.
    const CRect rect(screen.x, screen.y, screen.x + Width() + 2, screen.y + Height() + 2);
    if (!CreateEx(0, "", "", WS_POPUP | WS_BORDER, rect, m_owner, 0))
        return false;
    SetWindowPos(nullptr, screen.x, screen.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // With the capture, presses outside the popup reach OnLButtonDown and can close it; the focus
    // brings it Escape and Enter.
    SetCapture();
    SetFocus();
    return true;
}

// Entry 10 lies in column 2 of row 1, so its cell starts at x = 4 + 2 * 18 = 40 and y = 4 + 18 =
// 22. An index outside the palette gives an empty rectangle.
CRect CKitColorPopup::EntryRect(int entry) const
{
    if (entry == CKitColorButton::kOtherEntry)
    {
        const int top = kMargin + kKitPaletteRows * kCell + kMargin;
        return CRect(kMargin, top, Width() - kMargin, top + kOtherHeight);
    }
    if (entry < 0 || entry >= kKitPaletteColumns * kKitPaletteRows)
        return CRect();
    const int x = kMargin + (entry % kKitPaletteColumns) * kCell;
    const int y = kMargin + (entry / kKitPaletteColumns) * kCell;
    return CRect(x, y, x + kCell, y + kCell);
}

int CKitColorPopup::EntryAt(CPoint point) const
{
    if (m_owner && m_owner->HasOtherButton() && EntryRect(CKitColorButton::kOtherEntry).PtInRect(point))
        return CKitColorButton::kOtherEntry;
    // Checked before dividing, since integer division rounds toward zero: x = 2 would give (2 - 4)
    // / 18 = 0 and count as column 0.
    if (point.x < kMargin || point.y < kMargin)
        return -1;
    const int column = (point.x - kMargin) / kCell, row = (point.y - kMargin) / kCell;
    if (column >= kKitPaletteColumns || row >= kKitPaletteRows)
        return -1;
    return row * kKitPaletteColumns + column;
}

// The single way a choice leaves the popup. m_finished is set before anything else so that a
// message arriving during the teardown, such as a cancel, cannot report a second choice. The owner
// is told last, when the window is gone and the mouse is free for a dialog.
void CKitColorPopup::Finish(int choice)
{
    if (m_finished)
        return;
    m_finished = true;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    if (IsWindow())
        DestroyWindow();
    if (m_owner)
        m_owner->OnPaletteClosed(choice);
}

void CKitColorPopup::OnPaint()
{
    CPaintDC dc(this);
    const CRect client = GetClientRect();
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // CLR_INVALID has its top byte set, so without an owner it matches no swatch.
    const COLORREF current = m_owner ? m_owner->GetColor() : CLR_INVALID;
    const auto& palette = KitColorPalette();
    for (int i = 0; i < int(palette.size()); ++i)
    {
        CRect cell = EntryRect(i);
        // The frame goes round the full cell and the swatch is inset by 3 pixels, so the hot or
        // current mark stays visible around it.
        if (i == m_hot || palette[size_t(i)] == current)
            dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        cell.DeflateRect(3, 3);
        dc.FillSolidRect(&cell, palette[size_t(i)]);
        dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    }
    if (m_owner && m_owner->HasOtherButton())
    {
        CRect other = EntryRect(CKitColorButton::kOtherEntry);
        const bool hot = m_hot == CKitColorButton::kOtherEntry;
        dc.Draw3dRect(&other, GetSysColor(hot ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                      GetSysColor(hot ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(m_owner->GetOtherLabel(), &other, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CKitColorPopup::OnMouseMove(UINT, CPoint point)
{
    const int hot = EntryAt(point);
    if (hot == m_hot)
        return;
    m_hot = hot;
    // No background erase is needed, as OnPaint fills the whole client area; repainting only on a
    // change of entry limits flicker.
    Invalidate(FALSE);
}

void CKitColorPopup::OnLButtonDown(UINT, CPoint point)
{
    // A press outside closes the palette without a choice.
    if (!GetClientRect().PtInRect(point))
        Finish(-1);
}

void CKitColorPopup::OnLButtonUp(UINT, CPoint point)
{
    if (!GetClientRect().PtInRect(point))
        return;
    const int entry = EntryAt(point);
    // A release on the margin between entries gives -1 and leaves the palette open.
    if (entry >= 0)
        Finish(entry);
}

void CKitColorPopup::OnKeyDown(UINT key, UINT, UINT)
{
    // Enter takes the entry last under the pointer; with none it does nothing and the palette
    // stays open.
    if (key == VK_ESCAPE)
        Finish(-1);
    else if (key == VK_RETURN && m_hot >= 0)
        Finish(m_hot);
}

void CKitColorPopup::OnCancelMode() { Finish(-1); }
