/*
 * Runs a Qt combo box behind a message interface. Create builds the widget and attaches event
 * filters, which turn popups, edits, paints and keys into calls on the owning CComboBox. The
 * public methods hold little logic: they pack their arguments into messages, and DefWindowProc
 * carries those out on the widget and packs the answer into an LRESULT. The widget helpers keep a
 * raw owner pointer beside a QPointer to the owner's context object, and test the second before
 * using the first.
 */
#include "platform/CComboBox.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include "platform/CEdit.h"
#include "platform/CListBox.h"

namespace {

// The combo widget: reports the drop-down before the list shows and asks
// for the list's colours once it is shown.
class PComboBox : public QComboBox
{
public:
    PComboBox(CComboBox* owner, QWidget* parent) : QComboBox(parent), mOwner(owner), mAlive(owner->Context()) {}
    void showPopup() override
    {
        // Sent before the list opens, so a handler can still fill or change the items that are
        // about to be shown.
        if (mAlive)
            mOwner->Notify(CBN_DROPDOWN);
        QComboBox::showPopup();
        // The context is tested again because the handlers just run may have ended the owner. The
        // cast to QWidget* comes before the integer conversion so that the number equals the HWND
        // of the list.
        if (mAlive)
            mOwner->SendMessage(WM_CTLCOLORLISTBOX, 0, LPARAM(static_cast<QWidget*>(view())));
    }
    void hidePopup() override
    {
        // Read before hiding, since afterwards the list is no longer visible. A hidePopup call on
        // a closed list therefore sends no CBN_CLOSEUP.
        const bool shown = view()->isVisible();
        QComboBox::hidePopup();
        if (shown && mAlive)
            mOwner->Notify(CBN_CLOSEUP);
    }

private:
    // Not owned, and valid only while mAlive is non-null.
    CComboBox* mOwner;
    QPointer<QObject> mAlive; // gone with the window object
};

// Asks the combo box for the edit field's colours whenever the field paints.
class EditPaintWatcher : public QObject
{
public:
    EditPaintWatcher(CComboBox* owner, QObject* parent) : QObject(parent), mOwner(owner), mAlive(owner->Context()) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the field handles its paint event, so the colour request goes out
        // ahead of the drawing. The downcast holds because this filter is installed only on a line
        // edit.
        if (event->type() == QEvent::Paint && mAlive)
            mOwner->SendMessage(WM_CTLCOLOREDIT, 0, LPARAM(static_cast<QWidget*>(watched)));
        // The event is passed on, otherwise the field would not be painted.
        return false;
    }

private:
    CComboBox* mOwner;
    QPointer<QObject> mAlive;
};

// Offers the key presses inside the box to PreTranslateInput first.
class KeyWatcher : public QObject
{
public:
    KeyWatcher(CComboBox* owner, QObject* parent) : QObject(parent), mOwner(owner), mAlive(owner->Context()) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!mAlive || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // The keypad flag is passed along because Qt gives a keypad digit the same key value as
        // one on the main row. A result of 0 means there is no virtual key, and the event then
        // goes on to Qt unchanged.
        const UINT vk = VirtualKeyFromQtKey(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
        if (vk == 0)
            return false;
        const UINT message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        // Returning true stops the event here, so neither later filters nor the widget see the
        // key.
        return mOwner->PreTranslateInput(message, vk, 0) != FALSE;
    }

private:
    CComboBox* mOwner;
    QPointer<QObject> mAlive;
};

QComboBox* Combo(HWND hWnd) { return qobject_cast<QComboBox*>(hWnd); }

} // namespace

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi)
{
    QComboBox* combo = Combo(hwndCombo);
    if (!combo || !pcbi || pcbi->cbSize != sizeof(COMBOBOXINFO))
        return FALSE;
    // For a box 200 wide and 24 high the button is a 24 square: rcButton is {176, 0, 200, 24} and
    // rcItem is {2, 2, 176, 22}. The max calls keep rcItem from turning inside out in a tiny box,
    // where it becomes empty instead.
    const int w = combo->width(), h = combo->height();
    const int button = std::min(w, h);
    pcbi->rcItem = RECT{2, 2, std::max(2, w - button), std::max(2, h - 2)};
    pcbi->rcButton = RECT{w - button, 0, w, h};
    pcbi->stateButton = 0;
    pcbi->hwndCombo = combo;
    pcbi->hwndItem = combo->lineEdit();
    pcbi->hwndList = combo->view();
    return TRUE;
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create("COMBOBOX", "", style | WS_CHILD, rect, parent, id))
        return FALSE;
    // Installed last, so that it sees the keys before the window layer does.
    QComboBox* combo = Combo(GetSafeHwnd());
    // Each watcher is a child of the widget it watches and is deleted with it. The edit field
    // needs its own, as a filter on the box does not see events delivered to the field.
    combo->installEventFilter(new KeyWatcher(this, combo));
    if (QLineEdit* edit = combo->lineEdit())
        edit->installEventFilter(new KeyWatcher(this, edit));
    return TRUE;
}

