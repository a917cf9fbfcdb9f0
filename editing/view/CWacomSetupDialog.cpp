/*
 * Edits the pen pressure flags of the current options through a private copy. The constructor
 * loads the copy, the data exchange moves it to and from the check boxes, and OnOK stores it.
 */
#include "editing/view/CWacomSetupDialog.h"

#include "app/SAppOptions.h"
#include "platform/CDataExchange.h"

void RegisterTabletOptionsTemplate()
{
    // Every construction calls this, so an id that is already registered is left alone.
    if (FindDialogTemplate(IDD_TABLET_OPTIONS))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_TABLET_OPTIONS,
                            "Tablet options",
                            132,
                            84,
                            {{K::Static, UINT(-1), "Pen pressure is:", 6, 6, 120, 8, 0},
                             {K::CheckBox, IDC_TABLET_SIZE, "Brush &size", 12, 19, 110, 10, 0},
                             {K::CheckBox, IDC_TABLET_HARDNESS, "Brush &hardness", 12, 32, 110, 10, 0},
                             {K::CheckBox, IDC_TABLET_OPACITY, "Brush &opacity", 12, 45, 110, 10, 0},
                             {K::DefButton, UINT(IDOK), "OK", 21, 64, 50, 14, 0},
                             {K::Button, UINT(IDCANCEL), "Cancel", 75, 64, 50, 14, 0}},
                            DS_MODALFRAME});
}

CWacomSetupDialog::CWacomSetupDialog(CWnd* parent) : CDialog(IDD_TABLET_OPTIONS, parent)
{
    // The base class received only the template id, so the template has to be registered before
    // the dialog is shown.
    RegisterTabletOptionsTemplate();
    // Without current options the members keep their initial 1, and all three boxes start checked.
    if (const SAppOptions* options = SAppOptions::Current()) {
        m_opacity = options->Transparency;
        m_hardness = options->Hardness;
        m_size = options->Diameter;
    }
}

void CWacomSetupDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TABLET_SIZE, m_size);
    DDX_Check(pDX, IDC_TABLET_HARDNESS, m_hardness);
    DDX_Check(pDX, IDC_TABLET_OPACITY, m_opacity);
}

void CWacomSetupDialog::OnOK()
{
    // If the exchange fails, the dialog stays open and the options keep their old values.
    if (!UpdateData(TRUE))
        return;
    if (SAppOptions* options = SAppOptions::Current()) {
        options->Transparency = m_opacity;
        options->Hardness = m_hardness;
        options->Diameter = m_size;
    }
    EndDialog(IDOK);
}
