/*
 * Builds the Qt widget that matches the button style and translates between BM_ messages and that
 * widget. The public getters and setters mostly just send a message; DefWindowProc holds the Qt
 * side of it. In the other direction, Qt's clicked signal and an event filter for double clicks
 * end in Notify, which sends WM_COMMAND to the parent. The check state lives in the widget alone,
 * while the bitmap handle is kept here beside the icon made from it.
 */
#include "platform/CButton.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "platform/CDialog.h"

namespace {
// Checks or unchecks a button, also the checked one of an exclusive group.
void SetButtonChecked(QAbstractButton* button, bool checked)
{
    if (!button || button->isChecked() == checked)
        return;
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so both kinds of exclusivity
    // are lifted for the call and put back afterwards. setChecked emits no clicked signal, so no
    // BN_CLICKED follows from here.
    if (!checked) {
        if (exclusive)
            group->setExclusive(false);
        button->setAutoExclusive(false);
    }
    button->setChecked(checked);
    if (exclusive)
        group->setExclusive(true);
    button->setAutoExclusive(autoExclusive);
}

// A double click on the button tells the parent.
class DoubleClickWatcher : public QObject
{
public:
    // The watcher is a child of the button and is deleted with it. mAlive turns null when the
    // owner's context object is destroyed, and from then on mOwner is not touched.
    DoubleClickWatcher(CButton* owner, QObject* parent) : QObject(parent), mOwner(owner), mAlive(owner->Context()) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && mAlive)
            mOwner->Notify(BN_DOUBLECLICKED);
        // False lets the event go on to the button, which still handles the press itself.
        return false;
    }

private:
    CButton* mOwner;
    QPointer<QObject> mAlive;
};

// Types whose state Qt may change by itself on a click. For other checkable buttons
// CreateWidgetForWindow puts the old state back.
bool IsAuto(DWORD type)
{
    return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}
} // namespace

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CButton::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const DWORD style = DWORD(cs.style);
    const DWORD type = style & BS_TYPEMASK;
    const QString text = QString::fromUtf8(cs.lpszName ? cs.lpszName : "");
    // A QGroupBox is no QAbstractButton, so it leaves before the click and double-click wiring
    // below.
    if (type == BS_GROUPBOX)
        return new QGroupBox(text, parent);
    QAbstractButton* button = nullptr;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        auto* check = new QCheckBox(text, parent);
        check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = check;
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(type == BS_AUTORADIOBUTTON);
        button = radio;
    } else {
        auto* push = new QPushButton(text, parent);
        // Qt makes push buttons in a dialog auto-default, which lets Enter press the focused one;
        // here the default role comes from BS_DEFPUSHBUTTON instead.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setCheckable((style & BS_PUSHLIKE) != 0);
        push->setFlat((style & BS_FLAT) != 0);
        button = push;
    }
    if (!IsAuto(type) && button->isCheckable()) {
        // The program decides the state of a button that is not automatic.
        auto state = std::make_shared<Qt::CheckState>(Qt::Unchecked);
        // The state is noted on press, before Qt toggles it, and held as Qt::CheckState because a
        // bool would lose a partial check. Both lambdas share the one value.
        QObject::connect(button, &QAbstractButton::pressed, Context(), [button, state]() {
            auto* c = qobject_cast<QCheckBox*>(button);
            *state = c ? c->checkState() : (button->isChecked() ? Qt::Checked : Qt::Unchecked);
        });
        QObject::connect(button, &QAbstractButton::clicked, Context(), [button, state]() {
            if (auto* c = qobject_cast<QCheckBox*>(button))
                c->setCheckState(*state);
            else
                SetButtonChecked(button, *state == Qt::Checked);
        });
    }
    // Connected after the restoring slot on purpose: Qt runs slots in connection order, so the
    // parent's handler finds the old state and can then set a new one that stays.
    QObject::connect(button, &QAbstractButton::clicked, Context(), [this]() { Notify(BN_CLICKED); });
    button->installEventFilter(new DoubleClickWatcher(this, button));
    return button;
}

void CButton::Notify(UINT code)
{
    // The id goes in the low word and the code in the high word: id 100 with code 5 makes
    // 0x00050064.
    if (CWnd* parent = GetParent(); parent && (GetStyle() & WS_CHILD))
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}

int CButton::GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK, 0, 0)); }

void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck), 0); }

UINT CButton::GetState() const { return UINT(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE, 0, 0)); }

void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight), 0); }

void CButton::SetButtonStyle(UINT nStyle, BOOL)
{
    // Swaps the low 16 bits, the button styles, and keeps the window styles above them: 0x50010000
    // with nStyle 1 becomes 0x50010001. The widget's kind does not change, just a push button's
    // default mark.
    m_style = (m_style & ~DWORD(0xFFFF)) | (nStyle & 0xFFFF);
    if (auto* push = qobject_cast<QPushButton*>(GetSafeHwnd()))
        push->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    // The previous handle goes back to the caller and is not released here.
    HBITMAP old = m_bitmap;
    m_bitmap = hBitmap;
    SetImage(hBitmap ? ImageFromBitmap(hBitmap) : QImage());
    return old;
}

void CButton::SetImage(const QImage& image)
{
    auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd());
    if (!button)
        return;
    if (image.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without this Qt would shrink a larger picture to the style's standard icon size.
    button->setIconSize(image.size());
}

void CButton::Click() { SendMessage(BM_CLICK, 0, 0); }

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = GetSafeHwnd();
    auto* button = qobject_cast<QAbstractButton*>(w);
    switch (message) {
    case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(w))
            return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                   : c->checkState() == Qt::Checked        ? BST_CHECKED
                                                           : BST_UNCHECKED;
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // A two-state check box takes BST_INDETERMINATE as checked, since 2 is non-zero.
            c->setCheckState(int(wParam) == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked
                             : wParam                                         ? Qt::Checked
                                                                              : Qt::Unchecked);
        } else if (button && button->isCheckable()) {
            SetButtonChecked(button, wParam != 0);
        }
        return 0;
    case BM_GETSTATE: {
        // The check value fills the two lowest bits and the flags lie above it, so they combine
        // freely: checked, held down and focused gives 1 + 4 + 8 = 13.
        LRESULT state = DefWindowProc(BM_GETCHECK, 0, 0);
        if (button && button->isDown())
            state |= BST_PUSHED;
        if (w && w->hasFocus())
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE:
        // Changes the look alone: setDown emits no pressed or clicked signal, so the parent is not
        // told.
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_CLICK:
        if (button && button->isEnabled())
            button->click();
        return 0;
    case BM_SETIMAGE:
        return LRESULT(SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
    case BM_GETIMAGE: return LRESULT(m_bitmap);
    default: {
        LRESULT result = 0;
        if (HandleControlTextMessage(w, message, wParam, lParam, result))
            return result;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    }
}
