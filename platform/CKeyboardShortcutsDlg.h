#pragma once
// Plays the role of the toolbar kit's keyboard-shortcut list dialog (modal):
// every menu command with its shortcut; a shortcut is assigned, removed, or
// all are reset to the menus' defaults. A key that another command has is
// refused with a message.
#include <QKeySequenceEdit>
#include <QPointer>
#include <QTreeWidget>

#include "platform/CDialog.h"

class CKeyboardShortcuts;

class CKeyboardShortcutsDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 30802,
        IDC_COMMANDS_LABEL = 1200,
        IDC_COMMANDS = 1201,
        IDC_KEY_LABEL = 1202,
        IDC_KEY = 1203,
        IDC_ASSIGN = 1204,
        IDC_REMOVE = 1205,
        IDC_RESET_ALL = 1206,
        IDC_STATE = 1207,
    };

    CKeyboardShortcutsDlg(CKeyboardShortcuts& keys, CWnd* parent);

    bool OnInitDialog() override;
    bool OnCommand(UINT id) override;

    QTreeWidget* CommandList() const { return mList; }
    QKeySequenceEdit* KeyEdit() const { return mKey; }
    bool SelectCommand(UINT id);
    UINT SelectedCommand() const;

private:
    void Fill();
    void OnAssign();
    void OnRemove();
    void OnResetAll();

    CKeyboardShortcuts& mKeys;
    QPointer<QTreeWidget> mList;
    QPointer<QKeySequenceEdit> mKey;
};
