#pragma once
// The base of every page that lives inside another dialog (option pages,
// info pages, side and floating panels): a modeless child dialog whose Enter
// and Escape do nothing, with a toolbar it may create inside itself whose
// buttons are refreshed on idle and whose tooltips are the string-table
// texts of their command ids after the first line break.
#include <cstdint>

#include "platform/CDialog.h"
#include "platform/CToolTipCtrl.h"
#include "ui/controls/CMyToolBarCtrl.h"

class CPanelDlg : public CDialog
{
public:
    explicit CPanelDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CPanelDlg() override;

    // Runs the base, then marks the page's controls as existing.
    bool OnInitDialog() override;
    // Enter and Escape inside a panel neither close nor destroy it.
    void OnOK() override;
    void OnCancel() override;

    // Refreshes the toolbar's buttons against the panel (when it has a window).
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // TTN_NEEDTEXTA / TTN_NEEDTEXTW: the tip of the tool's command id.
    BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

    // The tip of a command: its string-table text after the first line
    // break (empty without one).
    static std::string ToolTipOfCommand(UINT id);

    CMyToolBarCtrl m_toolbar;
    // 0 until OnInitDialog has run, then 1.
    int32_t m_initialised = 0;

    DECLARE_MESSAGE_MAP()
};

// A page of a dialog (option, info and property pages): its OK and Cancel,
// which Enter and Escape inside it reach, go to the dialog as commands 1
// and 2, so the keys act on the whole dialog.
void SendToHostDialog(CWnd& page, UINT command);
