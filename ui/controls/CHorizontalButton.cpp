/*
 * Turns a mouse drag into an angle, with a line and a circle at each end following the pointer
 * across the screen. The drag handlers share m_start and m_end in screen coordinates, and
 * DrawRubberBand both draws and erases, so its calls must pair up with the points unchanged in
 * between.
 */
#include "ui/controls/CHorizontalButton.h"

#include <cmath>

#include "ui/canvas/CDrawResources.h"

BEGIN_MESSAGE_MAP(CHorizontalButton, CServiceButton)
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CHorizontalButton::CHorizontalButton()
{
    m_dragCursor = LoadServiceCursor(422);
    m_iconId = 421;
    m_disabledIconId = 420;
}

POINT CHorizontalButton::ToScreen(int x, int y) const
{
    POINT p{x, y};
    ClientToScreen(&p);
    return p;
}

void CHorizontalButton::DrawRubberBand()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH brush = DrawResources() ? DrawResources()->GetBrush(5) : nullptr;
    HGDIOBJ oldBrush = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    Ellipse(dc, m_start.x - 3, m_start.y - 3, m_start.x + 4, m_start.y + 4);
    // Until the pointer moves both ends coincide, and a second circle on the same spot would erase
    // the first.
    if (m_end.x != m_start.x || m_end.y != m_start.y) {
        Ellipse(dc, m_end.x - 3, m_end.y - 3, m_end.x + 4, m_end.y + 4);
        MoveToEx(dc, m_start.x, m_start.y, nullptr);
        LineTo(dc, m_end.x, m_end.y);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
    ReleaseDC(nullptr, dc);
}

void CHorizontalButton::OnDragBegin(UINT, int x, int y)
{
    m_start = m_end = ToScreen(x, y);
    DrawRubberBand();
}

void CHorizontalButton::OnDragMove(UINT, int x, int y)
{
    // The old line must go before m_end changes, or it could no longer be erased.
    DrawRubberBand();
    m_end = ToScreen(x, y);
    DrawRubberBand();
}

void CHorizontalButton::OnDragEnd(UINT, int, int)
{
    DrawRubberBand();
    // Measured to the last move's point: from (100, 100) to (100, 150) gives atan2(50, 0), 90
    // degrees.
    m_angle = std::atan2(double(m_end.y - m_start.y), double(m_end.x - m_start.x)) * 57.29577951308232;
    NotifyClicked();
}

void CHorizontalButton::OnCancelMode()
{
    // A cancel during the drag takes the rubber band off the screen too.
    if (m_dragging)
        DrawRubberBand();
    CServiceButton::OnCancelMode();
}
