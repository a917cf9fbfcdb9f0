#include "imageimport/CTwainAcquireDlg.h"

#include "core/AppServices.h"
#include "platform/CComboBox.h"

namespace {

constexpr UINT IDC_TWAIN_MODE_LABEL = 1005;
constexpr UINT IDC_TWAIN_DEPTH_LABEL = 1006;
constexpr UINT IDC_TWAIN_RESOLUTION_LABEL = 1007;

void RegisterAcquireTemplate()
{
    if (FindDialogTemplate(IDD_TWAIN_ACQUIRE))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_TWAIN_ACQUIRE,
                            "Acquire",
                            220,
                            104,
                            {{K::Static, UINT(-1), "Source:", 7, 9, 60, 8, 0},
                             {K::Static, IDC_TWAIN_DEVICE, "", 70, 9, 143, 8, 0},
                             {K::Static, IDC_TWAIN_MODE_LABEL, "&Mode:", 7, 27, 60, 8, 0},
                             {K::ComboDropList, IDC_TWAIN_MODE, "", 70, 25, 143, 80, 0},
                             {K::Static, IDC_TWAIN_DEPTH_LABEL, "&Bit depth:", 7, 45, 60, 8, 0},
                             {K::ComboDropList, IDC_TWAIN_DEPTH, "", 70, 43, 143, 80, 0},
                             {K::Static, IDC_TWAIN_RESOLUTION_LABEL, "&Resolution (dpi):", 7, 63, 60, 8, 0},
                             {K::ComboDropDown, IDC_TWAIN_RESOLUTION, "", 70, 61, 143, 80, 0},
                             {K::DefButton, UINT(IDOK), "Scan", 109, 83, 50, 14, 0},
                             {K::Button, UINT(IDCANCEL), "Cancel", 163, 83, 50, 14, 0}},
                            DS_MODALFRAME});
}

// Resolutions offered for a range, within it.
const int kCommonResolutions[] = {75, 100, 150, 200, 300, 400, 600, 1200};

} // namespace

const CTwainAcquireDlg::SRow CTwainAcquireDlg::kRows[3] = {
    {IDC_TWAIN_MODE, "mode"},
    {IDC_TWAIN_DEPTH, "depth"},
    {IDC_TWAIN_RESOLUTION, "resolution"},
};

CTwainAcquireDlg::CTwainAcquireDlg(CSaneScanner& scanner, const std::string& sourceLine, CWnd* parent)
    : CDialog(IDD_TWAIN_ACQUIRE, parent), m_scanner(scanner), m_sourceLine(sourceLine)
{
    RegisterAcquireTemplate();
}

bool CTwainAcquireDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* device = GetDlgItem(IDC_TWAIN_DEVICE))
        device->SetWindowText(m_sourceLine);
    m_options = m_scanner.GetOptions();
    for (const SRow& row : kRows) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(row.id));
        if (!combo)
            continue;
        const SScanOption* option = nullptr;
        for (const SScanOption& o : m_options)
            if (o.name == row.option)
                option = &o;
        // A device without the option shows its row disabled and empty.
        combo->EnableWindow(option != nullptr);
        if (!option)
            continue;
        std::vector<std::string> choices = option->choices;
        if (choices.empty() && option->maximum > option->minimum)
            for (int r : kCommonResolutions)
                if (r >= option->minimum && r <= option->maximum)
                    choices.push_back(std::to_string(r));
        for (const std::string& c : choices)
            combo->AddString(c.c_str());
        const int index = combo->FindStringExact(-1, option->value.c_str());
        if (index >= 0)
            combo->SetCurSel(index);
        else if (row.id == IDC_TWAIN_RESOLUTION)
            combo->SetWindowText(option->value);
        else
            combo->SetCurSel(choices.empty() ? -1 : 0);
    }
    return true;
}

void CTwainAcquireDlg::OnOK()
{
    m_chosen.clear();
    for (const SRow& row : kRows) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(row.id));
        if (!combo || !combo->IsWindowEnabled())
            continue;
        std::string value;
        if (row.id == IDC_TWAIN_RESOLUTION)
            value = combo->GetWindowText();
        else if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), value);
        if (value.empty())
            continue;
        // An option the earlier ones made inactive is left alone.
        bool active = false;
        for (const SScanOption& o : m_scanner.GetOptions())
            if (o.name == row.option)
                active = o.active;
        if (!active)
            continue;
        if (m_scanner.SetOption(row.option, value) != ScanStatus::kOk) {
            ShowMessageBox(0, "The scanner does not take " + value + " as its " + row.option + ".", kStrCaption,
                           kMbIconExclamation);
            combo->SetFocus();
            return;
        }
        m_chosen.emplace_back(row.option, value);
    }
    EndDialog(IDOK);
}
