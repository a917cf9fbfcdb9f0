/*
 * Sends the combo box's three search messages through FindComboString, which asks the bound
 * drop-down list while case counts and the combo's own handling otherwise. EnsureListSubclassed or
 * the first colour request that reaches OnCtlColor binds the parts, and Unsubclass lets them go on
 * destruction. m_bRefreshing tells the colour handler that the list is only being dropped to bind
 * it, and m_bBusy keeps SelectExactMatch from nesting.
 */
#include "ui/controls/CComboBoxCS.h"

#include <string>

#include "platform/CWinApp.h"
#include "platform/GDI.h"

namespace {

// Resolved on first need and kept for the life of the process.
bool gComboBoxInfoMissing = false;
CComboBoxCS::ComboBoxInfoFn gComboBoxInfo = nullptr;

// Once a null function has been set, this keeps answering null instead of falling back to the
// system's function.
CComboBoxCS::ComboBoxInfoFn ComboBoxInfoFunction()
{
    if (gComboBoxInfoMissing)
        return nullptr;
    if (!gComboBoxInfo)
        gComboBoxInfo = &GetComboBoxInfo;
    return gComboBoxInfo;
}

} // namespace

BEGIN_MESSAGE_MAP(CComboBoxCS, CComboBox)
ON_MESSAGE(CB_FINDSTRING, OnFindString)
ON_MESSAGE(CB_FINDSTRINGEXACT, OnFindStringExact)
ON_MESSAGE(CB_SELECTSTRING, OnSelectString)
ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColorEdit)
ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColorListBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CComboBoxCS::CComboBoxCS() = default;

CComboBoxCS::~CComboBoxCS()
{
    // The parts belong to the combo widget, not to these objects.
    Unsubclass();
}

void CComboBoxCS::SetComboBoxInfoFunction(ComboBoxInfoFn fn)
{
    gComboBoxInfo = fn;
    // The flag has to change with the pointer: a null pointer alone would make the next lookup
    // install the system's function again.
    gComboBoxInfoMissing = fn == nullptr;
}

void CComboBoxCS::Unsubclass()
{
    if (m_list.IsWindow())
        m_list.UnsubclassWindow();
    if (m_edit.IsWindow())
        m_edit.UnsubclassWindow();
}

void CComboBoxCS::OnDestroy()
{
    Unsubclass();
    CComboBox::DefWindowProc(WM_DESTROY, 0, 0);
}

void CComboBoxCS::EnsureListSubclassed(BOOL trickAllowed)
{
    if (!GetCaseSensitive() || m_list.IsWindow())
        return;
    // This way needs no visible change, so it is tried before the drop-down.
    if (ComboBoxInfoFn fn = ComboBoxInfoFunction()) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(COMBOBOXINFO);
        if (fn(GetSafeHwnd(), &info) && info.hwndList)
            m_list.SubclassWindow(info.hwndList);
    }
    if (!m_list.IsWindow() && trickAllowed) {
        // Dropping the list down makes it ask for its colours, which binds it.
        m_bRefreshing = 1;
        // Drawing is off while the list opens and closes; turning it on again does not repaint by
        // itself, hence the Invalidate.
        SendMessage(WM_SETREDRAW, FALSE, 0);
        SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
        SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
        SendMessage(WM_SETREDRAW, TRUE, 0);
        Invalidate();
        m_bRefreshing = 0;
    }
}

int CComboBoxCS::FindComboString(int start, LPCTSTR text, BOOL exact)
{
    // An empty or null text is still searched for, but is not worth dropping the list down.
    if (text && *text)
        EnsureListSubclassed(TRUE);
    if (GetCaseSensitive() && m_list.IsWindow())
        return int(m_list.SendMessage(exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING, WPARAM(start), LPARAM(text)));
    const int found =
        int(CComboBox::DefWindowProc(exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING, WPARAM(start), LPARAM(text)));
    // The combo's own search ignores case: "ABC" may find "abc", which the comparison below then
    // turns into CB_ERR.
    if (!GetCaseSensitive() || found == CB_ERR)
        return found;
    // The list could not be reached: only an item equal to the text counts.
    std::string item;
    GetLBText(found, item);
    return text && item == text ? found : CB_ERR;
}

LRESULT CComboBoxCS::OnFindString(WPARAM wParam, LPARAM lParam)
{
    return FindComboString(int(wParam), reinterpret_cast<LPCTSTR>(lParam), FALSE);
}

LRESULT CComboBoxCS::OnFindStringExact(WPARAM wParam, LPARAM lParam)
{
    return FindComboString(int(wParam), reinterpret_cast<LPCTSTR>(lParam), TRUE);
}

LRESULT CComboBoxCS::OnSelectString(WPARAM wParam, LPARAM lParam)
{
    const int found = FindComboString(int(wParam), reinterpret_cast<LPCTSTR>(lParam), FALSE);
    // A failed search leaves the present selection alone.
    if (found != CB_ERR)
        SendMessage(CB_SETCURSEL, WPARAM(found), 0);
    return found;
}

LRESULT CComboBoxCS::OnCtlColor(UINT message, HDC dc, HWND part, UINT kind)
{
    // The list is bound only while case counts, the edit field in either setting.
    if (GetCaseSensitive() && kind == CTLCOLOR_LISTBOX) {
        if (part && !m_list.IsWindow()) {
            m_list.SubclassWindow(part);
            if (m_bRefreshing)
                return LRESULT(GetStockObject(NULL_BRUSH)); // nothing painted during the trick
        }
    } else if (kind == CTLCOLOR_EDIT && part && !m_edit.IsWindow()) {
        m_edit.SubclassWindow(part);
    }
    return CComboBox::DefWindowProc(message, WPARAM(dc), LPARAM(part));
}

LRESULT CComboBoxCS::OnCtlColorEdit(WPARAM wParam, LPARAM lParam)
{
    return OnCtlColor(WM_CTLCOLOREDIT, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), CTLCOLOR_EDIT);
}

LRESULT CComboBoxCS::OnCtlColorListBox(WPARAM wParam, LPARAM lParam)
{
    return OnCtlColor(WM_CTLCOLORLISTBOX, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                      CTLCOLOR_LISTBOX);
}

BOOL CComboBoxCS::OnChildNotify(UINT code)
{
    // Typing must not make the list drop down, so only the combo-box information may bind it here.
    if (code == CBN_EDITCHANGE)
        EnsureListSubclassed(FALSE);
    else if (code == CBN_DROPDOWN)
        SelectExactMatch();
    return FALSE; // the parent is told as well
}

void CComboBoxCS::SelectExactMatch()
{
    if (m_bBusy || m_list.IsWindow())
        return;
    // The search below may drop the list to bind it, which can raise CBN_DROPDOWN again; the flag
    // turns that nested call away.
    m_bBusy = 1;
    const std::string text = GetWindowText();
    // Starting at -1 searches from the first item; without a match CB_ERR, which is -1, clears the
    // selection.
    SetCurSel(int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()))));
    SetWindowText(text); // selecting an item replaced it
    // Puts the caret behind the last character with nothing selected.
    SetEditSel(int(text.size()), -1);
    m_bBusy = 0;
}

BOOL CComboBoxCS::PreTranslateInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kTabCommand, 0);
        // The key is used up even when there is no main window to tell.
        return TRUE;
    }
    return CComboBox::PreTranslateInput(message, wParam, lParam);
}
