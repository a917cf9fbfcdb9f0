#pragma once
// Plays the role of the toolbar kit's user-tools page: the user's tools
// listed, added, removed and reordered, each with its name, program,
// arguments (one per line) and initial folder. Works on a copy; OK checks
// every tool and hands the list to the tools manager.
#include <vector>

#include <QListWidget>
#include <QPointer>

#include "platform/CDialog.h"
#include "platform/CUserTools.h"

class CUserToolsDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 30804,
        IDC_TOOLS_LABEL = 1200,
        IDC_NEW = 1201,
        IDC_DELETE = 1202,
        IDC_UP = 1203,
        IDC_DOWN = 1204,
        IDC_NAME_LABEL = 1205,
        IDC_NAME = 1206,
        IDC_PROGRAM_LABEL = 1207,
        IDC_PROGRAM = 1208,
        IDC_BROWSE_PROGRAM = 1209,
        IDC_ARGUMENTS_LABEL = 1210,
        IDC_ARGUMENTS = 1211,
        IDC_FOLDER_LABEL = 1212,
        IDC_FOLDER = 1213,
        IDC_BROWSE_FOLDER = 1214,
    };

    CUserToolsDlg(CUserToolsManager& tools, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    bool OnCommand(UINT id) override;
    void OnOK() override;

    QListWidget* ToolList() const { return mList; }
    const std::vector<CUserTool>& EditedTools() const { return mTools; }
    bool SelectTool(int row);

private:
    void FillList();
    void LoadFields();
    void StoreFields();
    void UpdateControls();
    void OnNew();
    void OnDelete();
    void OnMove(int delta);
    void OnBrowseProgram();
    void OnBrowseFolder();

    CUserToolsManager& mManager;
    std::vector<CUserTool> mTools;
    QPointer<QListWidget> mList;
    bool mFilling = false;
};
