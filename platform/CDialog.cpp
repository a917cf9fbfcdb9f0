/*
 * Builds dialogs from registered templates as Qt widgets and runs them by Win32 rules for
 * messages, default button and tab order. Create or DoModal looks a template up by id,
 * BuildFromTemplate attaches a PDialog and makes its controls, and CreateFromTemplate then sends
 * WM_INITDIALOG and calls OnInitDialog, which loads the controls through UpdateData. PDialog turns
 * Enter, Escape and closing into HandleDialogKey or OnCommand, whose defaults are OnOK and
 * OnCancel, and these end in EndDialog. m_controls owns the controls made from the template,
 * m_defId names the default button, and m_ended and m_nModalResult carry the outcome back to
 * DoModal.
 */
#include "platform/CDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/CEdit.h"
#include "platform/CListBox.h"
#include "platform/CListCtrl.h"
#include "platform/CProgressCtrl.h"
#include "platform/CScrollBar.h"
#include "platform/CSliderCtrl.h"
#include "platform/CSpinButtonCtrl.h"
#include "platform/CStatic.h"
#include "platform/CTreeCtrl.h"

namespace {
// A function-local static is built on the first call, so a template registered during static
// initialization finds the map ready.
std::map<UINT, DLGTEMPLATEDEF>& Templates()
{
    static std::map<UINT, DLGTEMPLATEDEF> templates;
    return templates;
}

CDialog::ModalHook& Hook()
{
    static CDialog::ModalHook hook;
    return hook;
}

// The keypad's Enter key carries KeypadModifier and still counts; with Shift, Ctrl or Alt held the
// key is left to the control.
bool IsEnterKey(const QKeyEvent* key)
{
    const auto mods = key->modifiers();
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (!mods || mods == Qt::KeypadModifier);
}

// Escape and the close box go to OnCancel; Enter to the default button,
// whichever control has the focus (a push button takes Enter for itself,
// and without this would keep it from the default button), except a
// multi-line edit, a list's in-place editor and a popup of the dialog.
class PDialog : public QDialog
{
public:
    // Watches the whole application, because a key press goes to the focused control before the
    // dialog could see it. mAlive becomes null when the owner's Context object is destroyed, and
    // from then on mOwner must not be used; each call to it is guarded by that test.
    PDialog(CDialog* owner, QWidget* parent) : QDialog(parent), mOwner(owner), mAlive(owner->Context())
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~PDialog() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    // Does not call QDialog::reject, so the window closes only if the owner's handling of IDCANCEL
    // ends in EndDialog. An OnCancel that does nothing keeps the dialog open.
    void reject() override
    {
        if (mAlive)
            mOwner->OnCommand(IDCANCEL);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys sent to the dialog itself are excluded, as keyPressEvent handles those. The cheap
        // tests come first, since this runs for every event in the application.
        if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType() &&
            IsEnterKey(static_cast<QKeyEvent*>(event)) && TakesEnterFrom(static_cast<QWidget*>(watched))) {
            if (mAlive)
                mOwner->HandleDialogKey(int(VK_RETURN));
            // Returning true stops the event here, so the focused button does not act on the same
            // Enter as well.
            event->accept();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Reached when the focused control did not use the key or the dialog has the focus.
        // Accepting it here also keeps QDialog from applying its own Enter and Escape handling.
        if (!event->modifiers() || event->modifiers() == Qt::KeypadModifier) {
            const int key = event->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                if (mAlive)
                    mOwner->HandleDialogKey(int(key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN));
                event->accept();
                return;
            }
        }
        QDialog::keyPressEvent(event);
    }

private:
    // True when this is the innermost dialog of the control and no control
    // between them keeps Enter for itself.
    bool TakesEnterFrom(QWidget* widget) const
    {
        // A window of ours that asks for every key (the cell chart) keeps Enter.
        if (CWnd* wnd = CWnd::FromHandlePermanent(widget))
            if (UINT(wnd->SendMessage(WM_GETDLGCODE, VK_RETURN, 0)) & DLGC_WANTALLKEYS)
                return false;
        // Climbs from the focused widget towards this dialog, and the first match decides. The
        // order matters: this dialog is itself a PDialog and usually a window, so the test against
        // this has to precede both of those tests.
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (w == this)
                return true;
            if (dynamic_cast<PDialog*>(w))
                return false; // a dialog inside this one handles its own keys
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
                return false;
            // The view itself is let through, so Enter in a plain list still presses the default
            // button; only a widget inside the view, such as a cell editor, keeps the key.
            if (w != widget && qobject_cast<QAbstractItemView*>(w))
                return false; // an in-place editor commits with Enter
            if (w->isWindow())
                return false; // a popup (a combo box's list, a menu)
        }
        return false;
    }

    CDialog* mOwner;
    QPointer<QObject> mAlive;
};

