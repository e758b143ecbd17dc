#pragma once
#include <QCoreApplication>
#include <QString>
#include <memory>

#include "ListenSource.h"

class QTcpSocket;

// A TCP connection to a serial device server in transparent mode, which passes every byte of
// its RS485 line to its client: opened to listen only. Nothing is ever written to the socket,
// so not a byte goes onto the bus. The Qt event loop reads the socket; Poll takes what it has read.
class TTcpListenPort : public IListenSource {
    Q_DECLARE_TR_FUNCTIONS(TTcpListenPort)

public:
    TTcpListenPort();
    ~TTcpListenPort() override;
    TTcpListenPort(const TTcpListenPort&) = delete;
    TTcpListenPort& operator=(const TTcpListenPort&) = delete;

    // Whether `text` names a TCP endpoint "HOST:PORT" rather than a serial port.
    static bool IsEndpoint(const QString& text);
    // Starts connecting to "HOST:PORT" without waiting; false with a reason (one line) when the
    // text names no endpoint. A connection that fails later ends Poll with Failure() set.
    bool Open(const QString& endpoint, QString& reason);
    // Waits up to `timeoutMs` for the connection; false with a reason when it did not come.
    bool WaitConnected(int timeoutMs, QString& reason);
    void Close() override;
    bool IsOpen() const;
    QString Location() const override { return location; }
    bool Poll(std::vector<uint8_t>& bytes) override;
    // Why the last Poll gave false: the connection was refused, broke or was closed by the peer.
    QString Failure() const { return failure; }

private:
    std::unique_ptr<QTcpSocket> socket;
    QString location;
    QString failure;
};
