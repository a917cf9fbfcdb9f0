/*
 * Shows progress through a QProgressBar that serves as the window of the control. The bar holds
 * the range and position, the object only the step, so without a bar positions read as 0 and
 * setting them does nothing.
 */
#include "platform/CProgressCtrl.h"

#include <algorithm>

#include <QProgressBar>

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_progress32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreateWidgetForWindow(const CREATESTRUCT&, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QProgressBar* CProgressCtrl::Bar() const { return qobject_cast<QProgressBar*>(GetSafeHwnd()); }

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    if (QProgressBar* bar = Bar())
        bar->setRange(nLower, std::max(nLower, nUpper));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    QProgressBar* bar = Bar();
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* bar = Bar();
    if (!bar)
        return 0;
    const int old = GetPos();
    // QProgressBar ignores a value outside its range, so the clamp is what moves the bar to the
    // nearer end.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* bar = Bar();
    // A reset QProgressBar holds minimum - 1, which is raised here to the minimum.
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

int CProgressCtrl::OffsetPos(int nPos) { return SetPos(GetPos() + nPos); }

int CProgressCtrl::SetStep(int nStep)
{
    const int old = m_step;
    m_step = nStep;
    return old;
}

int CProgressCtrl::StepIt()
{
    QProgressBar* bar = Bar();
    if (!bar)
        return 0;
    const int old = GetPos();
    int next = old + m_step;
    // Past the end the position starts again from the beginning.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    // From 95 in 0 to 100, a step of 10 gives 105 and wraps to 5; the clamp catches negative steps
    // and steps longer than the range.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return old;
}