// The window of a custom control of an unknown class: an empty transparent
// widget that a program's class replaces.
class CDlgPlaceholder : public CWnd
{
protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT&, QWidget* parent) override { return new QWidget(parent); }
};

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the shorter string's end, so this is true only when both ended together:
    // "Edit" and "EditBox" differ.
    return *a == *b;
}

// Kinds that take no input. MakeControl gives them no tab stop, and the search for a label's buddy
// steps over them.
bool IsStaticKind(DlgItemKind kind)
{
    switch (kind) {
    case DlgItemKind::Static:
    case DlgItemKind::Icon:
    case DlgItemKind::Frame:
    case DlgItemKind::GroupBox:
    case DlgItemKind::EtchedHorz:
    case DlgItemKind::EtchedFrame: return true;
    default: return false;
    }
}

// A text with a mnemonic: one '&' before a character other than '&'.
bool HasMnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return true;
        // Skips the second '&' of a pair, which stands for a literal '&': "A && B" has no
        // mnemonic, "A && &B" has one.
        ++i;
    }
    return false;
}

// Checks or unchecks a button, also the checked one of an exclusive group.
void SetButtonChecked(QAbstractButton* button, bool checked)
{
    if (!button || button->isChecked() == checked)
        return;
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the moment of the change and restored below.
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
} // namespace

// Picks the property by widget type: the text of a label, button or edit, the title of a group
// box. Returns false, with nothing changed, for a type not listed.
bool SetControlWidgetText(QWidget* widget, const std::string& text)
{
    const QString t = QString::fromStdString(text);
    if (auto* l = qobject_cast<QLabel*>(widget))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(widget))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(widget))
        g->setTitle(t);
    else if (auto* e = qobject_cast<QLineEdit*>(widget))
        e->setText(t);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(widget))
        m->setPlainText(t);
    else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // A list without an edit field can only show one of its items. The match ignores case, and
        // a text that is not among them gives index -1, which clears the selection.
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t, Qt::MatchFixedString));
    } else
        return false;
    return true;
}

bool GetControlWidgetText(const QWidget* widget, std::string& text)
{
    QWidget* w = const_cast<QWidget*>(widget);
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text().toStdString();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text().toStdString();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        text = g->title().toStdString();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text().toStdString();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        text = m->toPlainText().toStdString();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        text = c->currentText().toStdString();
    else
        return false;
    return true;
}

