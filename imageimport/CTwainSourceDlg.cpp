/*
 * Lets the user pick one scanner from a list and hands back its device name. OnInitDialog adds the
 * rows in the order of m_devices, and OnOK uses the selected row as an index into that vector, so
 * the two orders must stay the same. m_choice starts as the name to preselect and changes only
 * when OnOK finds a valid row, so a cancelled dialog leaves it as it was.
 */
#include "imageimport/CTwainSourceDlg.h"

#include "platform/CListBox.h"

namespace {

void RegisterSourceTemplate()
{
    if (FindDialogTemplate(IDD_TWAIN_SOURCE))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_TWAIN_SOURCE,
                            "Select Source",
                            220,
                            120,
                            {{K::Static, UINT(-1), "&Sources:", 7, 7, 150, 8, 0},
                             {K::ListBox, IDC_TWAIN_SOURCES, "", 7, 18, 150, 95, 0},
                             {K::DefButton, UINT(IDOK), "Select", 163, 18, 50, 14, 0},
                             {K::Button, UINT(IDCANCEL), "Cancel", 163, 36, 50, 14, 0}},
                            DS_MODALFRAME});
}

} // namespace

CTwainSourceDlg::CTwainSourceDlg(std::vector<SScannerDevice> devices, std::string current, CWnd* parent)
    : CDialog(IDD_TWAIN_SOURCE, parent), m_devices(std::move(devices)), m_choice(std::move(current))
{
    RegisterSourceTemplate();
}

std::string CTwainSourceDlg::DeviceLine(const SScannerDevice& device)
{
    std::string line = device.vendor;
    if (!device.model.empty())
        line += (line.empty() ? "" : " ") + device.model;
    // Vendor "A", model "B" and name "x:1" give "A B (x:1)"; with vendor and model both empty the
    // name stands alone.
    return line.empty() ? device.name : line + " (" + device.name + ")";
}

bool CTwainSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_TWAIN_SOURCES));
    if (!list)
        return true;
    int selected = m_devices.empty() ? -1 : 0;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        list->AddString(DeviceLine(m_devices[i]).c_str());
        // When no name matches, the first row stays selected.
        if (m_devices[i].name == m_choice)
            selected = int(i);
    }
    list->SetCurSel(selected);
    return true;
}

void CTwainSourceDlg::OnOK()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_TWAIN_SOURCES));
    const int index = list ? list->GetCurSel() : -1;
    // An empty list or no selection gives -1 and ends the dialog as a cancel.
    if (index < 0 || size_t(index) >= m_devices.size()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_choice = m_devices[size_t(index)].name;
    EndDialog(IDOK);
}
