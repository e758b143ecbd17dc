#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ServeSettings.h"

class QFile;
class QTcpServer;
class QTcpSocket;
class TAccessPolicy;
class TAdapterPort;
class TAudit;
class TBusEngine;
class TForeignMasterWatch;
class TFtdi;
class TGateway;
class TLog;
class TMbapReader;
class TMonitorFront;
class TQtSerialDriver;
class TQtTcpClient;
class TTcpPort;
class TTlsGatewayFront;
struct ClientGrant;
class ILinkPort;
class IFrameObserver;

// kmm serve's sockets and bus: Modbus TCP fronts on every listen address, the monitor front, and
// the bus over a serial port or a serial device server, around the gateway's core (TGateway).
// Everything runs on the event loop's thread; the bus is polled on arriving bytes and on a timer.
class TServeServer : public QObject {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Bytes a client may leave unread before it is closed.
    static constexpr qint64 kMaxUnsentBytes = qint64{64} * 1024;

    explicit TServeServer(const ServeSettings& settings, QObject* parent = nullptr);
    ~TServeServer() override;

    // Opens the audit file, the bus and the fronts; false with one line in `reason` otherwise.
    bool Start(QString& reason);
    // Lines for the operator (stderr): the link lost and back, a second master, refusals at connect.
    std::function<void(const QString& line)> onNotice;
    // Sees every frame the bus engine sends and evaluates (metrics).
    void SetFrameObserver(IFrameObserver* observer);
    // Told each client connection that opens (true) or closes, with its role (metrics).
    std::function<void(ServeRole role, bool opened)> onClient;
    // Requests of another master heard on the bus since the start.
    uint64_t ForeignRequests() const;
    TAudit& Audit() { return *audit; }
    TGateway& Gateway() { return *gateway; }
    const TAudit& Audit() const { return *audit; }
    // The port of the first TLS front, 0 without one.
    quint16 TlsPort() const;

private:
    struct Client;
    enum class Front : uint8_t { Mbap, Rtu, Monitor };

    bool OpenAudit(QString& reason);
    bool OpenBus(QString& reason);
    bool Listen(const ServeEndpoint& endpoint, Front front, QString& reason);
    void Accept(QTcpServer* server, bool rtu);
    // Takes a client admitted with `grant` (a plain or a TLS front's) onto the gateway.
    void Adopt(QTcpSocket* socket, const QString& name, const ClientGrant& grant, bool rtu);
    bool ListenTls(QString& reason);
    void Read(QTcpSocket* socket);
    void Drop(QTcpSocket* socket);
    void Pump();
    void Schedule();
    void LinkLost();
    void TryReopen();
    void Notice(const QString& line);
    void AuditLine(const std::string& line);

    ServeSettings settings;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TQtSerialDriver> driver;
    std::unique_ptr<TFtdi> adapter;
    std::unique_ptr<TAdapterPort> adapterPort;
    std::unique_ptr<TQtTcpClient> tcp;
    std::unique_ptr<TTcpPort> tcpPort;
    std::unique_ptr<TBusEngine> bus;
    std::unique_ptr<TAudit> audit;
    std::unique_ptr<TAccessPolicy> policy;
    std::unique_ptr<TGateway> gateway;
    std::unique_ptr<TForeignMasterWatch> foreignWatch;
    std::unique_ptr<TMonitorFront> monitorFront;
    std::unique_ptr<QFile> auditFile;
    std::unique_ptr<TTlsGatewayFront> tlsFront;
    std::vector<QTcpServer*> servers;
    std::map<QTcpSocket*, std::unique_ptr<Client>> clients;
    QTimer pollTimer;
    QTimer reopenTimer;
    QString busName;
    uint64_t foreignRequests = 0; // heard before the watch's last reset
    bool reopening = false; // each failed try to reopen the port would log again
};
