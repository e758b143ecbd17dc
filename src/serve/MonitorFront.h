#pragma once
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "MonitorFeed.h"

class QTcpSocket;

// The read-only front for listeners: every byte of the bus, both directions in bus order, to each
// connected listener. Bytes wait in one shared ring (TMonitorFeed), and each socket is handed only a
// little ahead of what the kernel took, so a listener that does not keep up costs its lag in the
// ring and nothing more, and is dropped once it lags the whole ring. Whatever a listener sends is
// read and thrown away; none of it reaches the bus.
class TMonitorFront : public QObject {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static constexpr qint64 kSocketAhead = qint64{16} * 1024; // bytes written to a socket beyond what it sent
    static constexpr int kSendBuffer = 32 * 1024; // the kernel's share, fixed instead of growing
    static constexpr qint64 kReadChunk = 4096;

    // Whether a listener from this address may connect.
    using Admit = std::function<bool(const QHostAddress& address)>;

    TMonitorFront(Admit admit, std::size_t maxListeners, std::size_t capacity = TMonitorFeed::kDefaultCapacity,
        QObject* parent = nullptr);
    ~TMonitorFront() override;

    // Listens on `address`:`port`; false with one line in `reason` otherwise.
    bool Listen(const QHostAddress& address, quint16 port, QString& reason);
    quint16 Port() const { return server.serverPort(); }
    // Bytes of the bus, in bus order.
    void Feed(const uint8_t* data, std::size_t size);
    std::size_t Listeners() const { return listeners.size(); }
    // Lines for the operator: a listener refused or dropped.
    std::function<void(const QString& line)> onNotice;

private:
    void Accept();
    void Push(QTcpSocket* socket);
    void Remove(QTcpSocket* socket);
    void Notice(const QString& line);

    Admit admit;
    std::size_t maxListeners;
    TMonitorFeed feed;
    QTcpServer server;
    std::map<QTcpSocket*, TMonitorFeed::ClientId> listeners;
};
