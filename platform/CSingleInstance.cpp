#include "platform/CSingleInstance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

CSingleInstance::CSingleInstance(std::string serverName) : mName(std::move(serverName)) {}

CSingleInstance::~CSingleInstance() { delete mServer; }

std::string CSingleInstance::DefaultServerName() { return "pixmarque-" + std::to_string(getuid()); }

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

bool CSingleInstance::Listen(std::function<void(const std::string&)> onPath)
{
    delete mServer;
    mServer = new QLocalServer;
    QLocalServer::removeServer(QString::fromStdString(mName));
    if (!mServer->listen(QString::fromStdString(mName)))
        return false;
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
