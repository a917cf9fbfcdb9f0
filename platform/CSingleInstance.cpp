#include "platform/CSingleInstance.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

namespace
{
// A socket's path must fit the 108 bytes of its address, with room to spare.
constexpr size_t kSocketPathMax = 100;
constexpr size_t kDisplayTokenMax = 32;

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(uint64_t value)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[size_t(i)] = kDigits[value & 15];
    return text;
}

// A display name as part of a file name. The screen does not count: ":0"
// and ":0.1" are one display.
std::string DisplayToken(const std::string& display)
{
    std::string name = display;
    if (const size_t colon = name.rfind(':'); colon != std::string::npos)
        if (const size_t dot = name.find('.', colon); dot != std::string::npos)
            name.resize(dot);
    std::string token;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.';
        token += plain ? c : '_';
    }
    return token.size() > kDisplayTokenMax ? Hex(Fnv1a(name)) : token;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The user's runtime folder when it is one (no one else can take a name
// inside it).
std::string RuntimeFolder()
{
    const std::string dir = Environment("XDG_RUNTIME_DIR");
    std::error_code error;
    return !dir.empty() && std::filesystem::is_directory(dir, error) ? dir : std::string();
}

// The display a platform shows its windows on: a Wayland platform the
// Wayland display, any other the X display (empty when none).
std::string DisplayOf(bool wayland, const std::string& x, const std::string& waylandDisplay)
{
    if (wayland)
        return waylandDisplay.empty() ? "wayland-0" : waylandDisplay;
    return x;
}

// The display this instance shows its windows on.
std::string SessionDisplay()
{
    const std::string x = Environment("DISPLAY");
    const bool onWayland = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                               : x.empty();
    return DisplayOf(onWayland, x, Environment("WAYLAND_DISPLAY"));
}

// Whether each platform the toolkit tries, in its order, is a Wayland one:
// those asked for ("name" or "name:options", separated by ';'), else a
// Wayland session's own before X's.
std::vector<bool> PlatformsTried(const CSingleInstance::SSession& session)
{
    std::vector<bool> wayland;
    size_t start = 0;
    while (start < session.platform.size()) {
        size_t end = session.platform.find(';', start);
        if (end == std::string::npos)
            end = session.platform.size();
        std::string entry = session.platform.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));
        entry.erase(0, entry.find_first_not_of(' '));
        if (!entry.empty())
            wayland.push_back(entry.starts_with("wayland"));
        start = end + 1;
    }
    if (wayland.empty()) {
        if (!session.waylandDisplay.empty() || session.sessionType == "wayland")
            wayland.push_back(true);
        wayland.push_back(false);
    }
    return wayland;
}
} // namespace

CSingleInstance::CSingleInstance(std::string serverName) : mName(std::move(serverName)) {}

CSingleInstance::~CSingleInstance() { delete mServer; }

std::string CSingleInstance::ServerNameFor(uint32_t uid, const std::string& runtimeDir, const std::string& display)
{
    const std::string token = display.empty() ? std::string() : DisplayToken(display);
    const std::string suffix = token.empty() ? std::string() : "-" + token;
    if (!runtimeDir.empty() && runtimeDir.front() == '/') {
        std::string folder = runtimeDir;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::string path = (folder == "/" ? std::string() : folder) + "/pixmarque" + suffix;
        if (path.size() <= kSocketPathMax)
            return path;
        // A folder too deep for a socket: a name that stands for it.
        return "pixmarque-" + std::to_string(uid) + "-" + Hex(Fnv1a(folder)) + suffix;
    }
    return "pixmarque-" + std::to_string(uid) + suffix;
}

std::string CSingleInstance::DefaultServerName()
{
    // The runtime folder is the user's own (no one else can take the name);
    // sessions that share it are told apart by their display.
    return ServerNameFor(uint32_t(getuid()), RuntimeFolder(), SessionDisplay());
}

std::vector<std::string> CSingleInstance::ServerNamesFor(uint32_t uid, const SSession& session)
{
    std::vector<std::string> names;
    for (const bool wayland : PlatformsTried(session)) {
        std::string name = ServerNameFor(uid, session.runtimeDir,
                                         DisplayOf(wayland, session.display, session.waylandDisplay));
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> CSingleInstance::ServerNamesBeforeStart(const std::string& platform)
{
    SSession session;
    session.runtimeDir = RuntimeFolder();
    session.platform = platform.empty() ? Environment("QT_QPA_PLATFORM") : platform;
    session.display = Environment("DISPLAY");
    session.waylandDisplay = Environment("WAYLAND_DISPLAY");
    session.sessionType = Environment("XDG_SESSION_TYPE");
    return ServerNamesFor(uint32_t(getuid()), session);
}

std::string CSingleInstance::SocketPath(const std::string& serverName)
{
    // Where the toolkit's local server puts a name that is not a path.
    if (!serverName.empty() && serverName.front() == '/')
        return serverName;
    return QDir::tempPath().toStdString() + "/" + serverName;
}

bool CSingleInstance::HandOff(const std::vector<std::string>& paths, int timeoutMs)
{
    const std::string socketPath = SocketPath(mName);
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    std::string data;
    for (const std::string& p : paths) {
        if (p.find('\n') != std::string::npos)
            continue;
        data += p;
        data += '\n';
    }
    data += '\n'; // an empty line ends the request

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The time limit holds for the connection and for each write.
    const int limit = std::max(timeoutMs, 1);
    const timeval wait{limit / 1000, (limit % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    for (size_t done = 0; sent && done < data.size();) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            sent = false;
        else
            done += size_t(n);
    }
    ::close(fd);
    return sent;
}

bool CSingleInstance::Answers(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(mName));
    const bool live = socket.waitForConnected(timeoutMs);
    socket.abort();
    return live;
}

bool CSingleInstance::Listen(std::function<void(const std::string&)> onPath)
{
    delete mServer;
    mServer = nullptr;
    // The name stays with a running instance: this one runs beside it.
    if (Answers())
        return false;
    const QString name = QString::fromStdString(mName);
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(name)) {
        // A name that an instance left behind when it ended abruptly.
        if (server->serverError() != QAbstractSocket::AddressInUseError || Answers())
            return false;
        QLocalServer::removeServer(name);
        if (!server->listen(name))
            return false;
    }
    mServer = server.release();
    QObject::connect(mServer, &QLocalServer::newConnection, [this, onPath]() {
        while (QLocalSocket* socket = mServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, server = mServer, onPath]() {
                // Requests are small; anything beyond 1 MB is dropped.
                if (socket->bytesAvailable() > (1 << 20)) {
                    socket->abort();
                    return;
                }
                std::vector<std::string> paths;
                while (socket->canReadLine()) {
                    QByteArray line = socket->readLine();
                    line.chop(1);
                    if (!line.isEmpty())
                        paths.push_back(line.toStdString());
                }
                // Opening a path can run a modal message (a nested event loop)
                // in which the client disconnects and this socket, with this
                // handler, is deleted: the paths are opened from the server's
                // own queue, after this handler has returned.
                for (std::string& path : paths)
                    QMetaObject::invokeMethod(
                        server, [onPath, path = std::move(path)]() { onPath(path); }, Qt::QueuedConnection);
            });
        }
    });
    return true;
}
