/*
 * Reads the colour under the pointer during a drag and hands it to a colour button. OnDragBegin
 * keeps the starting colour, OnDragMove samples and previews, and OnDragEnd commits the last
 * sample, while OnCancelMode commits the starting colour again. Preview moves call SetColor alone;
 * CommitColor also sends the click notice.
 */
#include "ui/controls/CColorPickerButton.h"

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
    // Samples at the start point too, so a drag that ends without a move still has a colour to
    // commit.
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
    // An unreadable pixel keeps the previous sample.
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
    // The base handler runs only after m_captured has been read, so the test reflects the state
    // before the cancel.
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
