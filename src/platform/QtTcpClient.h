#pragma once
#include <QObject>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <memory>
#include <optional>

#include "TcpClient.h"
#include "TlsSettings.h"

// The Modbus TCP client on QTcpSocket. Nothing but Connect waits for the network:
// Connected() and the reads take what the socket already holds.
//
// Disconnection notice: Disconnect() fires onDisconnected before it returns. A loss
// noticed anywhere else (inside Connected() while the engine polls, or by the event
// loop) is delivered through the event loop, so that a handler which detaches the
// engine never runs in the middle of one of the engine's steps.
//
// With TLS chosen (Modbus/TCP Security) the socket is a QSslSocket and Connect returns once the
// handshake has succeeded; its failure is an ETlsError. The plain socket is used as before.
class TQtTcpClient : public QObject, public ITcpClient {
public:
    explicit TQtTcpClient(QObject* parent = nullptr);
    ~TQtTcpClient() override;

    void Connect(const std::string& host, uint16_t port, int timeoutMs) override;
    bool Connected() override;
    void Disconnect() override;

    size_t InputBufferSize() const override;
    void ClearInputBuffer() override;
    void CheckForDataOnSource(int timeoutMs) override;
    void Write(const ByteArray& message) override;
    void ReadBytes(ByteArray& out, size_t count) override;

    // Called when bytes arrive, from the event loop or from inside a read (empty: nobody).
    std::function<void()> onArrival;
    // Both ends of the connection as IPv4 "address:port" (the peer as resolved), for captures.
    QString LocalEndpoint() const;
    QString PeerEndpoint() const;

    // From the next Connect on: TLS with these settings, or plain TCP again (nullopt). Not while
    // connected. The files are read at the next Connect and kept for those after it.
    void UseTls(std::optional<TTlsSettings> settings);
    bool UsesTls() const { return tls.has_value(); }
    // Whether the open connection is encrypted.
    bool Encrypted() const;

private:
    void Wire();
    void Handshake(const QString& host, int remainingMs);
    void Pull(int waitMs);
    void ConnectionLost();
    void DeliverNotice();

    std::unique_ptr<QTcpSocket> socket;
    std::optional<TTlsSettings> tls;
    std::optional<QSslConfiguration> configuration; // of `tls`, made at its first Connect
    ByteArray input;
    bool open = false; // connected as far as the owner has been told
    bool noticePending = false; // a disconnection not yet reported through onDisconnected
    bool disconnecting = false; // inside Disconnect(), which reports it itself
};
