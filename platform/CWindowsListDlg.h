#pragma once
// Plays the role of the toolbar kit's windows-list dialog (modal): the
// document windows of an MDI frame, one of which can be activated or closed.
#include <QListWidget>
#include <QPointer>

#include "platform/CDialog.h"

class CMDIFrameWnd;

class CWindowsListDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 30803,
        IDC_LABEL = 1300,
        IDC_WINDOWS = 1301,
        IDC_ACTIVATE = 1302,
        IDC_CLOSE_WINDOW = 1303,
    };

    explicit CWindowsListDlg(CMDIFrameWnd* frame);

    bool OnInitDialog() override;
    bool OnCommand(UINT id) override;
    QListWidget* WindowList() const { return mList; }

private:
    void Fill();
    void OnActivate();
    void OnCloseWindow();

    CMDIFrameWnd* mFrame;
    QPointer<QListWidget> mList;
};
