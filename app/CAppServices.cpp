/*
 * Routes the plain libraries' requests for messages, progress and save prompts to real windows,
 * through one static object registered as their service.
 */
#include "app/CAppServices.h"

#include "app/CSaveCloseDlg.h"
#include "app/ErrorLog.h"
#include "core/CommandFailure.h"
#include "app/MessageBoxes.h"
#include "platform/CWinApp.h"

int CAppServices::ShowMessageBox(int dialogId, const std::string& text, int captionId, int style)
{
    return ShowMessageBoxWindowed(dialogId, text, captionId, style);
}

intptr_t CAppServices::SendProgressMessage(int code, intptr_t value)
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return 0;
    return main->SendMessage(2029, WPARAM(code), value);
}

int CAppServices::RunSaveCloseDialog(int kind, const std::string& documentName)
{
    CSaveCloseDlg dlg(AfxGetMainWnd());
    dlg.m_kind = kind;
    dlg.m_name = documentName;
    intptr_t r = dlg.DoModal();
    // A negative result from DoModal counts as Cancel, so a prompt that fails is not taken for an
    // answer.
    return r < 0 ? IDCANCEL : int(r);
}

void InstallAppServices(bool install)
{
    static CAppServices services;
    if (install) {
        SetAppServices(&services);
        SetErrorLogWriter(&AppendErrorLog);
    } else if (&AppServices() == &services) {
        // Reached only while this object is the installed one, so services set by someone else
        // stay.
        SetAppServices(nullptr);
        SetErrorLogWriter(nullptr);
    }
}
