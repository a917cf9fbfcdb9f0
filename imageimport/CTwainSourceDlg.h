#pragma once
// The source list of Select Source: the scanners SANE finds, one a line
// ("vendor model (device)"); OK takes the selected one.
#include <string>
#include <vector>

#include "platform/CDialog.h"
#include "platform/SaneScanner.h"

constexpr UINT IDD_TWAIN_SOURCE = 27600;
constexpr UINT IDC_TWAIN_SOURCES = 1000;

class CTwainSourceDlg : public CDialog
{
public:
    CTwainSourceDlg(std::vector<SScannerDevice> devices, std::string current, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The device chosen (after OK).
    const std::string& GetChoice() const { return m_choice; }
    // A device's line in the list.
    static std::string DeviceLine(const SScannerDevice& device);

private:
    std::vector<SScannerDevice> m_devices;
    std::string m_choice;
};
