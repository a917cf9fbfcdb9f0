#include "fontviews/CKeroviaTargetDialog.h"

#include <algorithm>

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/KeroviaExport.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

using namespace ActionDialogLayout;

namespace
{
void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const int16_t cx = 230, cy = 74;
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        CKeroviaTargetDialog::kTemplateId,
        "Export as Outline Font",
        cx,
        cy,
        {Label("&Place into:", 10, 12, 50), Combo(CKeroviaTargetDialog::kIdPlaceInto, 62, 10, 158),
         Check(kIdWholeFontCheck, "Export entire &font", 10, int16_t(cy - 22), 90),
         {DlgItemKind::DefButton, IDOK, "Export", int16_t(cx - 112), int16_t(cy - 22), 50, 14, 0},
         Button(IDCANCEL, "Cancel", int16_t(cx - 57), int16_t(cy - 22), 50, 14)}});
}

int RunTargetDialog(const SActionDialogRequest& request)
{
    auto* choice = static_cast<SKeroviaTargetChoice*>(request.extra);
    if (!choice)
        return kNoActionDialog;
    CKeroviaTargetDialog dialog(nullptr);
    dialog.m_fonts = choice->fonts;
    dialog.m_index = choice->index;
    if (dialog.DoModal() != IDOK)
        return kIdCancel;
    choice->index = dialog.m_index;
    return kIdOk;
}
} // namespace

CKeroviaTargetDialog::CKeroviaTargetDialog(CWnd* parent) : CSimpleWholeFontDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

void CKeroviaTargetDialog::Install()
{
    RegisterTemplate();
    RegisterActionDialog("CKeroviaTargetDialog", &RunTargetDialog);
}

bool CKeroviaTargetDialog::OnInitDialog()
{
    const int32_t count = static_cast<int32_t>(m_fonts.size());
    if (count == 0)
        m_index = 1;
    m_index = std::clamp(m_index, 1, count + 1);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdPlaceInto)))
    {
        combo->ResetContent();
        combo->AddString("New font...");
        for (const std::string& name : m_fonts)
            combo->AddString(name.c_str());
        combo->EnableWindow(count > 0);
    }
    return CSimpleWholeFontDialog::OnInitDialog();
}

void CKeroviaTargetDialog::DoDataExchange(CDataExchange* pDX)
{
    CSimpleWholeFontDialog::DoDataExchange(pDX);
    int selection = m_index - 1;
    DDX_CBIndex(pDX, kIdPlaceInto, selection);
    if (pDX->m_bSaveAndValidate && selection >= 0)
        m_index = selection + 1;
}
