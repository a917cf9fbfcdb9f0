#pragma once
// Plays the role of the toolbar kit's customisation dialog (modeless): which
// toolbars show, user toolbars created, renamed, deleted and filled with
// commands taken from the menus, and a toolbar reset.
#include <functional>

#include <QComboBox>
#include <QListWidget>
#include <QPointer>

#include "platform/CDialog.h"

class CToolBarKit;

class CToolbarCustomizeDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 30801,
        IDC_TOOLBARS_LABEL = 1100,
        IDC_TOOLBARS = 1101,
        IDC_NAME_LABEL = 1102,
        IDC_NAME = 1103,
        IDC_NEW = 1104,
        IDC_RENAME = 1105,
        IDC_DELETE = 1106,
        IDC_RESET = 1107,
        IDC_COMMANDS_LABEL = 1108,
        IDC_COMMANDS = 1109,
        IDC_ADD = 1110,
        IDC_REMOVE = 1111,
        IDC_SEPARATOR = 1112,
        IDC_BUTTONS_LABEL = 1113,
        IDC_BUTTONS = 1114,
        IDC_IMAGE_LABEL = 1115,
        IDC_IMAGE = 1116,
        IDC_USER_TOOLS = 1117,
    };

    explicit CToolbarCustomizeDlg(CToolBarKit& kit);
    ~CToolbarCustomizeDlg() override;

    bool OnInitDialog() override;
    bool OnCommand(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

    // The lists, for the user and for tests: rows of the toolbar list are the
    // listed toolbars then the user toolbars; rows of the command list follow
    // the menus.
    QListWidget* ToolbarList() const { return mToolbars; }
    QListWidget* CommandList() const { return mCommands; }
    QListWidget* ButtonList() const { return mButtons; }
    QComboBox* ImageChoice() const { return mImage; }
    // The bar id of the selected toolbar row (0 when none).
    UINT SelectedToolbar() const;
    bool SelectToolbar(UINT barId);
    bool SelectCommand(UINT commandId);
    // Called once when the dialog closes (the owner saves the bar state).
    void SetClosedHandler(std::function<void()> handler) { mClosed = std::move(handler); }

private:
    void FillToolbars();
    void FillButtons();
    void UpdateControls();
    void OnToolbarChecked(int row, bool on);
    void OnNew();
    void OnRename();
    void OnDelete();
    void OnReset();
    void OnAdd(bool separator);
    void OnRemove();
    void OnImageChosen(int index);
    void FillCommands();
    void OnUserTools();

    CToolBarKit& mKit;
    QPointer<QListWidget> mToolbars;
    QPointer<QListWidget> mCommands;
    QPointer<QListWidget> mButtons;
    QPointer<QComboBox> mImage;
    bool mFilling = false;
    std::function<void()> mClosed;
};
