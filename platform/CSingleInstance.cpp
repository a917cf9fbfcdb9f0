#include "platform/CSingleInstance.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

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

// The display this instance shows its windows on.
std::string SessionDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                               : !(x && *x);
    if (onWayland)
        return wayland && *wayland ? wayland : "wayland-0";
    return x ? x : "";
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
    std::string runtimeDir;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        std::error_code error;
        if (std::filesystem::is_directory(dir, error))
            runtimeDir = dir;
    }
    return ServerNameFor(uint32_t(getuid()), runtimeDir, SessionDisplay());
}

bool CSingleInstance::HandOff(const std::vector<std::string>& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(mName));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    for (const std::string& p : paths) {
        if (p.find('\n') != std::string::npos)
            continue;
        data += QByteArray::fromStdString(p);
        data += '\n';
    }
    data += '\n'; // an empty line ends the request
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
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
