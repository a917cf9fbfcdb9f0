#pragma once
// CTWAIN: images from scanners, through SANE in place of the TWAIN source
// manager. Select Source chooses the device from SANE's list; Acquire opens
// it (the chosen one, else the default), sets the values remembered for it,
// shows its acquire dialog (the source's interface) and hands every image it
// transfers to the main window as message 1816 with a new CPixMap. The
// chosen source and each source's values are kept in the settings store.
// The states and the error codes are those of the TWAIN exchange.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "imageimport/CTwainAcquireDlg.h"
#include "platform/SaneScanner.h"

class CCmdUI;
class CPixMap;
class CWnd;

// Return codes of the exchange.
constexpr uint16_t TWRC_SUCCESS = 0;
constexpr uint16_t TWRC_FAILURE = 1;
constexpr uint16_t TWRC_CANCEL = 3;
constexpr uint16_t TWRC_XFERDONE = 6;
// Condition codes of a failure.
constexpr uint16_t TWCC_BUMMER = 1;
constexpr uint16_t TWCC_LOWMEMORY = 2;
constexpr uint16_t TWCC_NODS = 3;
constexpr uint16_t TWCC_MAXCONNECTIONS = 4;
constexpr uint16_t TWCC_OPERATIONERROR = 5;
// The program's own codes.
constexpr uint16_t kTwainNoManager = 0xA000;
constexpr uint16_t kTwainNoWindow = 0xA001;
constexpr uint16_t kTwainUnsupportedImage = 0xA002;
constexpr uint16_t kTwainBadState = 0xA003;
constexpr uint16_t kTwainCompressed = 0xA004;
// The source chosen (or named by SANE_DEFAULT_DEVICE) is not there.
constexpr uint16_t kTwainSourceGone = 0xA006;
// An image refused with its own message (nothing more to show).
constexpr uint16_t kTwainReported = 0xA0FF;

// The picture of a scan: line art 1-bit (paper 0), grey 8-bit with the grey
// table, colour 32-bit; null when it cannot be made. Throws nothing.
CPixMap* PixMapFromScan(const SScanImage& scan);

class CTWAIN
{
public:
    CTWAIN();
    CTWAIN(const CTWAIN&) = delete;
    CTWAIN& operator=(const CTWAIN&) = delete;
    ~CTWAIN();

    // Transfers the image the source has ready; false when none arrived.
    virtual bool Acquire();
    // Ends the connection: disables and closes the source, closes SANE.
    virtual void Close();

    void InitIdentity();
    void SetParentWindow(CWnd* window);
    CWnd* GetParentWindow() const { return m_parent; }

    bool LoadSourceManager();
    bool CloseSourceManager();
    bool OpenSource();
    void CloseSource();
    bool EnableSource();
    void DisableSource();
    bool SelectSource();
    void Shutdown();
    void ReportError();
    // True while no connection is open: the scanner commands work then.
    bool IsUnavailable() const { return !m_managerOpen; }

    // The two commands, each enabled while no connection is open.
    bool OnSelectSource();
    bool OnAcquire();
    void OnUpdateSelectSource(CCmdUI* ui);
    void OnUpdateAcquire(CCmdUI* ui);

    // The source Acquire opens: the one chosen (in this run or remembered
    // from an earlier one); empty for the default.
    const std::string& GetSourceName();
    // Chooses the source for this run (Select Source also remembers it).
    void SetSourceName(const std::string& name)
    {
        m_source = name;
        m_sourceKnown = true;
    }
    uint16_t GetReturnCode() const { return m_returnCode; }
    uint16_t GetConditionCode() const { return m_conditionCode; }
    // The values chosen in the acquire dialog for the device, set again
    // when it is next opened.
    const ScanSettings& SettingsOf(const std::string& device);

    const std::string& ApplicationName() const { return m_appName; }

private:
    bool Failure(ScanStatus status);
    bool AcceptFormat(const SScanFormat& format);

    bool m_managerOpen = false;
    bool m_sourceOpen = false;
    bool m_sourceEnabled = false;
    std::string m_appName;
    std::string m_source;
    // Whether m_source holds the choice (else the store is read first).
    bool m_sourceKnown = false;
    CWnd* m_parent = nullptr;
    uint16_t m_returnCode = 0;
    uint16_t m_conditionCode = 0;
    std::string m_failureText;
    // The settings of each device used in this run, read from the store first.
    std::map<std::string, ScanSettings> m_settings;
    CSaneScanner m_scanner;
};
