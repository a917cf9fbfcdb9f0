#include "platform/CWinApp.h"

#include <QApplication>

namespace {
CWinApp* gApp = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : ""), m_pszProfileName(m_pszAppName)
{
    gApp = this;
}

CWinApp::~CWinApp()
{
    if (gApp == this)
        gApp = nullptr;
}

CWinApp* CWinApp::Current() { return gApp; }

int CWinApp::ExitInstance()
{
    FlushProfile();
    return 0;
}

int CWinApp::Run()
{
    QApplication::exec();
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const std::string& key)
{
    m_pszRegistryKey = key;
    mStore = std::make_unique<CSettingsStore>(CSettingsStore::DefaultPath(key, m_pszProfileName));
}

void CWinApp::SetProfilePath(const std::filesystem::path& path)
{
    mStore = std::make_unique<CSettingsStore>(path);
}

bool CWinApp::FlushProfile() { return mStore ? mStore->Save() : false; }

int32_t CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int32_t defaultValue)
{
    if (!mStore)
        return defaultValue;
    return mStore->GetInt(section, entry).value_or(defaultValue);
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue)
{
    if (!mStore)
        return defaultValue;
    return mStore->GetString(section, entry).value_or(defaultValue);
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int32_t value)
{
    if (!mStore)
        return false;
    mStore->WriteInt(section, entry, value);
    return true;
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (!mStore)
        return false;
    mStore->WriteString(section, entry, value);
    return true;
}

bool CWinApp::GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>& out)
{
    out.clear();
    if (!mStore)
        return false;
    auto v = mStore->GetBinary(section, entry);
    if (!v)
        return false;
    out = std::move(*v);
    return true;
}

bool CWinApp::WriteProfileBinary(const std::string& section, const std::string& entry, const void* data, size_t size)
{
    if (!mStore)
        return false;
    mStore->WriteBinary(section, entry, data, size);
    return true;
}
