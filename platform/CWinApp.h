#pragma once
// Plays the role of the application class: the main window, the profile
// (settings store) and the end of the command routing chain.
#include <memory>
#include <string>
#include <vector>

#include "platform/CSettingsStore.h"
#include "platform/CWnd.h"

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(const char* appName);
    ~CWinApp() override;

    // The application object (null when none exists).
    static CWinApp* Current();

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();
    // Runs the event loop until the main window goes; answers ExitInstance's code.
    int Run();

    // Settles the settings store at $XDG_CONFIG_HOME/<key lowercase>/<profile>.conf.
    void SetRegistryKey(const std::string& key);
    // Binds the settings store to a given file (tests).
    void SetProfilePath(const std::filesystem::path& path);
    CSettingsStore* GetSettingsStore() { return mStore.get(); }
    bool HasRegistryKey() const { return mStore != nullptr; }
    bool FlushProfile();

    virtual int32_t GetProfileInt(const std::string& section, const std::string& entry, int32_t defaultValue);
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultValue);
    virtual bool WriteProfileInt(const std::string& section, const std::string& entry, int32_t value);
    virtual bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& out);
    bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data, size_t size);

    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    std::string m_pszProfileName;
    std::string m_pszRegistryKey;

private:
    std::unique_ptr<CSettingsStore> mStore;
};

inline CWinApp* AfxGetApp() { return CWinApp::Current(); }
inline CWnd* AfxGetMainWnd()
{
    CWinApp* app = CWinApp::Current();
    return app ? app->m_pMainWnd : nullptr;
}
