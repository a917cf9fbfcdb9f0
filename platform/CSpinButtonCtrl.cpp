/*
 * Keeps an integer position, steps it with two arrow buttons and mirrors it into a buddy window.
 * SetPos() and Step() both end in WriteBuddy(), while GetPos() goes the other way and lets a
 * number in the buddy's text override the stored position. Both ends of the range may come in
 * either order, so they are sorted before clamping.
 */
#include "platform/CSpinButtonCtrl.h"

#include <algorithm>
#include <cstdlib>

#include <QBoxLayout>
#include <QToolButton>

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_updown32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CSpinButtonCtrl::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const bool horz = (DWORD(cs.style) & UDS_HORZ) != 0;
    auto* box = new QWidget(parent);
    QBoxLayout* layout = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setAutoRepeat(true);
        // Clicking an arrow must not take the keyboard focus away from the buddy being edited.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Horizontal: the left arrow steps down, the right one up.
    layout->addWidget(horz ? down : up);
    layout->addWidget(horz ? up : down);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    QObject::connect(up, &QToolButton::clicked, Context(), [this]() { Step(1); });
    QObject::connect(down, &QToolButton::clicked, Context(), [this]() { Step(-1); });
    return box;
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    m_lower = nLower;
    m_upper = nUpper;
    // Clamps the stored position into the new range: 50 becomes 10 for 0 to 10. A number typed in
    // the buddy is not read here and is overwritten.
    SetPos(m_pos);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    const int old = m_pos;
    // std::clamp needs its lower bound first, and the initial range of 100 to 0 would break that.
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    m_pos = std::clamp(nPos, lo, hi);
    WriteBuddy();
    return old;
}

int CSpinButtonCtrl::GetPos() const
{
    if (m_buddy && (GetStyle() & UDS_SETBUDDYINT)) {
        const std::string text = m_buddy->GetWindowText();
        char* end = nullptr;
        // Only the leading number counts: "7 mm" gives 7. Text without one falls back to the
        // stored position.
        const long v = std::strtol(text.c_str(), &end, 10);
        if (end != text.c_str())
            return int(std::clamp<long>(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper)));
    }
    return m_pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* old = m_buddy;
    // The buddy is not owned; unset it here before it is destroyed.
    m_buddy = pWndBuddy;
    QWidget* self = GetSafeHwnd();
    QWidget* buddy = pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr;
    if (self && buddy && (GetStyle() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) && buddy->parentWidget() == self->parentWidget()) {
        // The arrows sit at the buddy's edge and the buddy gives up the room.
        const QRect b = buddy->geometry();
        // The buddy keeps at least one pixel: a buddy 10 wide with arrows 20 wide gives the arrows
        // 9 and the buddy 1.
        const int w = std::min(self->width(), std::max(0, b.width() - 1));
        if (GetStyle() & UDS_ALIGNRIGHT) {
            buddy->setGeometry(b.x(), b.y(), b.width() - w, b.height());
            self->setGeometry(b.x() + b.width() - w, b.y(), w, b.height());
        } else {
            buddy->setGeometry(b.x() + w, b.y(), b.width() - w, b.height());
            self->setGeometry(b.x(), b.y(), w, b.height());
        }
    }
    WriteBuddy();
    return old;
}

void CSpinButtonCtrl::WriteBuddy()
{
    if (m_buddy && (GetStyle() & UDS_SETBUDDYINT))
        m_buddy->SetWindowText(std::to_string(m_pos));
}

void CSpinButtonCtrl::Step(int delta)
{
    // Stepping starts from what the user typed, not from the last stored value.
    m_pos = GetPos();
    // The range may run downwards: up then lowers the position.
    const int dir = m_upper >= m_lower ? 1 : -1;
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    int next = m_pos + delta * dir;
    if (next < lo || next > hi) {
        if (!(GetStyle() & UDS_WRAP))
            return;
        // Wraps to the opposite end: on 0 to 9, up from 9 gives 10 and so 0, and the parent sees a
        // delta of -9.
        next = next < lo ? hi : lo;
    }
    NMUPDOWN nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = m_pos;
    nm.iDelta = next - m_pos;
    CWnd* parent = GetParent();
    if (parent && parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm)) != 0)
        return;
    // The parent may have changed iPos or iDelta in its handler, so the result is taken from the
    // structure and clamped again.
    m_pos = std::clamp(nm.iPos + nm.iDelta, lo, hi);
    WriteBuddy();
    if (parent)
        parent->SendMessage((GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                            MAKEWPARAM(SB_THUMBPOSITION, uint32_t(m_pos)), LPARAM(GetSafeHwnd()));
}
