/*
 * Keeps only the step size itself and leaves the range and position to the Qt progress bar behind
 * the window.
 */
#pragma once
// Plays the role of the progress bar control.
#include "platform/CWnd.h"

class QProgressBar;

class CProgressCtrl : public CWnd
{
public:
    using CWnd::Create;
    CProgressCtrl() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Each answers the previous position.
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();

    // Null while the control has no window or its window is not a QProgressBar, so callers test
    // it.
    QProgressBar* Bar() const;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;

private:
    int m_step = 10;
};
