#pragma once
// Plays the role of the up-down control: two arrow buttons that step a
// position within a range (wrapping with UDS_WRAP), tell the parent with
// WM_NOTIFY UDN_DELTAPOS (a non-zero answer refuses the step) and then
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION, and write the
// position into the buddy window with UDS_SETBUDDYINT.
#include "platform/ControlNotify.h"
#include "platform/CWnd.h"

// Up-down styles.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

class CSpinButtonCtrl : public CWnd
{
public:
    using CWnd::Create;
    CSpinButtonCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const { GetRange(lower, upper); }
    // Answers the previous position.
    int SetPos(int nPos);
    int SetPos32(int nPos) { return SetPos(nPos); }
    // The position; with a buddy, the number in the buddy's text.
    int GetPos() const;
    int GetPos32() const { return GetPos(); }
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const { return m_buddy; }
    // Steps as the user's arrow does (+1 up, -1 down).
    void Step(int delta);

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;

private:
    void WriteBuddy();
    int m_lower = 100; // the control's initial range runs downwards
    int m_upper = 0;
    int m_pos = 0;
    CWnd* m_buddy = nullptr;
};
