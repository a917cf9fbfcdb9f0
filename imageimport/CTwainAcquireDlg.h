#pragma once
// The scanner's own window of Acquire, which SANE leaves to the program:
// every option the device describes, under its group's heading, with a
// control of its kind (a check box for a switch, a list for a word or string
// list, an edit for a number with its range and unit, or for a text, a
// button for an action, "Auto" where the device can choose the value). A
// change goes to the device at once; when the device says that other options
// or the image changed, the controls and the image line are read again.
// The window starts from the choices remembered for the source and adds
// each change to them (a button's press as the values it changed). "Scan"
// sets the edits not yet set and ends the dialog with IDOK; Cancel ends it
// with IDCANCEL, and its changes are not remembered.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "imageimport/CTWAINSettings.h"
#include "platform/CDialog.h"
#include "platform/SaneScanner.h"

class QScrollArea;

constexpr UINT IDD_TWAIN_ACQUIRE = 27601;
constexpr UINT IDC_TWAIN_DEVICE = 1004;
constexpr UINT IDC_TWAIN_OPTIONS = 1008;
constexpr UINT IDC_TWAIN_PARAMETERS = 1009;

class CTwainAcquireDlg : public CDialog
{
public:
    CTwainAcquireDlg(CSaneScanner& scanner, const std::string& sourceLine, ScanSettings remembered,
                     CWnd* parent = nullptr);
    ~CTwainAcquireDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // The remembered choices with those made in the window (after Scan).
    const ScanSettings& GetSettings() const { return m_chosen; }

    // The ids of an option's controls, by its number: the label (a group's
    // heading), the control and the "Auto" button.
    static UINT LabelId(int32_t number);
    static UINT ControlId(int32_t number);
    static UINT AutoId(int32_t number);
    // The options as the window shows them now.
    const std::vector<SScanOption>& Options() const { return m_options; }

protected:
    void OnOptionCommand(UINT id);
    void OnOptionChoice(UINT id);
    void OnOptionEdited(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    struct SRow;

    // Reads the options and builds their rows again.
    void Reload();
    void BuildRows();
    void ShowParameters();
    // The option with the control or button id, null when none.
    const SScanOption* OptionOf(UINT id) const;
    SRow* RowOf(int32_t number);
    // Sets the option from text ("" with automatic or a button press);
    // false after showing why the device refused.
    enum class Change { kValue, kAuto, kPress };
    bool Apply(const SScanOption& option, Change change, const std::string& text);
    bool ApplyNow(const SScanOption& option, Change change, const std::string& text);
    // Sets the edits whose text differs from the device's value.
    bool ApplyEdits();
    // Remembers the values a button's press changed.
    void RememberChanges(const std::vector<SScanOption>& before);

    CSaneScanner& m_scanner;
    std::string m_sourceLine;
    std::vector<SScanOption> m_options;
    std::vector<std::unique_ptr<SRow>> m_rows;
    // Controls of rows built before, hidden; deleted with the next build
    // (a control may be the one whose notification caused the build).
    std::vector<std::unique_ptr<CWnd>> m_retired;
    QPointer<QScrollArea> m_area;
    ScanSettings m_chosen;
    // Set while the controls are built or the device changes.
    bool m_busy = false;
};
