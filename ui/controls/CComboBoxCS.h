#pragma once
// A combo box whose searches respect case while its case-sensitive flag is
// on. The searches run in its drop-down list, reached through the system's
// combo-box information or, failing that, by dropping the list down once
// unseen so that it asks for its colours; the edit field is bound when it
// first asks for colours. Tab in the box goes to the main window as the
// Tab accelerator's command instead of moving the focus.
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/GDI.h"
#include "ui/controls/CListBoxCS.h"

class CComboBoxCS : public CComboBox
{
public:
    // The command of the main window's Tab accelerator.
    static constexpr UINT kTabCommand = 33078;

    CComboBoxCS();
    ~CComboBoxCS() override;

    BOOL GetCaseSensitive() const { return m_list.m_bCaseSensitive; }
    void SetCaseSensitive(BOOL on) { m_list.SetCaseSensitive(on); }

    // The function that answers the combo-box information; null records it
    // as missing for the rest of the process (the default is the system's).
    using ComboBoxInfoFn = BOOL (*)(HWND, PCOMBOBOXINFO);
    static void SetComboBoxInfoFunction(ComboBoxInfoFn fn);

    int FindComboString(int start, LPCTSTR text, BOOL exact);
    void EnsureListSubclassed(BOOL trickAllowed);
    void SelectExactMatch();
    // The colour request of a part (CTLCOLOR_EDIT or CTLCOLOR_LISTBOX).
    LRESULT OnCtlColor(UINT message, HDC dc, HWND part, UINT kind);

    BOOL OnChildNotify(UINT code) override;
    BOOL PreTranslateInput(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEdit m_edit;
    int m_bBusy = 0;
    int m_bRefreshing = 0;
    CListBoxCS m_list;

protected:
    LRESULT OnFindString(WPARAM wParam, LPARAM lParam);
    LRESULT OnFindStringExact(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectString(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorEdit(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorListBox(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

private:
    void Unsubclass();

    DECLARE_MESSAGE_MAP()
};
