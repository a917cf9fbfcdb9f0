#include "ui/controls/CColorPickerButton.h"

// ---- CKitColorButton -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CKitColorButton, COwnerDrawButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CKitColorButton::SetColor(COLORREF color)
{
    m_color = color;
    RepaintNow();
}

void CKitColorButton::DrawItem(SButtonDrawItem& item)
{
    CRect rect = item.rcItem;
    DrawPushButtonFrame(item.pDC, rect, (item.itemState & ODS_SELECTED) != 0,
                        (item.itemState & ODS_DISABLED) != 0);
    rect.DeflateRect(3, 3);
    if (rect.Width() > 0 && rect.Height() > 0)
        item.pDC->FillSolidRect(&rect, m_color);
}

void CKitColorButton::OnLButtonUp(UINT, CPoint point)
{
    if (IsWindowEnabled() && GetClientRect().PtInRect(point))
        NotifyClicked();
}

// ---- CColorPickerButton ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorPickerButton, CServiceButton)
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CColorPickerButton::CColorPickerButton()
{
    m_dragCursor = LoadServiceCursor(161);
    m_iconId = 416;
    m_disabledIconId = 415;
}

void CColorPickerButton::SetColorSource(CKitColorButton* colorButton)
{
    m_colorButton = colorButton;
    if (m_colorButton)
        m_startColor = m_colorButton->GetColor();
}

void CColorPickerButton::OnDragBegin(UINT nFlags, int x, int y)
{
    if (m_colorButton)
        m_startColor = m_colorButton->GetColor();
    OnDragMove(nFlags, x, y);
}

void CColorPickerButton::OnDragMove(UINT, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(&p);
    // The program's own windows are read from their surfaces; elsewhere the
    // screen's context answers.
    HWND under = WindowFromPoint(p);
    POINT at = p;
    if (under)
        ::ScreenToClient(under, &at);
    HDC dc = GetDC(under);
    if (!dc)
        return;
    const COLORREF color = GetPixel(dc, at.x, at.y);
    ReleaseDC(under, dc);
    if (color == CLR_INVALID)
        return;
    m_pickedColor = color;
    if (m_colorButton)
        m_colorButton->SetColor(color);
}

void CColorPickerButton::OnDragEnd(UINT, int, int)
{
    CommitColor(m_pickedColor);
}

void CColorPickerButton::OnCancelMode()
{
    // Only a pick in progress is undone: an idle picker leaves the colour
    // button as it is.
    const bool picking = m_captured != 0;
    CServiceButton::OnCancelMode();
    if (picking)
        CommitColor(m_startColor);
}

void CColorPickerButton::CommitColor(COLORREF color)
{
    if (!m_colorButton || !m_colorButton->IsWindow())
        return;
    m_colorButton->SetColor(color);
    m_colorButton->NotifyClicked();
}
