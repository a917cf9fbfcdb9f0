#pragma once
// Plays the role of the shell's open-by-DDE: a second start hands its file
// paths to the running instance over a local socket and ends.
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

class CSingleInstance
{
public:
    explicit CSingleInstance(std::string serverName);
    ~CSingleInstance();
    // The server name of this user's instance.
    static std::string DefaultServerName();
    // Sends the paths (one per line, UTF-8) to a running instance; true when
    // one took them.
    bool HandOff(const std::vector<std::string>& paths, int timeoutMs = 1000);
    // Becomes the running instance; every received path goes to onPath.
    bool Listen(std::function<void(const std::string&)> onPath);

private:
    std::string mName;
    QLocalServer* mServer = nullptr;
};
