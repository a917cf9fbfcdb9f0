/*
 * Moves values between a window's controls and program variables, in the direction
 * m_bSaveAndValidate sets, and rejects bad input. The value routines first record their control in
 * the CDataExchange through Control, then read or write it; when the control cannot be found they
 * return and the variable keeps its value. The DDV checks look at the variable, while Fail aims at
 * the recorded control, so a check has to follow the exchange of the control it belongs to. Fail
 * throws, so nothing later in the same exchange runs, but variables stored before it keep their
 * new values.
 */
#include "platform/CDataExchange.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CListBox.h"
#include "platform/CScrollBar.h"
#include "platform/CSliderCtrl.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // Recorded even when no such control exists, so Fail and DDV_MaxChars look up this id and not
    // that of an earlier control.
    m_idLastControl = UINT(nIDC);
    m_bEditLastControl = FALSE;
    CWnd* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    return w ? w->GetSafeHwnd() : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (CWnd* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(int(m_idLastControl)) : nullptr) {
        w->SetFocus();
        if (m_bEditLastControl)
            if (auto* e = qobject_cast<QLineEdit*>(w->GetSafeHwnd()))
                e->selectAll();
    }
    // Thrown even when the control is missing. Callers count on not getting control back: the
    // lines after a failed parse would otherwise store a value that was never read.
    throw CUserException();
}

namespace {
CWnd* Control(CDataExchange* pDX, int nIDC, bool edit)
{
    if (edit)
        pDX->PrepareEditCtrl(nIDC);
    else
        pDX->PrepareCtrl(nIDC);
    return pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}

// The text without the blanks around it.
std::string Trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return text.substr(a, b - a);
}

// The whole text as one integer in [lo, hi]; false otherwise.
bool ParseWholeInteger(const std::string& text, long long lo, unsigned long long hi, bool isSigned, long long& out)
{
    const std::string t = Trimmed(text);
    if (t.empty() || (!isSigned && t[0] == '-'))
        return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars accepts neither leading blanks nor a plus sign, hence the trimming above and this
    // skip.
    if (*first == '+')
        ++first;
    long long v = 0;
    auto [end, ec] = std::from_chars(first, last, v, 10);
    // Leftover characters reject the text: "12a" stops at the 'a', so end is not last. A number
    // too big for long long arrives as an error in ec.
    if (ec != std::errc() || end != last)
        return false;
    // The sign is tested before the cast, as a negative number would turn into a huge unsigned
    // one. For an int, "2147483648" fits long long but exceeds hi, 2147483647, and is refused.
    if (v < lo || (v >= 0 && static_cast<unsigned long long>(v) > hi))
        return false;
    out = v;
    return true;
}

// Works like ParseWholeInteger without a range. from_chars ignores the locale, so the decimal sign
// is a point; out is written only on success.
bool ParseWholeReal(const std::string& text, double& out)
{
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (*first == '+')
        ++first;
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last)
        return false;
    out = v;
    return true;
}

// Formats as %g would, but without the locale, so ParseWholeReal can read it back. 1234567 with 6
// digits gives "1.23457e+06", and 0.5 gives "0.5" without trailing zeros.
std::string FormatReal(double value, int digits)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void SetTextIfChanged(CWnd* w, const std::string& text)
{
    if (w && w->GetWindowText() != text)
        w->SetWindowText(text);
}

// Serves the integer overloads of DDX_Text. The limits of T bound the parse, so the cast at the
// end cannot change the number.
template <typename T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value)
{
    CWnd* w = Control(pDX, nIDC, true);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetTextIfChanged(w, std::to_string(value));
        return;
    }
    long long v = 0;
    if (!ParseWholeInteger(w->GetWindowText(), static_cast<long long>(std::numeric_limits<T>::min()),
                           static_cast<unsigned long long>(std::numeric_limits<T>::max()),
                           std::numeric_limits<T>::is_signed, v))
        pDX->Fail();
    value = static_cast<T>(v);
}

