/*
 * Wraps one QScrollBar as a child window and forwards its position, range and visibility calls to
 * the CWnd methods of the same name. Each forwarded call passes SB_CTL, which picks the control
 * itself rather than a window's own horizontal or vertical bar. Create leads to
 * CreateWidgetForWindow, which builds the widget and hooks its input.
 */
#include "platform/CScrollBar.h"

#include <QScrollBar>

#include "platform/WndInput.h"

CScrollBar::CScrollBar() = default;
CScrollBar::~CScrollBar() = default;

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CScrollBar::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    // SBS_HORZ is 0 and can't be tested for, so a style without the SBS_VERT bit gives a
    // horizontal bar.
    auto* bar = new QScrollBar((DWORD(cs.style) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    WndInput::HookScrollBar(this, SB_CTL, bar);
    return bar;
}

// Null when there is no widget yet or it isn't a QScrollBar, so callers must check.
QScrollBar* CScrollBar::Bar() const { return qobject_cast<QScrollBar*>(GetSafeHwnd()); }

int CScrollBar::GetScrollPos() const { return CWnd::GetScrollPos(SB_CTL); }

int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return CWnd::SetScrollPos(SB_CTL, nPos, bRedraw); }

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const
{
    CWnd::GetScrollRange(SB_CTL, lpMinPos, lpMaxPos);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw)
{
    CWnd::SetScrollRange(SB_CTL, nMinPos, nMaxPos, bRedraw);
}

BOOL CScrollBar::SetScrollInfo(LPCSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    return CWnd::SetScrollInfo(SB_CTL, lpScrollInfo, bRedraw);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    return CWnd::GetScrollInfo(SB_CTL, lpScrollInfo, nMask);
}

int CScrollBar::GetScrollLimit() const { return CWnd::GetScrollLimit(SB_CTL); }

void CScrollBar::ShowScrollBar(BOOL bShow) { CWnd::ShowScrollBar(UINT(SB_CTL), bShow); }

BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return CWnd::EnableScrollBar(SB_CTL, nArrowFlags); }
