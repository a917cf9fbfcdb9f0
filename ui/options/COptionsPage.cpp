/*
 * Supplies what the option pages share: a guarded way to fill controls, the reaction to a user's
 * edit, and small data exchange helpers. A page's DoDataExchange calls the DDX helpers for both
 * directions, and m_bSaveAndValidate picks which way the value moves. m_loadingControls is raised
 * while controls are filled, so OnPageChanged can tell the notifications this causes from real
 * edits.
 */
#include "ui/options/COptionsPage.h"

#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/options/COptionsBaseDlg.h"

COptionsPage::COptionsPage(UINT templateId, CWnd* parent) : CPanelDlg(templateId, parent), m_nPageTemplateId(templateId)
{
}

COptionsPage::~COptionsPage() = default;

bool COptionsPage::OnInitDialog()
{
    // The earlier flag value is restored rather than false, so a nested load does not end the
    // guard of an outer one.
    const bool loading = m_loadingControls;
    m_loadingControls = true;
    bool result = CPanelDlg::OnInitDialog();
    m_loadingControls = loading;
    return result;
}

void COptionsPage::LoadControls()
{
    if (!IsWindow())
        return;
    const bool loading = m_loadingControls;
    m_loadingControls = true;
    UpdateData(FALSE);
    m_loadingControls = loading;
}

void COptionsPage::OnOK() { SendToHostDialog(*this, IDOK); }

void COptionsPage::OnCancel() { SendToHostDialog(*this, IDCANCEL); }

void COptionsPage::OnPageChanged()
{
    if (m_loadingControls || !IsWindow() || !IsWindowVisible())
        return;
    UpdateData(TRUE);
    if (CWnd* parent = GetParent())
        if (CWnd* apply = parent->GetDlgItem(IDC_OPTIONS_APPLY))
            apply->EnableWindow(TRUE);
}

void DDX_CBIndexOffset(CDataExchange* pDX, int nIDC, int32_t& value, int offset)
{
    if (pDX->m_bSaveAndValidate) {
        // No selection leaves -1 here; with offset 1, entry 2 stores 3.
        int index = -1;
        DDX_CBIndex(pDX, nIDC, index);
        if (index >= 0)
            value = int32_t(int64_t(index) + offset);
    } else {
        // The 64-bit subtraction cannot overflow; with offset 1, value 4 shows entry 3 and value 0
        // gives -1, no selection.
        int64_t index = int64_t(value) - offset;
        int shown = (index < 0 || index > 0xFFFF) ? -1 : int(index);
        DDX_CBIndex(pDX, nIDC, shown);
    }
}

void DDX_RadioKeep(CDataExchange* pDX, int nIDC, int32_t& value)
{
    if (pDX->m_bSaveAndValidate) {
        int checked = -1;
        DDX_Radio(pDX, nIDC, checked);
        if (checked >= 0)
            value = checked;
    } else {
        int shown = value;
        DDX_Radio(pDX, nIDC, shown);
    }
}

void DDX_CheckField(CDataExchange* pDX, int nIDC, int32_t& value)
{
    // Any nonzero value shows as checked, so a field holding 5 comes back as 1 after a save.
    int check = value != 0 ? 1 : 0;
    DDX_Check(pDX, nIDC, check);
    if (pDX->m_bSaveAndValidate)
        value = check != 0 ? 1 : 0;
}

void DDX_ColorButton(CDataExchange* pDX, CKitColorButton& button, int32_t& color)
{
    if (!button.IsWindow())
        return;
    if (pDX->m_bSaveAndValidate)
        color = int32_t(button.GetColor());
    else
        button.SetColor(COLORREF(uint32_t(color)));
}

void EnableDlgControl(CWnd* dialog, int nIDC, bool enable)
{
    if (!dialog)
        return;
    if (CWnd* control = dialog->GetDlgItem(nIDC))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void FillDlgComboBox(CWnd* dialog, int nIDC, std::initializer_list<const char*> texts)
{
    auto* combo = dialog ? dynamic_cast<CComboBox*>(dialog->GetDlgItem(nIDC)) : nullptr;
    if (!combo)
        return;
    combo->ResetContent();
    for (const char* text : texts)
        combo->AddString(text);
}
