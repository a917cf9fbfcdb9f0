/*
 * Asks how an export should get its outlines and hands the answer back to the action that asked.
 * Install stores a runner function under the dialog's class name; the runner copies the caller's
 * choice into the dialog's public fields, shows it, and copies two of them back after OK. In
 * between, the data exchange moves those fields to and from the controls. Cancel leaves the
 * caller's choice as it was.
 */
#include "fontviews/CKeroviaExportDialog.h"

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/KeroviaExport.h"
#include "platform/CDataExchange.h"

namespace
{
void RegisterTemplate()
{
    // Install and every constructor call this, so the flag keeps the template from being
    // registered twice, whichever runs first.
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGITEMDEF first{DlgItemKind::RadioButton, CKeroviaExportDialog::kIdTraceMissing,
                     "&Trace outlines if they're missing", 14, 10, 200, 10, 0};
    // The group starts at this button and the two radio buttons after it belong to it, so the
    // exchange can address all three through the first id.
    first.style = WS_GROUP | WS_TABSTOP;
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        CKeroviaExportDialog::kTemplateId,
        "Export as Outline Font",
        250,
        132,
        {first,
         {DlgItemKind::RadioButton, CKeroviaExportDialog::kIdAlwaysTrace, "&Always trace outlines", 14, 24, 200, 10, 0},
         {DlgItemKind::RadioButton, CKeroviaExportDialog::kIdExistingOnly, "Export &existing outlines only", 14, 38,
          200, 10, 0},
         {DlgItemKind::Button, CKeroviaExportDialog::kIdTraceOptions, "Trace &options...", 14, 54, 80, 14, 0},
         {DlgItemKind::CheckBox, CKeroviaExportDialog::kIdAlwaysApply,
          "Always apply these settings for current &document", 14, 76, 226, 10, 0},
         {DlgItemKind::Static, 1458,
          "If this option is on, hold down the Control key while choosing the menu command to open this dialog",
          14, 88, 226, 18, 0},
         {DlgItemKind::DefButton, IDOK, "Export", 136, 112, 50, 14, 0},
         {DlgItemKind::Button, IDCANCEL, "Cancel", 192, 112, 50, 14, 0}}});
}

int RunExportDialog(const SActionDialogRequest& request)
{
    // The cast is unchecked: the request's extra pointer must be null or point to an
    // SKeroviaExportChoice.
    auto* choice = static_cast<SKeroviaExportChoice*>(request.extra);
    if (!choice)
        return kNoActionDialog;
    CKeroviaExportDialog dialog(nullptr);
    dialog.m_traceMode = choice->traceMode;
    dialog.m_alwaysApply = choice->alwaysApply;
    dialog.m_deepFont = choice->deepFont;
    dialog.m_action = request.fontAction;
    if (dialog.DoModal() != IDOK)
        return kIdCancel;
    choice->traceMode = dialog.m_traceMode;
    choice->alwaysApply = dialog.m_alwaysApply;
    return kIdOk;
}
} // namespace

CKeroviaExportDialog::CKeroviaExportDialog(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterTemplate(); }

void CKeroviaExportDialog::Install()
{
    RegisterTemplate();
    RegisterActionDialog("CKeroviaExportDialog", &RunExportDialog);
}

void CKeroviaExportDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    int mode = m_traceMode;
    DDX_Radio(pDX, kIdTraceMissing, mode);
    // The mode is the button's position in the group: 0 when missing, 1 always, 2 existing only.
    // With no button checked, -1 is stored as 0.
    if (pDX->m_bSaveAndValidate)
        m_traceMode = mode >= 0 && mode <= 2 ? mode : 0;
    int always = m_alwaysApply;
    DDX_Check(pDX, kIdAlwaysApply, always);
    m_alwaysApply = always;
}

bool CKeroviaExportDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The button works only with a tracing options dialog to open for the export.
    if (CWnd* options = GetDlgItem(kIdTraceOptions))
        options->EnableWindow(m_action != nullptr && HasActionDialog("CTracingOptionsDialog"));
    return true;
}

LRESULT CKeroviaExportDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kIdTraceOptions && HIWORD(wParam) == BN_CLICKED)
    {
        // The tracing options take and give back the always-apply value.
        UpdateData(TRUE);
        // A local copy goes out, so cancelling the tracing options leaves the member unchanged.
        // The radio choice was read just before, so UpdateData(FALSE) below writes it back
        // unaltered.
        int32_t dontAsk = m_alwaysApply;
        SActionDialogRequest request;
        request.dialogName = "CTracingOptionsDialog";
        request.fontAction = m_action;
        request.extra = &dontAsk;
        if (RunActionDialog(request) == kIdOk)
        {
            m_alwaysApply = dontAsk;
            UpdateData(FALSE);
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
