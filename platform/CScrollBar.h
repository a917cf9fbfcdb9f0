#pragma once
// Plays the role of the scroll-bar control: a child window holding one
// QScrollBar whose user actions reach the parent as WM_HSCROLL/WM_VSCROLL
// (lParam: this control's handle).
#include "platform/CWnd.h"

class QScrollBar;

// Scroll-bar control styles.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

class CScrollBar : public CWnd
{
public:
    using CWnd::Create;
    CScrollBar();
    ~CScrollBar() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(LPCSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL bShow = TRUE);
    BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);

    QScrollBar* Bar() const;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
};
