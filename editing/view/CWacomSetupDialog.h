#pragma once
// CWacomSetupDialog: the modal "Tablet options" dialog, in which the user
// chooses the brush properties that the pen pressure controls. It edits the
// "Wacom" settings of the options record.
#include <cstdint>

#include "platform/CDialog.h"

constexpr UINT IDD_TABLET_OPTIONS = 27477;
constexpr UINT IDC_TABLET_SIZE = 1311;
constexpr UINT IDC_TABLET_HARDNESS = 1309;
constexpr UINT IDC_TABLET_OPACITY = 1324;

// Registers the dialog's template (done by the constructor too).
void RegisterTabletOptionsTemplate();

class CWacomSetupDialog : public CDialog
{
public:
    explicit CWacomSetupDialog(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    // Writes the three flags back into the options record.
    void OnOK() override;

    int32_t GetOpacity() const { return m_opacity; }
    int32_t GetHardness() const { return m_hardness; }
    int32_t GetSize() const { return m_size; }

private:
    int m_opacity = 1;
    int m_hardness = 1;
    int m_size = 1;
};
