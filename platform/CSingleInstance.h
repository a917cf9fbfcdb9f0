#pragma once
// Plays the role of the shell's open-by-DDE: a second start hands its file
// paths to the running instance over a local socket and ends. The hand-off
// needs no application object: a start hands over before it builds one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

class CSingleInstance
{
public:
    explicit CSingleInstance(std::string serverName);
    ~CSingleInstance();
    // The server of this user's instance on this display: an instance on
    // another display or in another session never takes these paths.
    static std::string DefaultServerName();
    // The server name for a user, a session's runtime folder (may be empty)
    // and a display name (may be empty): a socket inside the runtime folder,
    // else a name in the temporary folder that carries the user id.
    static std::string ServerNameFor(uint32_t uid, const std::string& runtimeDir, const std::string& display);
    // The names a running instance of this session may hold, most likely
    // first, as known before the toolkit has chosen its platform: platform
    // is the one asked for on the command line (empty when none).
    static std::vector<std::string> ServerNamesBeforeStart(const std::string& platform);
    // The same from the session's values: the runtime folder (empty when
    // none), the platform asked for (the command line's, else
    // QT_QPA_PLATFORM's; may list several, separated by ';'), DISPLAY,
    // WAYLAND_DISPLAY and XDG_SESSION_TYPE.
    struct SSession
    {
        std::string runtimeDir, platform, display, waylandDisplay, sessionType;
    };
    static std::vector<std::string> ServerNamesFor(uint32_t uid, const SSession& session);
    // The socket file of a server name.
    static std::string SocketPath(const std::string& serverName);
    // Sends the paths (one per line, UTF-8) to a running instance; true when
    // one took them. Plain socket calls: no application object is needed.
    bool HandOff(const std::vector<std::string>& paths, int timeoutMs = 1000);
    // Whether a running instance answers on the name.
    bool Answers(int timeoutMs = 1000) const;
    // Becomes the running instance, every received path going to onPath;
    // false when another instance answers on the name (it keeps it) or the
    // name cannot be taken.
    bool Listen(std::function<void(const std::string&)> onPath);

private:
    std::string mName;
    QLocalServer* mServer = nullptr;
};