// size counts the terminator, as for WM_GETTEXT: "Hello" with size 5 stores "Hell" and returns 4.
// A null buffer or a size of 0 writes nothing and returns 0.
LRESULT CopyTextToMessageBuffer(const std::string& text, WPARAM size, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    const size_t n = std::min<size_t>(text.size(), size_t(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return LRESULT(n);
}

// Answers the three text messages for a plain Qt widget. result is set only when true is returned;
// for a widget type without text the string stays empty and the length is 0.
bool HandleControlTextMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    std::string text;
    switch (message) {
    case WM_SETTEXT:
        SetControlWidgetText(widget, lParam ? reinterpret_cast<const char*>(lParam) : "");
        result = TRUE;
        return true;
    case WM_GETTEXTLENGTH:
        GetControlWidgetText(widget, text);
        result = LRESULT(text.size());
        return true;
    case WM_GETTEXT:
        GetControlWidgetText(widget, text);
        result = CopyTextToMessageBuffer(text, wParam, lParam);
        return true;
    default: return false;
    }
}

namespace {
std::vector<UINT>& ConflictingIds()
{
    static std::vector<UINT> ids;
    return ids;
}

// A null pointer counts as an empty text.
bool SameText(const char* a, const char* b) { return std::string(a ? a : "") == std::string(b ? b : ""); }

// Two registrations of one template with the same caption and controls.
bool SameTemplate(const DLGTEMPLATEDEF& a, const DLGTEMPLATEDEF& b)
{
    // Position, size, style and flags are not compared, so registrations that differ only in
    // layout do not count as a conflict.
    if (!SameText(a.caption, b.caption) || a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (a.items[i].id != b.items[i].id || a.items[i].kind != b.items[i].kind ||
            !SameText(a.items[i].text, b.items[i].text))
            return false;
    return true;
}
} // namespace

// The last registration of an id wins. An id whose registrations differ by SameTemplate is also
// noted, once, for ConflictingDialogTemplateIds.
void RegisterDialogTemplate(const DLGTEMPLATEDEF& def)
{
    auto [it, added] = Templates().emplace(def.id, def);
    if (added)
        return;
    if (!SameTemplate(it->second, def) &&
        std::find(ConflictingIds().begin(), ConflictingIds().end(), def.id) == ConflictingIds().end())
        ConflictingIds().push_back(def.id);
    it->second = def;
}

std::vector<UINT> ConflictingDialogTemplateIds() { return ConflictingIds(); }

// The pointer leads into the map, whose entries do not move when others are added. Registering the
// same id again overwrites the definition it points to.
const DLGTEMPLATEDEF* FindDialogTemplate(UINT id)
{
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

std::vector<UINT> RegisteredDialogTemplateIds()
{
    std::vector<UINT> ids;
    for (const auto& entry : Templates())
        ids.push_back(entry.first);
    return ids;
}

// A non-empty hook takes the place of the modal loop in DoModal; an empty one brings the loop
// back.
void CDialog::SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog()
{
    // The controls' widgets are children of the dialog's: they go first.
    m_controls.clear();
}

QDialog* CDialog::Dialog() const { return qobject_cast<QDialog*>(m_hWnd.data()); }

void CDialog::DialogUnitsToPixels(int& x, int& y)
{
    // Dialog units are fractions of the font's average character: 4 to its width, 8 to its height.
    // The average is taken over 52 letters and rounded: 364 pixels / 26 = 14, (14 + 1) / 2 = 7.
    // With that width and a font height of 16, x = 50 becomes 50 * 7 / 4 = 87 and y = 14 becomes
    // 28.
    QFontMetrics fm(QApplication::font());
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    int baseY = fm.height();
    x = x * baseX / 4;
    y = y * baseY / 8;
}

void CDialog::PlaceControl(QWidget* control, int x, int y, int cx, int cy)
{
    DialogUnitsToPixels(x, y);
    DialogUnitsToPixels(cx, cy);
    control->setGeometry(x, y, cx, cy);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    // The corners are converted one by one, so the width is a difference of two truncated numbers.
    // With an average width of 7, left 1 and right 2 become 1 and 3, 2 pixels apart, while a width
    // of 1 converted alone gives 1.
    DialogUnitsToPixels(lpRect->left, lpRect->top);
    DialogUnitsToPixels(lpRect->right, lpRect->bottom);
}

// Makes one control of the template as a child of this dialog, which must already have its window
// attached. On success m_controls owns the object and the returned pointer is borrowed; on failure
// the object is destroyed and null is returned.
CWnd* CDialog::MakeControl(const DLGITEMDEF& item, QWidget* dlg)
{
    int x = item.x, y = item.y, cx = item.cx, cy = item.cy;
    DialogUnitsToPixels(x, y);
    DialogUnitsToPixels(cx, cy);
    const CRect rect(x, y, x + std::max(0, cx), y + std::max(0, cy));
    const char* text = item.text ? item.text : "";
    DWORD style = WS_CHILD | item.style;
    if (!(item.flags & DI_HIDDEN))
        style |= WS_VISIBLE;
    if (item.flags & DI_DISABLED)
        style |= WS_DISABLED;
    if (item.flags & DI_GROUP)
        style |= WS_GROUP;
    const bool tab = !(item.flags & DI_NOTABSTOP) && !IsStaticKind(item.kind);
    if (tab)
        style |= WS_TABSTOP;

    DlgItemKind kind = item.kind;
    // A custom control of a known class is that control.
    if (kind == DlgItemKind::Custom && item.className) {
        const char* cls = item.className;
        const DWORD type = item.style & 0xF;
        // The low style bits tell which sort of button the class name stands for; a type not named
        // here becomes a plain push button.
        if (EqualNoCase(cls, "Button"))
            kind = type == BS_GROUPBOX                                        ? DlgItemKind::GroupBox
                   : (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) ? DlgItemKind::RadioButton
                   : (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
                       ? DlgItemKind::CheckBox
                   : type == BS_DEFPUSHBUTTON ? DlgItemKind::DefButton
                                              : DlgItemKind::Button;
        else if (EqualNoCase(cls, "Edit"))
            kind = (item.style & ES_MULTILINE) ? DlgItemKind::MultiEdit : DlgItemKind::Edit;
        else if (EqualNoCase(cls, "Static"))
            kind = DlgItemKind::Static;
        else if (EqualNoCase(cls, "ComboBox"))
            kind = (item.style & 0x3) == CBS_DROPDOWNLIST ? DlgItemKind::ComboDropList : DlgItemKind::ComboDropDown;
        else if (EqualNoCase(cls, "ListBox"))
            kind = DlgItemKind::ListBox;
        else if (EqualNoCase(cls, "ScrollBar"))
            kind = DlgItemKind::ScrollBar;
        else if (EqualNoCase(cls, "SysTreeView32"))
            kind = DlgItemKind::Tree;
        else if (EqualNoCase(cls, "msctls_updown32"))
            kind = DlgItemKind::Spin;
        else if (EqualNoCase(cls, "msctls_trackbar32"))
            kind = DlgItemKind::Slider;
        else if (EqualNoCase(cls, "msctls_progress32"))
            kind = DlgItemKind::Progress;
    }

    // Each case hands the new object to wnd before calling Create, so a failed creation still
    // frees it. The two lambdas replace the type bits of the style with the type they are given.
    std::unique_ptr<CWnd> wnd;
    BOOL ok = FALSE;
    auto button = [&](DWORD type) {
        auto* b = new CButton;
        wnd.reset(b);
        ok = b->Create(text, (style & ~BS_TYPEMASK) | type, rect, this, item.id);
    };
    auto staticCtl = [&](DWORD type) {
        auto* s = new CStatic;
        wnd.reset(s);
        ok = s->Create(text, (style & ~SS_TYPEMASK) | type, rect, this, item.id);
    };
    switch (kind) {
    case DlgItemKind::Static: staticCtl((item.flags & DI_RIGHT) ? SS_RIGHT : (item.style & SS_TYPEMASK)); break;
    case DlgItemKind::Icon: staticCtl(SS_ICON); break;
    case DlgItemKind::Frame: staticCtl(SS_BLACKFRAME); break;
    case DlgItemKind::EtchedHorz: staticCtl(SS_ETCHEDHORZ); break;
    case DlgItemKind::EtchedFrame: staticCtl(SS_ETCHEDFRAME); break;
    case DlgItemKind::Button: button(BS_PUSHBUTTON); break;
    case DlgItemKind::DefButton: button(BS_DEFPUSHBUTTON); break;
    case DlgItemKind::CheckBox: {
        const DWORD type = item.style & BS_TYPEMASK;
        // The other check box types are kept as they are; anything else, including a template that
        // gives no type, becomes an automatic check box.
        button((type == BS_CHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) ? type : BS_AUTOCHECKBOX);
        break;
    }
    case DlgItemKind::RadioButton:
        button((item.style & BS_TYPEMASK) == BS_RADIOBUTTON ? BS_RADIOBUTTON : BS_AUTORADIOBUTTON);
        break;
    case DlgItemKind::GroupBox: button(BS_GROUPBOX); break;
    case DlgItemKind::Edit:
    case DlgItemKind::MultiEdit: {
        auto* e = new CEdit;
        wnd.reset(e);
        // A line scrolls sideways; a multi-line edit wraps its lines unless
        // the template asks it to scroll.
        DWORD s = style;
        // ES_WANTRETURN lets Enter start a new line in a multi-line edit.
        if (kind == DlgItemKind::MultiEdit)
            s |= ES_MULTILINE | ES_WANTRETURN;
        else
            s |= ES_AUTOHSCROLL;
        if (item.flags & DI_READONLY)
            s |= ES_READONLY;
        if (item.flags & DI_NUMBER)
            s |= ES_NUMBER;
        if (item.flags & DI_RIGHT)
            s |= ES_RIGHT;
        ok = e->Create(s, rect, this, item.id);
        if (ok)
            e->SetWindowText(text);
        break;
    }
    case DlgItemKind::Progress: {
        auto* p = new CProgressCtrl;
        wnd.reset(p);
        ok = p->Create(style, rect, this, item.id);
        break;
    }
    case DlgItemKind::ComboDropList:
    case DlgItemKind::ComboDropDown: {
        auto* c = new CComboBox;
        wnd.reset(c);
        DWORD s = (style & ~DWORD(0x3)) | (kind == DlgItemKind::ComboDropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
        ok = c->Create(s, rect, this, item.id);
        if (ok) {
            // The template's height includes the dropped list.
            QWidget* w = c->GetSafeHwnd();
            // Only ever shrinks: the closed box gets at most its natural height, otherwise the
            // room meant for the list would cover the controls below.
            w->resize(w->width(), std::min(w->height(), w->sizeHint().height()));
        }
        break;
    }
    case DlgItemKind::ListBox: {
        auto* l = new CListBox;
        wnd.reset(l);
        ok = l->Create(style | LBS_NOTIFY, rect, this, item.id);
        break;
    }
    case DlgItemKind::ScrollBar: {
        auto* s = new CScrollBar;
        wnd.reset(s);
        ok = s->Create(style, rect, this, item.id);
        break;
    }
    case DlgItemKind::Tree: {
        auto* t = new CTreeCtrl;
        wnd.reset(t);
        ok = t->Create(style, rect, this, item.id);
        break;
    }
    case DlgItemKind::Spin: {
        auto* s = new CSpinButtonCtrl;
        wnd.reset(s);
        ok = s->Create(style, rect, this, item.id);
        break;
    }
    case DlgItemKind::Slider: {
        auto* s = new CSliderCtrl;
        wnd.reset(s);
        ok = s->Create(style, rect, this, item.id);
        break;
    }
    case DlgItemKind::Custom: {
        if (item.className && EqualNoCase(item.className, "SysListView32")) {
            auto* l = new CListCtrl;
            wnd.reset(l);
            ok = l->Create(style, rect, this, item.id);
            break;
        }
        // Keeps the place, id, style and text of the control, so that ReplaceDlgItem can later put
        // an object of the program's own class there.
        auto* p = new CDlgPlaceholder;
        wnd.reset(p);
        ok = p->CreateEx(0, item.className, text, style, rect, this, item.id);
        break;
    }
    }
    (void)dlg;
    if (!ok || !wnd->GetSafeHwnd())
        return nullptr;
    if (item.flags & DI_BOLD) {
        QFont f = wnd->GetSafeHwnd()->font();
        f.setBold(true);
        wnd->GetSafeHwnd()->setFont(f);
    }
    CWnd* made = wnd.get();
    m_controls.push_back(std::move(wnd));
    return made;
}

// Makes the window and all its controls but shows nothing and runs no dialog code. A control that
// cannot be made is left out and the rest still go in.
bool CDialog::BuildFromTemplate(CWnd* parent, bool child)
{
    const DLGTEMPLATEDEF* def = FindDialogTemplate(m_templateId);
    if (!def)
        return false;
    QWidget* owner = nullptr;
    // A child dialog lives in the parent's client area; a top-level one only takes the parent's
    // window as its owner.
    if (parent && parent->GetSafeHwnd())
        owner = child ? parent->GetClientWidget() : parent->GetSafeHwnd();
    if (child && !owner)
        return false;
    m_controls.clear();
    m_defId = 0;
    m_child = child;
    auto* dlg = new PDialog(this, owner);
    // QDialog makes itself a window even with a parent; setting the parent again with Qt::Widget
    // embeds it as an ordinary child.
    if (child)
        dlg->setParent(owner, Qt::Widget);
    dlg->setWindowTitle(QString::fromUtf8(def->caption ? def->caption : ""));
    int w = def->cx, h = def->cy;
    DialogUnitsToPixels(w, h);
    if (child) {
        dlg->resize(w, h);
        // An explicit hide keeps the child from appearing along with its parent;
        // CreateFromTemplate shows it once it is initialized, if the style has WS_VISIBLE.
        dlg->setHidden(true);
    } else {
        dlg->setFixedSize(w, h);
    }
    m_style = def->style | (child ? WS_CHILD : 0);
    // Has to precede the loop below, because MakeControl creates the controls with this dialog as
    // their parent.
    Attach(dlg);

    std::vector<std::pair<CWnd*, DlgItemKind>> made;
    QButtonGroup* radios = nullptr;
    CWnd* previous = nullptr;
    for (const DLGITEMDEF& item : def->items) {
        CWnd* control = MakeControl(item, dlg);
        if (!control)
            continue;
        const DWORD style = control->GetStyle();
        // WS_GROUP ends a group of radio buttons; the next one starts another.
        if (style & WS_GROUP)
            radios = nullptr;
        if (auto* radio = dynamic_cast<CButton*>(control); radio && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            if (!radios) {
                radios = new QButtonGroup(dlg);
                radios->setExclusive(true);
            }
            auto* b = qobject_cast<QAbstractButton*>(radio->GetSafeHwnd());
            if (b) {
                // Auto-exclusivity in Qt works among all buttons of one parent; with it off, only
                // the QButtonGroup decides which buttons exclude each other.
                b->setAutoExclusive(false);
                radios->addButton(b);
            }
        }
        // The first default button of the template wins. m_defId stays 0 without one, and the
        // users of the default then fall back to IDOK.
        if (item.kind == DlgItemKind::DefButton && !m_defId)
            m_defId = item.id;
        // An automatic buddy is the control made just before the spin button, so the order of
        // items in the template matters.
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(control); spin && previous && (style & UDS_AUTOBUDDY))
            spin->SetBuddy(previous);
        made.emplace_back(control, item.kind);
        previous = control;
    }
    // A label's "&x" moves the focus to the control that follows it; labels
    // without such a text show '&' as it is. A label that no control follows
    // still shows its mnemonic underlined rather than the '&'.
    for (size_t i = 0; i < made.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(made[i].first->GetSafeHwnd());
        if (!label || made[i].second != DlgItemKind::Static || !HasMnemonic(label->text()))
            continue;
        // Starts as the label itself, the fallback for a label with no input control after it:
        // QLabel treats '&' as a mnemonic only while it has a buddy.
        QWidget* buddy = label;
        for (size_t j = i + 1; j < made.size(); ++j)
            if (!IsStaticKind(made[j].second)) {
                buddy = made[j].first->GetSafeHwnd();
                break;
            }
        label->setBuddy(buddy);
    }
    return true;
}

// Brings up the window for both Create forms and returns false if one already exists. The result
// fields are reset before any dialog code runs, because EndDialog may be called as early as
// OnInitDialog.
bool CDialog::CreateFromTemplate(CWnd* parent, bool child)
{
    if (IsWindow())
        return false;
    m_ended = false;
    m_nModalResult = -1;
    if (!BuildFromTemplate(parent, child))
        return false;
    // Handlers of WM_INITDIALOG and OnInitDialog may destroy the window or put another in its
    // place; the guard detects both, and the creation then counts as failed.
    QPointer<QWidget> guard(m_hWnd.data());
    SendMessage(WM_INITDIALOG, 0, 0);
    if (!guard)
        return false;
    OnInitDialog();
    if (!guard || m_hWnd != guard)
        return false;
    if (child && (m_style & WS_VISIBLE))
        m_hWnd->show();
    return true;
}

// A null parent keeps the one given earlier. Here the template must carry WS_CHILD to become a
// child; the overload with a template id takes any template without WS_POPUP as a child. Both need
// an existing parent window for that.
bool CDialog::Create(CWnd* parent)
{
    if (parent)
        m_pParentWnd = parent;
    const DLGTEMPLATEDEF* def = FindDialogTemplate(m_templateId);
    const bool child = def && (def->style & WS_CHILD) && m_pParentWnd && m_pParentWnd->IsWindow();
    return CreateFromTemplate(m_pParentWnd, child);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_templateId = nIDTemplate;
    m_pParentWnd = pParentWnd;
    const DLGTEMPLATEDEF* def = FindDialogTemplate(m_templateId);
    const bool child = def && !(def->style & WS_POPUP) && pParentWnd && pParentWnd->IsWindow();
    return CreateFromTemplate(pParentWnd, child) ? TRUE : FALSE;
}

// Returns -1 when the dialog cannot be created, and also when it closes without a call to
// EndDialog, as that is the value CreateFromTemplate sets.
intptr_t CDialog::DoModal()
{
    if (!Create(m_pParentWnd))
        return -1;
    QDialog* dlg = Dialog();
    // The window that was active gets the activation back when the dialog
    // ends, as it does under a window manager; without one the keyboard
    // would be left with no window.
    QPointer<QWidget> wasActive = QApplication::activeWindow();
    if (Hook()) {
        Hook()(*this);
    } else if (!m_ended && dlg) {
        dlg->setModal(true);
        dlg->exec();
    }
    // Removes the window only; m_nModalResult and the exchanged variables belong to the object and
    // can still be read by the caller.
    DestroyWindow();
    if (wasActive && wasActive->isVisible() && !QApplication::activeWindow())
        wasActive->activateWindow();
    return m_nModalResult;
}

bool CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return true;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open, with the focus on the control Fail pointed at.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    // Both fields are set before done, which hides the dialog and makes exec return. When no loop
    // is running, m_ended is what tells DoModal not to start one.
    m_nModalResult = result;
    m_ended = true;
    if (QDialog* dlg = Dialog())
        dlg->done(result);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in the given direction. Only CUserException is turned into FALSE; other
// exceptions pass through. After FALSE, the variables exchanged before the failing one already
// hold their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

bool CDialog::OnCommand(UINT id)
{
    // The program's command handlers come first, so a handler for IDOK or IDCANCEL replaces the
    // default OnOK or OnCancel.
    if (OnCmdMsg(id, CN_COMMAND, nullptr))
        return true;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::HandleDialogKey(int vk)
{
    if (vk == int(VK_ESCAPE)) {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // A disabled Cancel button blocks Escape, but a dialog without such a button can still be
        // cancelled.
        if (cancel && !cancel->IsWindowEnabled())
            return;
        OnCommand(IDCANCEL);
        return;
    }
    if (vk != int(VK_RETURN))
        return;
    // The default button, whichever control has the focus.
    const UINT id = m_defId ? m_defId : UINT(IDOK);
    CWnd* def = GetDlgItem(int(id));
    if (def && !def->IsWindowEnabled())
        return;
    if (auto* b = def ? qobject_cast<QAbstractButton*>(def->GetSafeHwnd()) : nullptr) {
        // Goes through a real click, so the button notifies the dialog just as it does for the
        // mouse. Without a button of that id, the command is sent directly.
        b->click();
        return;
    }
    OnCommand(id);
}

bool CDialog::TranslateEvent(QEvent* event) { return CWnd::TranslateEvent(event); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DM_GETDEFID: return MAKELRESULT(m_defId ? m_defId : UINT(IDOK), DC_HASDEFID);
    case DM_SETDEFID: SetDefID(UINT(wParam)); return TRUE;
    case WM_NEXTDLGCTL:
        // lParam tells how to read wParam: non-zero means wParam is the handle of the control to
        // go to, zero means wParam is a direction, non-zero for the previous control.
        if (lParam)
            GotoDlgCtrl(CWnd::FromHandlePermanent(reinterpret_cast<QWidget*>(wParam)));
        else if (wParam)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

QWidget* CDialog::GetDlgItemWidget(UINT id) const
{
    CWnd* w = m_hWnd ? GetDlgItem(int(id)) : nullptr;
    return w ? w->GetSafeHwnd() : nullptr;
}

void CDialog::SetDlgItemText(UINT id, const std::string& text)
{
    if (CWnd* w = GetDlgItem(int(id)))
        w->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(UINT id) const
{
    CWnd* w = GetDlgItem(int(id));
    return w ? w->GetWindowText() : std::string();
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL bSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // otherwise.
    SetDlgItemText(UINT(id), bSigned ? std::to_string(int(value)) : std::to_string(value));
}

// Returns 0 for any failure, so only lpTrans tells a bad text from a real 0. Blanks around the
// number are accepted, other characters are not: "12 " gives 12, "12a" fails.
UINT CDialog::GetDlgItemInt(int id, BOOL* lpTrans, BOOL bSigned) const
{
    if (lpTrans)
        *lpTrans = FALSE;
    CWnd* w = GetDlgItem(id);
    if (!w)
        return 0;
    const std::string text = w->GetWindowText();
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    if (!*s || (!bSigned && *s == '-'))
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left from before
    // would look like an error.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == s || (end && *end) || errno == ERANGE)
        return 0;
    // Parsed in 64 bits and then held to 32. A signed negative comes back as its bit pattern: "-1"
    // gives 4294967295, which the caller casts to int.
    if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    return UINT(uint32_t(int64_t(v)));
}

LRESULT CDialog::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = GetDlgItem(id);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

int CDialog::IsDlgButtonChecked(UINT id) const
{
    CWnd* w = GetDlgItem(int(id));
    if (!w)
        return 0;
    // GetCheck is asked first, as a QAbstractButton's isChecked knows only two states; other
    // windows fall back to the widget or to BM_GETCHECK.
    if (auto* b = dynamic_cast<CButton*>(w))
        return b->GetCheck();
    auto* c = qobject_cast<QAbstractButton*>(w->GetSafeHwnd());
    return c && c->isChecked() ? 1 : int(w->SendMessage(BM_GETCHECK, 0, 0));
}

void CDialog::CheckDlgButton(UINT id, int check)
{
    CWnd* w = GetDlgItem(int(id));
    if (!w)
        return;
    if (auto* b = dynamic_cast<CButton*>(w))
        b->SetCheck(check);
    else if (auto* c = qobject_cast<QAbstractButton*>(w->GetSafeHwnd()))
        SetButtonChecked(c, check != 0);
    else
        w->SendMessage(BM_SETCHECK, WPARAM(check), 0);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // The others are cleared before the chosen one is set: for 100 to 102 with 101 chosen, 100 and
    // 102 are unchecked, then 101 checked. A choice outside the range leaves the whole range
    // unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (id != nIDCheckButton)
            CheckDlgButton(UINT(id), 0);
    if (nIDCheckButton >= nIDFirstButton && nIDCheckButton <= nIDLastButton)
        CheckDlgButton(UINT(nIDCheckButton), 1);
}

// Returns the lowest checked id of the range, or 0 when none is checked or the range is empty.
int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(UINT(id)))
            return id;
    return 0;
}

void CDialog::SetDefID(UINT nID)
{
    const UINT old = m_defId;
    m_defId = nID;
    // Only the plain and default push button types are swapped, so a button of another type keeps
    // its style. The old button is handled first, so setting the same id again ends with the
    // default style in place.
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(int(old))))
        if ((b->GetButtonStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            b->SetButtonStyle(BS_PUSHBUTTON);
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(int(nID))))
        if ((b->GetButtonStyle() & BS_TYPEMASK) == BS_PUSHBUTTON)
            b->SetButtonStyle(BS_DEFPUSHBUTTON);
}

DWORD CDialog::GetDefID() const { return MAKELONG(m_defId ? m_defId : UINT(IDOK), DC_HASDEFID); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->GetSafeHwnd())
        return;
    pWndCtrl->SetFocus();
    if (auto* e = qobject_cast<QLineEdit*>(pWndCtrl->GetSafeHwnd()))
        e->selectAll();
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    std::vector<CWnd*> order;
    for (const auto& c : m_controls)
        if (c->GetSafeHwnd() && (c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled() &&
            !c->GetSafeHwnd()->isHidden())
            order.push_back(c.get());
    if (order.empty())
        return nullptr;
    // A control not in the list, or null, starts the search at an end: the last control when going
    // back, the first otherwise.
    auto it = std::find(order.begin(), order.end(), pWndCtl);
    if (it == order.end())
        return bPrevious ? order.back() : order.front();
    const size_t i = size_t(it - order.begin());
    const size_t n = order.size();
    // Wraps around at both ends. Adding n first keeps the unsigned index from going below zero:
    // with 3 controls, the one before index 0 is (0 + 3 - 1) % 3 = 2.
    return order[bPrevious ? (i + n - 1) % n : (i + 1) % n];
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(CWnd::FromHandle(QApplication::focusWidget()), FALSE))
        const_cast<CDialog*>(this)->GotoDlgCtrl(next);
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* prev = GetNextDlgTabItem(CWnd::FromHandle(QApplication::focusWidget()), TRUE))
        const_cast<CDialog*>(this)->GotoDlgCtrl(prev);
}

void CDialog::OffsetDlgItem(UINT id, int dx, int dy)
{
    if (QWidget* w = GetDlgItemWidget(id))
        w->move(w->x() + dx, w->y() + dy);
}

// Creates pWnd's window where the template's control nID stands and removes that control. pWnd
// must not have a window yet and stays the caller's object; it is not added to m_controls. Every
// failure returns before the old control is touched.
BOOL CDialog::ReplaceDlgItem(CWnd* pWnd, UINT nID, CWnd* pParent)
{
    auto* dlg = dynamic_cast<CDialog*>(pParent);
    if (!dlg || !pWnd || pWnd->IsWindow() || !dlg->IsWindow())
        return FALSE;
    // The template's control of that id (this dialog's own first).
    auto own = std::find_if(dlg->m_controls.begin(), dlg->m_controls.end(), [nID](const std::unique_ptr<CWnd>& c) {
        return c->GetSafeHwnd() && UINT(c->GetDlgCtrlID()) == nID;
    });
    // Without a control of its own with that id, the dialog takes what GetDlgItem finds, which may
    // sit in another dialog; host and ownerDlg below find out where.
    CWnd* old = own != dlg->m_controls.end() ? own->get() : dlg->GetDlgItem(int(nID));
    if (!old || !old->GetSafeHwnd())
        return FALSE;
    QWidget* ow = old->GetSafeHwnd();
    QWidget* host = ow->parentWidget();
    CWnd* hostWnd = CWnd::FromHandlePermanent(host);
    // Only a control that a dialog made from its template is replaced.
    auto* ownerDlg = dynamic_cast<CDialog*>(hostWnd);
    if (!ownerDlg)
        return FALSE;
    auto slot = std::find_if(ownerDlg->m_controls.begin(), ownerDlg->m_controls.end(),
                             [old](const std::unique_ptr<CWnd>& c) { return c.get() == old; });
    if (slot == ownerDlg->m_controls.end())
        return FALSE;
    const QRect g = ow->geometry();
    // Built from left plus width, because QRect::right is one less: left 10 and width 50 give
    // right() 59, while the CRect needs 60.
    const CRect rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    const std::string text = old->GetWindowText();
    // Visibility and enabling are taken from the widget as it is now, not from the style it was
    // created with.
    DWORD style = old->GetStyle() & ~(WS_VISIBLE | WS_DISABLED);
    if (!ow->isHidden())
        style |= WS_VISIBLE;
    if (!ow->isEnabled())
        style |= WS_DISABLED;
    BOOL ok = FALSE;
    // The class of pWnd decides which Create is called, as their parameters differ. A class not
    // listed goes through CreateEx with no class name.
    if (auto* sb = dynamic_cast<CScrollBar*>(pWnd))
        ok = sb->Create(style, rect, hostWnd, nID);
    else if (auto* cb = dynamic_cast<CComboBox*>(pWnd))
        ok = cb->Create(style, rect, hostWnd, nID);
    else if (auto* ed = dynamic_cast<CEdit*>(pWnd)) {
        ok = ed->Create(style, rect, hostWnd, nID);
        if (ok)
            ed->SetWindowText(text);
    } else if (auto* lb = dynamic_cast<CListBox*>(pWnd))
        ok = lb->Create(style, rect, hostWnd, nID);
    else if (auto* lc = dynamic_cast<CListCtrl*>(pWnd))
        ok = lc->Create(style, rect, hostWnd, nID);
    else if (auto* tc = dynamic_cast<CTreeCtrl*>(pWnd))
        ok = tc->Create(style, rect, hostWnd, nID);
    else if (auto* sp = dynamic_cast<CSpinButtonCtrl*>(pWnd))
        ok = sp->Create(style, rect, hostWnd, nID);
    else if (auto* sl = dynamic_cast<CSliderCtrl*>(pWnd))
        ok = sl->Create(style, rect, hostWnd, nID);
    else if (auto* pc = dynamic_cast<CProgressCtrl*>(pWnd))
        ok = pc->Create(style, rect, hostWnd, nID);
    else if (auto* bt = dynamic_cast<CButton*>(pWnd))
        ok = bt->Create(text.c_str(), style, rect, hostWnd, nID);
    else if (auto* st = dynamic_cast<CStatic*>(pWnd))
        ok = st->Create(text.c_str(), style, rect, hostWnd, nID);
    else
        ok = pWnd->CreateEx(0, nullptr, text.c_str(), style, rect, hostWnd, nID);
    if (!ok || !pWnd->GetSafeHwnd())
        return FALSE;
    // The new window takes the old one's place in the stacking and tab order.
    QWidget* nw = pWnd->GetSafeHwnd();
    nw->stackUnder(ow);
    // Must run while the old widget still exists, since it marks the position for both the
    // stacking and the tab order.
    QWidget::setTabOrder(ow, nw);
    if (auto* b = qobject_cast<QAbstractButton*>(ow))
        if (QButtonGroup* group = b->group()) {
            // The new button takes over the old one's group, so the radio buttons keep excluding
            // each other; a replacement that is no button just leaves the group.
            group->removeButton(b);
            if (auto* nb = qobject_cast<QAbstractButton*>(nw)) {
                nb->setAutoExclusive(false);
                group->addButton(nb);
            }
        }
    old->DestroyWindow();
    // Deletes the old control object, so old and ow must not be used from here on. The window is
    // destroyed first, while its object still exists.
    ownerDlg->m_controls.erase(slot);
    // Called last, so the class's own setup sees the new window complete and the old control gone.
    pWnd->PreSubclassWindow();
    return TRUE;
}
