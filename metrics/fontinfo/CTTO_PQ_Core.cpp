/*
 * Runs the life of a page: it loads the fields, moves them to and from the controls, detects edits
 * and hands control notifications to the page. Opening loads, writes and then takes a snapshot of
 * the controls, which ControlsChanged later compares with a fresh one. The counters m_writing and
 * m_quiet are raised around UpdateData, so that WindowProc holds back notifications caused by a
 * write and FailWith shows no message in a quiet read. The exchange functions at the end are for
 * the pages' DoDataExchange and stop a bad read through Fail.
 */
#include "metrics/fontinfo/CTTO_PQ_Core.h"

#include <charconv>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "core/AppServices.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/CPanelDlg.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

CTTO_PQ_Core::CTTO_PQ_Core(UINT templateId, CWnd* parent) : CDialog(templateId, parent), m_pageTemplate(templateId) {}

void CTTO_PQ_Core::EnableItem(UINT id, bool enable)
{
    // An id without a control is passed over, so a list may name controls that the page lacks.
    if (CWnd* item = GetDlgItem(int(id)))
        item->EnableWindow(enable ? TRUE : FALSE);
}

void CTTO_PQ_Core::EnableItems(const UINT* ids, int count, bool enable)
{
    for (int i = 0; i < count; ++i)
        EnableItem(ids[i], enable);
}

bool CTTO_PQ_Core::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadFromFontInfo();
    WriteControls();
    MarkLoaded();
    return true;
}

// Makes one string for each widget below the page. Check state and combo row are appended, since
// the text alone may not show them: a checked button "Bold" gives "Bold|1". Without a window the
// state is empty.
std::vector<std::string> CTTO_PQ_Core::ControlState() const
{
    std::vector<std::string> state;
    QWidget* page = GetSafeHwnd();
    if (!page)
        return state;
    for (QWidget* w : page->findChildren<QWidget*>())
    {
        std::string text;
        GetControlWidgetText(w, text);
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text += button->isChecked() ? "|1" : "|0";
        if (auto* combo = qobject_cast<QComboBox*>(w))
            text += "|" + std::to_string(combo->currentIndex());
        state.push_back(text);
    }
    return state;
}

void CTTO_PQ_Core::MarkLoaded()
{
    // Has to run after the values are written, or the page's own writing would count as a change.
    m_loaded = ControlState();
    m_edited = false;
}

bool CTTO_PQ_Core::ControlsChanged() const { return m_edited || ControlState() != m_loaded; }

void CTTO_PQ_Core::OnOK() { SendToHostDialog(*this, IDOK); }

void CTTO_PQ_Core::OnCancel() { SendToHostDialog(*this, IDCANCEL); }

bool CTTO_PQ_Core::ReadControls() { return UpdateData(TRUE) != FALSE; }

bool CTTO_PQ_Core::ReadControlsQuietly()
{
    // A field that does not read (yet) must not take the focus or select its
    // text: the user is still typing in it ("-" before the digits).
    QWidget* focus = QApplication::focusWidget();
    // Cursor and selection are saved before the read, which may move the focus to a failing field.
    // A selStart of -1 stands for no selection.
    auto* edit = qobject_cast<QLineEdit*>(focus);
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selStart = edit && edit->hasSelectedText() ? edit->selectionStart() : -1;
    const int selLength = edit && edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    ++m_quiet;
    const bool ok = UpdateData(TRUE) != FALSE;
    --m_quiet;
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus();
    if (edit)
    {
        // The cursor goes back to the end of the selection where it was. With characters 2 to 4
        // selected and the cursor at 2, setSelection(5, -3) selects them from right to left and
        // leaves the cursor at 2.
        if (selStart < 0)
        {
            edit->deselect();
            edit->setCursorPosition(cursor);
        }
        else if (cursor == selStart)
            edit->setSelection(selStart + selLength, -selLength);
        else
            edit->setSelection(selStart, selLength);
    }
    return ok;
}

void CTTO_PQ_Core::WriteControls()
{
    // Filling controls can raise change notifications; while the count is above zero, WindowProc
    // passes only clicks to OnControl. A count, unlike a flag, also works for nested writes.
    ++m_writing;
    UpdateData(FALSE);
    --m_writing;
}

CRect CTTO_PQ_Core::TakePlaceholder(UINT id)
{
    QWidget* frame = GetDlgItemWidget(id);
    if (!frame)
        return CRect();
    const QRect g = frame->geometry();
    frame->hide();
    // QRect's right and bottom are the last pixel inside, while CRect's lie one past it: left 10
    // and width 50 give 59 in Qt and 60 here.
    return CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
}

void CTTO_PQ_Core::SetButtonPicture(UINT id, UINT picture, const char* tooltip)
{
    SetControlPicture(this, id, picture, tooltip);
}

LRESULT CTTO_PQ_Core::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control's WM_COMMAND carries its window in lParam; menus and accelerators send 0. OK and
    // Cancel skip OnControl and go to the base class.
    if (message == WM_COMMAND && lParam != 0)
    {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id != IDOK && id != IDCANCEL && (m_writing == 0 || code == BN_CLICKED) && OnControl(id, code))
            return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

namespace
{
// The callers do not return after this call, so they count on Fail leaving the exchange, as it
// does in MFC by throwing.
void FailWith(CDataExchange* pDX, const char* text)
{
    auto* page = dynamic_cast<CTTO_PQ_Core*>(pDX->m_pDlgWnd);
    if (!page || !page->IsQuiet())
        ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconExclamation);
    pDX->Fail();
}

