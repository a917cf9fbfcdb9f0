/*
 * Keeps the current application object, the settings store behind the profile calls, and a watch
 * that turns Qt's activation changes into WM_ACTIVATEAPP for the program's windows. The
 * constructor installs the watch only when a QGuiApplication already exists, so that has to be
 * created first. Until SetRegistryKey or SetProfilePath makes a store, profile reads answer the
 * default and writes answer false. ExitInstance saves the store after the event loop ends.
 */
#include "platform/CWinApp.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <QPointer>

namespace {
CWinApp* gApp = nullptr;

// WM_ACTIVATEAPP to every top-level window of the program (TRUE when the
// program became the active one), as the system sends it.
void SendActivateApp(bool active)
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.emplace_back(w);
    // A window that a handler closes meanwhile is passed over.
    for (const QPointer<QWidget>& w : windows)
        if (CWnd* wnd = w ? CWnd::FromHandlePermanent(w.data()) : nullptr)
            wnd->SendMessage(WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// Watches the application object for its state changes: Qt sends one each
// time the program's windows gain or lose the system's activation.
class ApplicationStateWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationStateChange) {
            const bool active =
                static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
            // Qt has several inactive states; a change from inactive to hidden sends nothing.
            if (active != mActive) {
                mActive = active;
                SendActivateApp(active);
            }
        }
        return false;
    }

private:
    // Starts from the present state, so a first event that repeats it sends no message.
    bool mActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
};

// The watch of the application object that exists (one at a time).
std::unique_ptr<ApplicationStateWatch> gStateWatch;
} // namespace

// The profile name copies m_pszAppName, which works because that member is declared first.
CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : ""), m_pszProfileName(m_pszAppName)
{
    gApp = this;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        gStateWatch = std::make_unique<ApplicationStateWatch>();
        QCoreApplication::instance()->installEventFilter(gStateWatch.get());
    }
}

CWinApp::~CWinApp()
{
    // An older object that goes after a newer one was made leaves the newer one's registration
    // alone.
    if (gApp == this) {
        gApp = nullptr;
        gStateWatch.reset();
    }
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
    // The path uses the profile name as it is now; changing m_pszProfileName later doesn't move
    // the store.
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

// True means that a store was there to take the value, not that it was saved to disk.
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
    // Cleared first, so a failed read leaves no old bytes behind.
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
