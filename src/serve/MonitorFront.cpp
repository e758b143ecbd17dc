#include "MonitorFront.h"

#include <QTcpSocket>
#include <vector>

#include "KeepAlive.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {
QString PeerText(const QTcpSocket& socket)
{
    return QStringLiteral("%1:%2").arg(socket.peerAddress().toString()).arg(socket.peerPort());
}

// Closing with bytes still unsent would leave them, and the kernel's buffers, waiting for a peer
// that does not read: a reset ends the connection at once.
void ResetOnClose(QTcpSocket& socket)
{
    const linger now{1, 0};
#ifdef _WIN32
    const auto descriptor = static_cast<SOCKET>(socket.socketDescriptor());
#else
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
#endif
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
}
} // namespace

TMonitorFront::TMonitorFront(Admit admitListener, std::size_t most, std::size_t capacity, QObject* parent)
    : QObject(parent)
    , admit(std::move(admitListener))
    , maxListeners(most)
    , feed(capacity)
{
    server.setMaxPendingConnections(static_cast<int>(std::max<std::size_t>(most, 1)));
    connect(&server, &QTcpServer::newConnection, this, [this] { Accept(); });
}

TMonitorFront::~TMonitorFront()
{
    for (auto& [socket, id] : listeners)
        socket->disconnect(this);
}

bool TMonitorFront::Listen(const QHostAddress& address, quint16 port, QString& reason)
{
    if (!server.listen(address, port)) {
        reason = tr("Kann nicht auf %1:%2 hören: %3").arg(address.toString()).arg(port).arg(server.errorString());
        return false;
    }
    return true;
}

void TMonitorFront::Accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if ((admit && !admit(socket->peerAddress())) || listeners.size() >= maxListeners) {
            Notice(tr("Mithörer %1 abgewiesen.").arg(PeerText(*socket)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ServeKeepAlive::Apply(*socket);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBuffer);
        socket->setReadBufferSize(kReadChunk);
        listeners.emplace(socket, feed.Add());
        connect(socket, &QTcpSocket::readyRead, this, [socket] {
            char discard[kReadChunk];
            while (socket->read(discard, sizeof discard) > 0) { }
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { Push(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Remove(socket); });
    }
}

void TMonitorFront::Feed(const uint8_t* data, std::size_t size)
{
    if (listeners.empty())
        return;
    feed.Feed(data, size);
    std::vector<QTcpSocket*> sockets;
    for (const auto& [socket, id] : listeners)
        sockets.push_back(socket);
    for (QTcpSocket* socket : sockets)
        Push(socket);
}

void TMonitorFront::Push(QTcpSocket* socket)
{
    const auto found = listeners.find(socket);
    if (found == listeners.end())
        return;
    const TMonitorFeed::ClientId id = found->second;
    if (feed.Overrun(id)) {
        Notice(tr("Mithörer %1 kommt nicht nach und wird getrennt.").arg(PeerText(*socket)));
        ResetOnClose(*socket);
        Remove(socket);
        return;
    }
    while (socket->bytesToWrite() < kSocketAhead) {
        const auto due = feed.Due(id, static_cast<std::size_t>(kSocketAhead - socket->bytesToWrite()));
        if (due.empty())
            break;
        const qint64 written
            = socket->write(reinterpret_cast<const char*>(due.data()), static_cast<qint64>(due.size()));
        if (written <= 0)
            break;
        feed.Sent(id, static_cast<std::size_t>(written));
    }
}

void TMonitorFront::Remove(QTcpSocket* socket)
{
    const auto found = listeners.find(socket);
    if (found == listeners.end())
        return;
    feed.Remove(found->second);
    listeners.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TMonitorFront::Notice(const QString& line)
{
    if (onNotice)
        onNotice(line);
}
