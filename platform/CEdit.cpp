/*
 * Runs an edit control on a Qt widget, a QLineEdit for one line or a QPlainTextEdit when
 * ES_MULTILINE is set. Text, selection, length limit and read-only state are changed through
 * window messages: the methods pack their arguments into SendMessage, and DefWindowProc turns the
 * message into calls on the widget. EditDefaultMessage holds the single-line part as a free
 * function, so it works on a bare widget too. In the other direction, Qt's textChanged signal and
 * the focus messages reach the parent as WM_COMMAND through Notify.
 */
#include "platform/CEdit.h"

#include <algorithm>
#include <cstring>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include "platform/CDialog.h"
#include "platform/ControlNotify.h"

// Answers false, with result untouched, for a widget that is no QLineEdit or a message not listed,
// so the caller can go on with its own handling.
bool EditDefaultMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return false;
    switch (message) {
    case WM_SETTEXT:
        edit->setText(lParam ? QString::fromStdString(reinterpret_cast<const char*>(lParam)) : QString());
        result = TRUE;
        return true;
    // Counts bytes of UTF-8, not characters: "é" gives 2. WM_GETTEXT copies the same bytes, so the
    // two agree on the buffer size.
    case WM_GETTEXTLENGTH: result = LRESULT(edit->text().toStdString().size()); return true;
    case WM_GETTEXT: {
        result = CopyTextToMessageBuffer(edit->text().toStdString(), wParam, lParam);
        return true;
    }
    case EM_SETSEL: {
        const int length = int(edit->text().size());
        const int start = int(intptr_t(wParam));
        const int end = int(lParam);
        // A negative start removes the selection, and a negative end means the end of the text.
        // With "hello", (1, 3) selects 2 characters from position 1, and (0, -1) selects all 5.
        if (start < 0) {
            edit->deselect();
        } else {
            const int from = std::min(start, length);
            const int to = end < 0 ? length : std::min(end, length);
            edit->setSelection(from, to - from);
        }
        result = 0;
        return true;
    }
    case EM_GETSEL: {
        // Without a selection both positions are the cursor's.
        int start = edit->cursorPosition(), end = start;
        if (edit->hasSelectedText()) {
            start = edit->selectionStart();
            end = start + int(edit->selectedText().size());
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
        // Each half of the result has only 16 bits; the DWORDs behind wParam and lParam carry
        // larger positions whole.
        result = MAKELRESULT(start, end);
        return true;
    }
    case EM_LIMITTEXT:
        // 0 restores the limit of 32767. The upper bound keeps the value positive when it is cast
        // to int.
        edit->setMaxLength(wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 32767);
        result = 0;
        return true;
    default: return false;
    }
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is forced on because Notify sends nothing without it.
    return CWnd::Create("EDIT", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CEdit::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const DWORD style = DWORD(cs.style);
    if (style & ES_MULTILINE) {
        auto* text = new QPlainTextEdit(parent);
        text->setReadOnly((style & ES_READONLY) != 0);
        // Lines wrap at the edge unless the edit scrolls sideways; its own
        // bars scroll it (WS_HSCROLL and WS_VSCROLL add no window bars).
        if (style & (ES_AUTOHSCROLL | WS_HSCROLL))
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab would otherwise be typed into the text and keyboard users could not leave the
        // control.
        text->setTabChangesFocus(true);
        QObject::connect(text, &QPlainTextEdit::textChanged, Context(), [this]() { Notify(EN_CHANGE); });
        return text;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // The signal also fires when code changes the text, so WM_SETTEXT with a different text sends
    // EN_CHANGE as well.
    QObject::connect(edit, &QLineEdit::textChanged, Context(), [this](const QString&) { Notify(EN_CHANGE); });
    return edit;
}

// Packs the control id into the low word and the notification code into the high word of wParam,
// with the widget handle in lParam.
void CEdit::Notify(UINT code)
{
    if (CWnd* parent = GetParent(); parent && (GetStyle() & WS_CHILD))
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (EditDefaultMessage(GetSafeHwnd(), message, wParam, lParam, result))
        return result;
    if (auto* text = qobject_cast<QPlainTextEdit*>(GetSafeHwnd())) {
        switch (message) {
        case WM_SETTEXT:
            text->setPlainText(lParam ? QString::fromStdString(reinterpret_cast<const char*>(lParam)) : QString());
            return TRUE;
        case WM_GETTEXTLENGTH: return LRESULT(text->toPlainText().toStdString().size());
        case WM_GETTEXT: return CopyTextToMessageBuffer(text->toPlainText().toStdString(), wParam, lParam);
        default: break;
        }
    }
    switch (message) {
    case EM_SETREADONLY:
        if (auto* e = qobject_cast<QLineEdit*>(GetSafeHwnd()))
            e->setReadOnly(wParam != 0);
        else if (auto* t = qobject_cast<QPlainTextEdit*>(GetSafeHwnd()))
            t->setReadOnly(wParam != 0);
        // The style bit is kept in step with the widget, which only read it at creation.
        if (wParam)
            m_style |= ES_READONLY;
        else
            m_style &= ~ES_READONLY;
        return TRUE;
    case WM_SETFOCUS: Notify(EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(EN_KILLFOCUS); return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly), 0)); }

void CEdit::SetWindowText(const std::string& text) { SendMessage(WM_SETTEXT, 0, LPARAM(text.c_str())); }

// Asks for the length first and adds one byte for the terminating zero. For "abc" the buffer has 4
// bytes, 3 are reported as copied, and the resize drops the zero.
std::string CEdit::GetWindowText() const
{
    auto* self = const_cast<CEdit*>(this);
    const LRESULT length = self->SendMessage(WM_GETTEXTLENGTH, 0, 0);
    std::string text(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
    const LRESULT got = self->SendMessage(WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    text.resize(size_t(std::max<LRESULT>(got, 0)));
    return text;
}

void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, WPARAM(intptr_t(start)), LPARAM(end)); }

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
}

void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, WPARAM(std::max(maxChars, 0)), 0); }