template <class T>
void ExchangeNumber(CDataExchange* pDX, int id, T& value, const char* format, const char* prompt)
{
    // Comes before the parse because Fail, as in MFC, puts the focus on the control prepared last.
    pDX->PrepareEditCtrl(id);
    auto* dialog = dynamic_cast<CDialog*>(pDX->m_pDlgWnd);
    if (!dialog || !dialog->GetDlgItem(id))
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        dialog->SetDlgItemText(id, std::to_string(value));
        return;
    }
    int64_t parsed = 0;
    if (!ParseDialogInteger(dialog->GetDlgItemText(id), format, parsed))
        FailWith(pDX, prompt);
    value = static_cast<T>(parsed);
}
} // namespace

void DDX_PageInt(CDataExchange* pDX, int id, int32_t& value)
{
    ExchangeNumber(pDX, id, value, "%d", "Please enter an integer.");
}

void DDX_PageIntRange(CDataExchange* pDX, int id, int32_t& value, int32_t lowest, int32_t highest)
{
    // Reads into a copy, so a number out of range does not reach the caller's value: with 0 to
    // 100, "150" fails and the old value stays.
    int32_t parsed = value;
    DDX_PageInt(pDX, id, parsed);
    if (!pDX->m_bSaveAndValidate)
        return;
    if (parsed < lowest || parsed > highest)
    {
        const std::string text = "Please enter an integer between " + std::to_string(lowest) + " and " +
                                 std::to_string(highest) + ".";
        FailWith(pDX, text.c_str());
    }
    value = parsed;
}

void DDX_PageDoubleRange(CDataExchange* pDX, int id, double& value, double lowest, double highest)
{
    double parsed = value;
    DDX_PageDouble(pDX, id, parsed);
    if (!pDX->m_bSaveAndValidate)
        return;
    // Written as a negated test so that NaN, which compares false with everything, is refused too.
    if (!(parsed >= lowest && parsed <= highest))
    {
        char text[128];
        std::snprintf(text, sizeof text, "Please enter a number between %g and %g.", lowest, highest);
        FailWith(pDX, text);
    }
    value = parsed;
}

std::string FormatHex16(uint32_t value)
{
    char text[16];
    // Pads to at least four digits: 0x41 gives "0041".
    std::snprintf(text, sizeof text, "%.4X", value);
    return text;
}

bool ParsePageHex(const std::string& text, uint32_t limit, uint32_t& value)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    // The prefix is dropped only if something follows it. A bare "0x" stays whole and fails below,
    // where parsing stops at the x.
    if (b - a > 2 && text[a] == '0' && (text[a + 1] == 'x' || text[a + 1] == 'X'))
        a += 2;
    if (a == b)
        return false;
    uint32_t parsed = 0;
    auto result = std::from_chars(text.data() + a, text.data() + b, parsed, 16);
    // The end pointer must reach the end of the text, so "20g" is refused; value is written only
    // on success.
    if (result.ec != std::errc() || result.ptr != text.data() + b || parsed > limit)
        return false;
    value = parsed;
    return true;
}

void DDX_PageHex16(CDataExchange* pDX, int id, std::string& text, uint16_t& value)
{
    // Writing shows text and ignores value, so the page has to format the number into text
    // beforehand.
    DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate)
        return;
    if (text.find_first_not_of(" \t") == std::string::npos)
        return;
    uint32_t parsed = 0;
    if (!ParsePageHex(text, 0xFFFF, parsed))
    {
        pDX->PrepareEditCtrl(id);
        FailWith(pDX, "Please enter a hexadecimal number between 0 and FFFF.");
    }
    value = uint16_t(parsed);
}

void DDX_PageUInt(CDataExchange* pDX, int id, uint32_t& value)
{
    ExchangeNumber(pDX, id, value, "%u", "Please enter a positive integer.");
}

void DDX_PageComboText(CDataExchange* pDX, int id, std::string& value)
{
    if (pDX->m_bSaveAndValidate)
    {
        DDX_CBString(pDX, id, value);
        return;
    }
    pDX->PrepareCtrl(id);
    if (auto* combo = dynamic_cast<CComboBox*>(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(id) : nullptr))
    {
        // The selection is cleared first, because clearing it also empties the edit field, as in
        // Win32, and would wipe out the text.
        combo->SetCurSel(-1);
        combo->SetWindowText(value);
    }
}

void DDX_PageRow(CDataExchange* pDX, int id, int& value)
{
    // Value 3 selects index 2. Both 0 and 1 show the first row, so a 0 comes back from a read as
    // 1.
    int index = value > 0 ? value - 1 : 0;
    DDX_CBIndex(pDX, id, index);
    if (pDX->m_bSaveAndValidate)
        value = index + 1;
}

bool ParsePageReal(const std::string& text, double& value)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    const char* first = text.data() + a;
    // std::from_chars accepts no leading plus sign, so it is skipped by hand; a plus alone is then
    // refused as empty.
    if (a < b && *first == '+')
        ++first;
    const char* last = text.data() + b;
    if (first == last)
        return false;
    double parsed = 0;
    auto result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = parsed;
    return true;
}

void DDX_PageDouble(CDataExchange* pDX, int id, double& value)
{
    pDX->PrepareEditCtrl(id);
    auto* dialog = dynamic_cast<CDialog*>(pDX->m_pDlgWnd);
    if (!dialog || !dialog->GetDlgItem(id))
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        char text[64];
        // std::to_chars gives the shortest text that reads back as the same number, with a point
        // in any locale. It writes no terminator, hence the end pointer.
        auto result = std::to_chars(text, text + sizeof text, value);
        dialog->SetDlgItemText(id, std::string(text, result.ptr));
        return;
    }
    if (!ParsePageReal(dialog->GetDlgItemText(id), value))
        FailWith(pDX, "Please enter a number.");
}
