#pragma once
// Plays the role of the shell's open-by-DDE: a second start hands its file
// paths to the running instance over a local socket and ends.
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
    // Sends the paths (one per line, UTF-8) to a running instance; true when
    // one took them.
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
