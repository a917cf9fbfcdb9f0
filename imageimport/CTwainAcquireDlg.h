#pragma once
// The scanner's own dialog of Acquire, which SANE leaves to the program:
// the source's name and its scan mode, bit depth and resolution. "Scan"
// sets the values on the device and ends the dialog with IDOK; Cancel
// leaves the device as it was.
#include <string>
#include <utility>
#include <vector>

#include "platform/CDialog.h"
#include "platform/SaneScanner.h"

constexpr UINT IDD_TWAIN_ACQUIRE = 27601;
constexpr UINT IDC_TWAIN_DEVICE = 1004;
constexpr UINT IDC_TWAIN_MODE = 1001;
constexpr UINT IDC_TWAIN_DEPTH = 1002;
constexpr UINT IDC_TWAIN_RESOLUTION = 1003;

// Option values by name, in the order they are set.
using ScanSettings = std::vector<std::pair<std::string, std::string>>;

class CTwainAcquireDlg : public CDialog
{
public:
    CTwainAcquireDlg(CSaneScanner& scanner, const std::string& sourceLine, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The values the user chose (after Scan).
    const ScanSettings& GetSettings() const { return m_chosen; }

private:
    struct SRow
    {
        UINT id;
        const char* option;
    };
    static const SRow kRows[3];

    CSaneScanner& m_scanner;
    std::string m_sourceLine;
    std::vector<SScanOption> m_options;
    ScanSettings m_chosen;
};