template <typename T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    CWnd* w = Control(pDX, nIDC, true);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetTextIfChanged(w, FormatReal(double(value), digits));
        return;
    }
    double v = 0;
    if (!ParseWholeReal(w->GetWindowText(), v))
        pDX->Fail();
    // Checked while still a double: 1e39 is a valid double but lies beyond the largest float,
    // about 3.4e38, and must not reach the cast.
    if (std::is_same_v<T, float> && std::abs(v) > double(std::numeric_limits<float>::max()))
        pDX->Fail();
    value = static_cast<T>(v);
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    CWnd* w = Control(pDX, nIDC, true);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate)
        value = w->GetWindowText();
    else
        SetTextIfChanged(w, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeInteger(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeInteger(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) { ExchangeInteger(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, 15); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, 6); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = int(w->SendMessage(BM_GETCHECK, 0, 0));
    } else {
        // Also corrects the caller's variable: a 5 becomes 0 both there and in the control.
        if (value < 0 || value > 2)
            value = 0;
        w->SendMessage(BM_SETCHECK, WPARAM(value), 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* w = Control(pDX, nIDC, false);
    auto* first = w ? qobject_cast<QAbstractButton*>(w->GetSafeHwnd()) : nullptr;
    if (!first)
        return;
    QList<QAbstractButton*> buttons;
    // The index counts within the QButtonGroup of the button at nIDC. A button without a group
    // forms a list of one, so its value is 0 or -1.
    if (QButtonGroup* group = first->group())
        buttons = group->buttons();
    else
        buttons.push_back(first);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) {
                value = i;
                break;
            }
        return;
    }
    // Every button gets a message, the others to uncheck them; a value outside the list, such as
    // -1, therefore asks for none to be checked.
    for (int i = 0; i < buttons.size(); ++i) {
        CWnd* b = CWnd::FromHandlePermanent(buttons[i]);
        const int check = i == value ? BST_CHECKED : BST_UNCHECKED;
        if (b)
            b->SendMessage(BM_SETCHECK, WPARAM(check), 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    // The detour over intptr_t keeps the sign when widening, so -1 arrives as -1 in a 64-bit
    // WPARAM.
    if (pDX->m_bSaveAndValidate)
        index = int(w->SendMessage(CB_GETCURSEL, 0, 0));
    else
        w->SendMessage(CB_SETCURSEL, WPARAM(intptr_t(index)), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = w->GetWindowText();
        return;
    }
    // A matching item is selected; an edit field shows the text anyway.
    if (w->SendMessage(CB_SELECTSTRING, WPARAM(intptr_t(-1)), LPARAM(value.c_str())) == CB_ERR)
        if ((w->GetStyle() & 0x3) != CBS_DROPDOWNLIST)
            w->SetWindowText(value);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = w->GetWindowText();
        return;
    }
    // Asks for the index of the exact text first and selects it in a second step. Without a match,
    // a drop-down list is left as it is, because it has no edit field to hold the text.
    const LRESULT at = w->SendMessage(CB_FINDSTRINGEXACT, WPARAM(intptr_t(-1)), LPARAM(value.c_str()));
    if (at != CB_ERR)
        w->SendMessage(CB_SETCURSEL, WPARAM(at), 0);
    else if ((w->GetStyle() & 0x3) != CBS_DROPDOWNLIST)
        w->SetWindowText(value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    if (pDX->m_bSaveAndValidate)
        index = int(w->SendMessage(LB_GETCURSEL, 0, 0));
    else
        w->SendMessage(LB_SETCURSEL, WPARAM(intptr_t(index)), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value)
{
    CWnd* w = Control(pDX, nIDC, false);
    if (!w)
        return;
    if (!pDX->m_bSaveAndValidate) {
        w->SendMessage(LB_SELECTSTRING, WPARAM(intptr_t(-1)), LPARAM(value.c_str()));
        return;
    }
    const LRESULT at = w->SendMessage(LB_GETCURSEL, 0, 0);
    // Cleared before the checks, so no selection or an empty item yields an empty string, not the
    // old value.
    value.clear();
    if (at < 0)
        return;
    const LRESULT length = w->SendMessage(LB_GETTEXTLEN, WPARAM(at), 0);
    if (length <= 0)
        return;
    // One char more than the reported length, for the terminator LB_GETTEXT writes; the resize
    // then cuts the string at that terminator.
    std::string text(size_t(length) + 1, '\0');
    w->SendMessage(LB_GETTEXT, WPARAM(at), LPARAM(text.data()));
    text.resize(strnlen(text.data(), text.size()));
    value = text;
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    auto* bar = dynamic_cast<CScrollBar*>(Control(pDX, nIDC, false));
    if (!bar)
        return;
    if (pDX->m_bSaveAndValidate)
        value = bar->GetScrollPos();
    else
        bar->SetScrollPos(value);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(Control(pDX, nIDC, false));
    if (!slider)
        return;
    if (pDX->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // DoDataExchange runs on each UpdateData, in both directions; an object already bound is
    // skipped here so that it is not subclassed twice.
    if (rControl.IsWindow() || !pDX->m_pDlgWnd)
        return;
    pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd))
        pDX->Fail();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        pDX->Fail();
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        pDX->Fail();
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, fails
    // too.
    if (pDX->m_bSaveAndValidate && !(value >= minVal && value <= maxVal))
        pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, std::string const& value, int nChars)
{
    if (pDX->m_bSaveAndValidate && value.size() > size_t(std::max(nChars, 0)))
        pDX->Fail();
    // When loading, the limit goes to the line edit recorded last, so this call belongs right
    // after the DDX_Text of the same control.
    if (!pDX->m_bSaveAndValidate)
        if (CWnd* w = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(int(pDX->m_idLastControl)) : nullptr)
            if (auto* e = qobject_cast<QLineEdit*>(w->GetSafeHwnd()))
                e->setMaxLength(std::max(nChars, 1));
}