BOOL CComboBox::PreTranslateInput(UINT, WPARAM, LPARAM) { return FALSE; }

QWidget* CComboBox::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    auto* combo = new PComboBox(this, parent);
    // The low two bits hold one kind, not separate flags: CBS_SORT | CBS_DROPDOWN gives 2 and is
    // editable, while CBS_DROPDOWNLIST gives 3 and is not, although it contains both other bits.
    const DWORD kind = cs.style & 0x3;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Without this, Qt would add the typed text to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    if (QLineEdit* edit = combo->lineEdit()) {
        edit->installEventFilter(new EditPaintWatcher(this, edit));
        // textEdited fires for user edits only, so setText from code sends no CBN_EDITCHANGE.
        // Using Context() as receiver drops the connection with that object, so the lambda cannot
        // run on a dead owner.
        QObject::connect(edit, &QLineEdit::textEdited, Context(), [this](const QString&) { Notify(CBN_EDITCHANGE); });
    }
    // activated comes from a user's choice, not from setCurrentIndex, so CB_SETCURSEL sends no
    // CBN_SELCHANGE.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), Context(), [this](int) { Notify(CBN_SELCHANGE); });
    return combo;
}

BOOL CComboBox::OnChildNotify(UINT) { return FALSE; }

// The control id goes in the low word and the code in the high word: id 5 with CBN_SELCHANGE gives
// 0x00010005. Without a parent the notification ends after OnChildNotify.
void CComboBox::Notify(UINT code)
{
    if (OnChildNotify(code))
        return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(GetSafeHwnd()));
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QComboBox* combo = Combo(GetSafeHwnd());
    if (!combo)
        return CWnd::DefWindowProc(message, wParam, lParam);
    // Taken before any change, so the cases below that add or remove items work from the old
    // count.
    const int count = combo->count();
    // Texts leave as UTF-8, so the lengths reported below are bytes, not characters.
    auto textAt = [&](int i) { return combo->itemText(i).toStdString(); };
    switch (message) {
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        const int i = int(wParam);
        if (i < 0 || i >= count) {
            combo->setCurrentIndex(-1);
            // Cleared explicitly because setCurrentIndex(-1) does nothing when no item was
            // selected, which would leave typed text standing. The result is CB_ERR even when the
            // caller passed -1 to clear the selection.
            if (combo->lineEdit())
                combo->lineEdit()->clear();
            return CB_ERR;
        }
        combo->setCurrentIndex(i);
        return i;
    }
    case CB_GETLBTEXTLEN:
        if (int(wParam) < 0 || int(wParam) >= count)
            return CB_ERR;
        return LRESULT(textAt(int(wParam)).size());
    case CB_GETLBTEXT: {
        if (int(wParam) < 0 || int(wParam) >= count || !lParam)
            return CB_ERR;
        const std::string text = textAt(int(wParam));
        // Copies the terminator too, so the caller's buffer must hold the CB_GETLBTEXTLEN result
        // plus one byte.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return LRESULT(text.size());
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i)
            items.push_back(textAt(i));
        const int found = StandardListSearch(items, int(wParam), reinterpret_cast<const char*>(lParam),
                                             message == CB_FINDSTRINGEXACT);
        // CB_SELECTSTRING searches the way CB_FINDSTRING does and then selects the hit; without a
        // hit the selection stays as it was.
        if (message == CB_SELECTSTRING && found != CB_ERR)
            SendMessage(CB_SETCURSEL, WPARAM(found), 0);
        return found;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        if (!lParam)
            return CB_ERR;
        const QString text = QString::fromStdString(reinterpret_cast<const char*>(lParam));
        // An index outside 0 to count, such as -1, appends.
        int row = message == CB_ADDSTRING ? count : int(wParam);
        if (row < 0 || row > count)
            row = count;
        // Only CB_ADDSTRING sorts; CB_INSERTSTRING keeps the requested place. The scan stops at
        // the first greater item, so equals stay in order of arrival: adding "pear" to "apple",
        // "Pear", "plum" gives row 2.
        if (message == CB_ADDSTRING && (GetStyle() & CBS_SORT)) {
            row = 0;
            while (row < count && combo->itemText(row).compare(text, Qt::CaseInsensitive) <= 0)
                ++row;
        }
        // Inserting must not change the edit text.
        const QString edited = combo->lineEdit() ? combo->lineEdit()->text() : QString();
        // Qt selects the first item put into an empty box and writes its text into the field.
        // Blocking hides that change from listeners on the box, and the saved text is put back
        // afterwards.
        const QSignalBlocker block(combo);
        combo->insertItem(row, text);
        if (combo->lineEdit())
            combo->lineEdit()->setText(edited);
        return row;
    }
    case CB_DELETESTRING:
        if (int(wParam) < 0 || int(wParam) >= count)
            return CB_ERR;
        combo->removeItem(int(wParam));
        // The number of items left.
        return count - 1;
    case CB_RESETCONTENT: combo->clear(); return CB_OKAY;
    // Goes through the overridden popup methods, so opening or closing the list from code also
    // sends CBN_DROPDOWN or CBN_CLOSEUP.
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo->showPopup();
        else
            combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE: return combo->view()->isVisible() ? TRUE : FALSE;
    case CB_SETEDITSEL: {
        if (!combo->lineEdit())
            return CB_ERR;
        LRESULT r = 0;
        // Each half is read as a signed 16-bit value so that -1 survives the packing:
        // SetEditSel(0, -1) arrives with high word 0xFFFF, which becomes -1 again.
        const int start = int(int16_t(LOWORD(uint64_t(lParam))));
        const int end = int(int16_t(HIWORD(uint64_t(lParam))));
        EditDefaultMessage(combo->lineEdit(), EM_SETSEL, WPARAM(intptr_t(start)), LPARAM(end), r);
        return TRUE;
    }
    case CB_GETEDITSEL: {
        if (!combo->lineEdit())
            return CB_ERR;
        LRESULT r = 0;
        EditDefaultMessage(combo->lineEdit(), EM_GETSEL, wParam, lParam, r);
        return r;
    }
    case CB_LIMITTEXT: {
        LRESULT r = 0;
        if (combo->lineEdit())
            EditDefaultMessage(combo->lineEdit(), EM_LIMITTEXT, wParam, 0, r);
        return TRUE;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        LRESULT r = 0;
        // An editable box lets its field answer; what follows serves a box without a field, or a
        // message the field did not handle.
        if (combo->lineEdit() && EditDefaultMessage(combo->lineEdit(), message, wParam, lParam, r))
            return r;
        const std::string text = combo->currentText().toStdString();
        if (message == WM_GETTEXTLENGTH)
            return LRESULT(text.size());
        if (message == WM_GETTEXT) {
            if (!lParam || wParam == 0)
                return 0;
            // wParam is the buffer size including the terminator: "Hello" with size 4 yields "Hel"
            // and returns 3.
            const size_t n = std::min<size_t>(text.size(), size_t(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return LRESULT(n);
        }
        // A list-only combo box selects the item with the text.
        const int i = combo->findText(QString::fromStdString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        combo->setCurrentIndex(i);
        return i >= 0 ? TRUE : CB_ERR;
    }
    case WM_SETREDRAW: combo->setUpdatesEnabled(wParam != 0); return 0;
    // Answered here so that an unhandled colour request does not go on to CWnd.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CComboBox::AddString(LPCTSTR text) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(text))); }
int CComboBox::InsertString(int index, LPCTSTR text)
{
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), LPARAM(text)));
}
int CComboBox::DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index, 0)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
// SendMessage is not const, hence the cast here and in the other const getters.
int CComboBox::GetCount() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index), 0)); }
int CComboBox::GetLBTextLen(int index) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, WPARAM(index), 0));
}
int CComboBox::GetLBText(int index, std::string& text) const
{
    // Asking for the length first both checks the index and sizes the buffer. On failure text is
    // emptied, so no old content remains.
    const int length = GetLBTextLen(index);
    if (length < 0) {
        text.clear();
        return CB_ERR;
    }
    std::vector<char> buffer(size_t(length) + 1, '\0');
    const int got =
        int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(buffer.data())));
    text = got < 0 ? std::string() : std::string(buffer.data());
    return got;
}
int CComboBox::FindString(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_FINDSTRING, WPARAM(startAfter), LPARAM(text)));
}
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text)));
}
int CComboBox::SelectString(int startAfter, LPCTSTR text)
{
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), LPARAM(text)));
}
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show), 0); }
BOOL CComboBox::GetDroppedState() const
{
    return BOOL(const_cast<CComboBox*>(this)->SendMessage(CB_GETDROPPEDSTATE, 0, 0));
}
BOOL CComboBox::SetEditSel(int start, int end) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
DWORD CComboBox::GetEditSel() const { return DWORD(const_cast<CComboBox*>(this)->SendMessage(CB_GETEDITSEL, 0, 0)); }
void CComboBox::SetWindowText(const std::string& text) { SendMessage(WM_SETTEXT, 0, LPARAM(text.c_str())); }
std::string CComboBox::GetWindowText() const
{
    auto* self = const_cast<CComboBox*>(this);
    const LRESULT length = self->SendMessage(WM_GETTEXTLENGTH, 0, 0);
    // One extra byte leaves room for the terminator: "abc" needs 4, and the resize then trims it
    // to the 3 bytes received. The max calls turn a negative answer into an empty string rather
    // than a huge size.
    std::string text(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
    const LRESULT got = self->SendMessage(WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    text.resize(size_t(std::max<LRESULT>(got, 0)));
    return text;
}
