#include "ServeServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <thread>

#include "AccessPolicy.h"
#include "Audit.h"
#include "BusEngine.h"
#include "Clock.h"
#include "ForeignMasterWatch.h"
#include "Ftdi.h"
#include "Gateway.h"
#include "IpNetwork.h"
#include "KeepAlive.h"
#include "LinkPort.h"
#include "Log.h"
#include "MbapReader.h"
#include "MonitorFront.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"
#include "Rs485Mode.h"
#include "RtuRequestReader.h"
#include "ServeConfig.h"
#include "TlsGatewayFront.h"

namespace {

constexpr int kBusyPollMs = 1; // at least, while a transaction runs: the gap and the answer's end
constexpr int64_t kUsPerMs = 1000;
constexpr int kIdlePollMs = 10; // otherwise: bytes of another master, the monitor
constexpr int kReopenMs = 1000;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kReconnectTimeoutMs = 300;
constexpr qint64 kReadChunk = 4096;

QString EndpointText(const QHostAddress& address, quint16 port)
{
    QHostAddress plain = address;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        plain = QHostAddress(v4);
    return plain.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2").arg(plain.toString()).arg(port)
                                                             : QStringLiteral("%1:%2").arg(plain.toString()).arg(port);
}

IpNetwork NetworkOf(const QHostAddress& address)
{
    IpNetwork network;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        network.bytes[10] = 0xFF;
        network.bytes[11] = 0xFF;
        for (size_t k = 0; k < 4; ++k)
            network.bytes[12 + k] = static_cast<uint8_t>(v4 >> (24 - 8 * k));
        return network;
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    for (size_t k = 0; k < network.bytes.size(); ++k)
        network.bytes[k] = v6[static_cast<int>(k)];
    return network;
}

} // namespace

struct TServeServer::Client {
    TGateway::ConnectionId id = 0;
    ServeRole role = ServeRole::Read;
    bool rtu = false; // RTU frames over TCP instead of Modbus TCP messages
    TMbapReader reader;
    TRtuRequestReader rtuReader;
    QString name;
};

TServeServer::TServeServer(const ServeSettings& serveSettings, QObject* parent)
    : QObject(parent)
    , settings(serveSettings)
{
    log = std::make_unique<TLog>([this](const std::string& line) {
        if (!reopening)
            Notice(QString::fromStdString(line));
    });
    driver = std::make_unique<TQtSerialDriver>();
    adapter = std::make_unique<TFtdi>(*log, *driver);
    adapterPort = std::make_unique<TAdapterPort>(*adapter);
    tcp = std::make_unique<TQtTcpClient>();
    tcpPort = std::make_unique<TTcpPort>();
    const bool overTcp = settings.rtuTcp.has_value();
    ILinkPort& port = overTcp ? static_cast<ILinkPort&>(*tcpPort) : *adapterPort;
    bus = std::make_unique<TBusEngine>(port, SteadyClockMicros);
    audit = std::make_unique<TAudit>([this](const std::string& line) { AuditLine(line); }, WallClockMillis);
    policy = std::make_unique<TAccessPolicy>(settings.clients);
    gateway = std::make_unique<TGateway>(
        *bus, *audit, GatewayLimits{settings.queue, settings.readRetries, settings.broadcast, settings.maxWaitMs});
    gateway->onLinkDown = [this] { QTimer::singleShot(0, this, [this] { LinkLost(); }); };
    foreignWatch = std::make_unique<TForeignMasterWatch>(
        [this](const std::string& line) { Notice(tr("Fehler: %1").arg(QString::fromStdString(line))); });
    monitorFront = std::make_unique<TMonitorFront>(
        [this](const QHostAddress& address) { return policy->Admit(NetworkOf(address)).has_value(); },
        settings.maxConnections, TMonitorFeed::kDefaultCapacity, this);
    monitorFront->onNotice = [this](const QString& line) { Notice(line); };
    bus->SetByteTap([this](const uint8_t* data, size_t size, bool outgoing, int64_t timeUs) {
        if (!settings.rtuTcp)
            foreignWatch->OnBytes(data, size, outgoing, timeUs);
        monitorFront->Feed(data, size);
    });
    busName = overTcp
        ? QStringLiteral("%1:%2").arg(QString::fromStdString(settings.rtuTcp->host)).arg(settings.rtuTcp->port)
        : QString::fromStdString(settings.port);
    bus->SetFrameObserver(nullptr, busName.toStdString());
    pollTimer.setTimerType(Qt::PreciseTimer);
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, [this] { Pump(); });
    reopenTimer.setInterval(kReopenMs);
    connect(&reopenTimer, &QTimer::timeout, this, [this] { TryReopen(); });
    driver->onArrival = [this] { QTimer::singleShot(0, this, [this] { Pump(); }); };
    tcp->onArrival = [this] { QTimer::singleShot(0, this, [this] { Pump(); }); };
}

TServeServer::~TServeServer()
{
    for (auto& [socket, client] : clients)
        socket->disconnect(this);
}

void TServeServer::SetFrameObserver(IFrameObserver* observer)
{
    bus->SetFrameObserver(observer, busName.toStdString());
}

uint64_t TServeServer::ForeignRequests() const
{
    return foreignRequests + foreignWatch->ForeignRequests();
}

bool TServeServer::Start(QString& reason)
{
    if (!OpenAudit(reason) || !OpenBus(reason))
        return false;
    for (const ServeEndpoint& endpoint : settings.EffectiveListen()) {
        if (!Listen(endpoint, Front::Mbap, reason))
            return false;
    }
    for (const ServeEndpoint& endpoint : settings.rtuListen) {
        if (!Listen(endpoint, Front::Rtu, reason))
            return false;
    }
    if (settings.monitor && !Listen(*settings.monitor, Front::Monitor, reason))
        return false;
    if (!ListenTls(reason))
        return false;
    Schedule();
    return true;
}

bool TServeServer::OpenAudit(QString& reason)
{
    if (settings.audit.empty())
        return true;
    auditFile = std::make_unique<QFile>(QString::fromStdString(settings.audit));
    if (!auditFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        reason = tr("Protokolldatei %1 lässt sich nicht öffnen: %2")
                     .arg(QDir::toNativeSeparators(auditFile->fileName()), auditFile->errorString());
        return false;
    }
    return true;
}

bool TServeServer::OpenBus(QString& reason)
{
    if (settings.rtuTcp) {
        try {
            tcp->Connect(settings.rtuTcp->host, settings.rtuTcp->port, kConnectTimeoutMs);
        } catch (const ETcpError& error) {
            reason = tr("Geräteserver %1 nicht erreichbar: %2").arg(busName, QString::fromStdString(error.what()));
            return false;
        }
        tcpPort->Attach(tcp.get());
        return true;
    }
    adapter->ClearFailure();
    if (!adapter->Open(settings.port)) {
        reason = tr("Schnittstelle %1 kann nicht geöffnet werden (%2).")
                     .arg(busName, QString::fromStdString(adapter->Failure()));
        return false;
    }
    SerialSettings line;
    adapter->DefaultSettings(line);
    if (!SelectLine(line, settings.lineSpeed, settings.lineFormat) || !adapter->ApplySettings(line)) {
        adapter->Close();
        reason = tr("Schnittstelle %1: Baudrate oder Parität nicht einstellbar.").arg(busName);
        return false;
    }
    if (settings.rs485) {
        TRs485Mode::State kept;
        std::string message;
        if (!TRs485Mode().Enable(driver->NativeDescriptor(), settings.port, settings.rs485DelayBeforeMs,
                settings.rs485DelayAfterMs, kept, message)) {
            adapter->Close();
            reason = QString::fromStdString(message);
            return false;
        }
        if (!reopening)
            Notice(QString::fromStdString(message));
    }
    bus->SetBaudRate(line.baudRate);
    foreignRequests += foreignWatch->ForeignRequests();
    foreignWatch->Reset();
    return true;
}

bool TServeServer::Listen(const ServeEndpoint& endpoint, Front front, QString& reason)
{
    auto* server = new QTcpServer(this);
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(endpoint.host)))
        address = endpoint.host == "localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress();
    if (front == Front::Monitor && !address.isNull()) {
        delete server;
        return monitorFront->Listen(address, endpoint.port, reason);
    }
    if (address.isNull() || !server->listen(address, endpoint.port)) {
        reason = tr("Kann nicht auf %1:%2 hören: %3")
                     .arg(QString::fromStdString(endpoint.host))
                     .arg(endpoint.port)
                     .arg(address.isNull() ? tr("keine IP-Adresse") : server->errorString());
        delete server;
        return false;
    }
    server->setMaxPendingConnections(static_cast<int>(std::max<uint32_t>(settings.maxConnections, 1)));
    connect(server, &QTcpServer::newConnection, this, [this, server, front] { Accept(server, front == Front::Rtu); });
    servers.push_back(server);
    return true;
}

void TServeServer::Accept(QTcpServer* server, bool rtu)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QString name = EndpointText(socket->peerAddress(), socket->peerPort());
        const std::optional<ClientGrant> grant = policy->Admit(NetworkOf(socket->peerAddress()));
        if (!grant || clients.size() >= settings.maxConnections) {
            audit->RecordConnect(name.toStdString(), grant ? "too many connections" : "address not listed");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Adopt(socket, name, *grant, rtu);
    }
}

void TServeServer::Adopt(QTcpSocket* socket, const QString& name, const ClientGrant& grant, bool rtu)
{
    ServeKeepAlive::Apply(*socket);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kReadChunk);
    auto client = std::make_unique<Client>();
    client->name = name;
    client->role = grant.role;
    if (onClient)
        onClient(grant.role, true);
    client->rtu = rtu;
    QPointer<QTcpSocket> guarded(socket);
    client->id = gateway->Open(
        name.toStdString(), grant, [this, guarded, rtu](uint16_t transaction, uint8_t unit, const ByteArray& pdu) {
            if (guarded.isNull() || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            const ByteArray message = rtu ? BuildRtuAnswer(unit, pdu) : BuildMbapAnswer(transaction, unit, pdu);
            guarded->write(reinterpret_cast<const char*>(message.data()), static_cast<qint64>(message.size()));
            if (guarded->bytesToWrite() > kMaxUnsentBytes) {
                // A client that does not read its answers is not let to grow our memory.
                QTimer::singleShot(0, this, [this, guarded] {
                    if (!guarded.isNull())
                        Drop(guarded.data());
                });
            }
        });
    clients.emplace(socket, std::move(client));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    Read(socket);
}

bool TServeServer::ListenTls(QString& reason)
{
    if (settings.tls.empty())
        return true;
    std::vector<std::string> faults;
    TRoles roles;
    if (!TServeConfig::RolesOf(settings, roles, faults)) {
        reason = QString::fromStdString(faults.front());
        return false;
    }
    const auto shared = std::make_shared<const TRoles>(roles);
    tlsFront = std::make_unique<TTlsGatewayFront>(roles);
    tlsFront->SetMaxHandshakes(static_cast<int>(std::max<uint32_t>(settings.maxConnections, 1)));
    QStringList loadFaults;
    if (!tlsFront->Load(TTlsGatewayFiles::Of(settings), loadFaults)) {
        reason = loadFaults.join(QLatin1Char('\n'));
        return false;
    }
    for (const ServeEndpoint& endpoint : settings.tls) {
        QHostAddress address;
        if (!address.setAddress(QString::fromStdString(endpoint.host))) {
            reason = tr("Kann nicht auf %1:%2 hören: %3")
                         .arg(QString::fromStdString(endpoint.host))
                         .arg(endpoint.port)
                         .arg(tr("keine IP-Adresse"));
            return false;
        }
        if (!tlsFront->Listen(address, endpoint.port, reason))
            return false;
    }
    connect(tlsFront.get(), &TTlsGatewayFront::Accepted, this,
        [this, shared](QSslSocket* socket, const QString& subject, const QString& role) {
            if (clients.size() >= settings.maxConnections) {
                audit->RecordConnect(subject.toStdString(), "too many connections");
                socket->abort();
                socket->deleteLater();
                return;
            }
            socket->setParent(this);
            Adopt(socket, subject, ClientGrant{ServeRole::Read, ServePriority::Normal, role.toStdString(), shared},
                false);
        });
    connect(tlsFront.get(), &TTlsGatewayFront::Refused, this, [this](const QString& client, const QString& why) {
        audit->RecordConnect(client.toStdString(), why.toStdString());
    });
    connect(tlsFront.get(), &TTlsGatewayFront::Reloaded, this, [this](bool ok, const QStringList& faults) {
        Notice(ok ? tr("TLS-Dateien neu gelesen; neue Verbindungen nutzen sie.")
                  : tr("TLS-Dateien nicht neu gelesen, die bisherigen gelten weiter: %1")
                        .arg(faults.join(QStringLiteral("; "))));
    });
    tlsFront->ReloadOnHangup();
    return true;
}

quint16 TServeServer::TlsPort() const
{
    return tlsFront ? tlsFront->Port() : 0;
}

void TServeServer::Read(QTcpSocket* socket)
{
    const auto found = clients.find(socket);
    if (found == clients.end())
        return;
    Client& client = *found->second;
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        const auto* data = reinterpret_cast<const uint8_t*>(chunk.constData());
        size_t at = 0;
        while (at < static_cast<size_t>(chunk.size())) {
            size_t used = 0;
            MbapRequest request;
            const size_t left = static_cast<size_t>(chunk.size()) - at;
            bool whole = false;
            if (client.rtu) {
                whole = client.rtuReader.Feed(data + at, left, used, request) == TRtuRequestReader::Result::Request;
            } else {
                const TMbapReader::Result result = client.reader.Feed(data + at, left, used, request);
                if (result == TMbapReader::Result::Broken) {
                    // The stream's framing is lost: no later byte can be trusted to start a message.
                    Drop(socket);
                    return;
                }
                whole = result == TMbapReader::Result::Request;
            }
            at += used;
            if (whole)
                gateway->Submit(client.id, request);
            if (clients.find(socket) == clients.end())
                return;
        }
        // A frame the last bytes uncovered behind a dropped one.
        for (TRtuRequestReader::Result result = TRtuRequestReader::Result::Skipped;
             client.rtu && result != TRtuRequestReader::Result::NeedMore;) {
            size_t used = 0;
            MbapRequest request;
            result = client.rtuReader.Feed(nullptr, 0, used, request);
            if (result == TRtuRequestReader::Result::Request)
                gateway->Submit(client.id, request);
            if (clients.find(socket) == clients.end())
                return;
        }
    }
    Schedule();
}

void TServeServer::Drop(QTcpSocket* socket)
{
    const auto found = clients.find(socket);
    if (found == clients.end())
        return;
    gateway->Close(found->second->id);
    if (onClient)
        onClient(found->second->role, false);
    clients.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Schedule();
}

void TServeServer::Pump()
{
    if (gateway->LinkUp()) {
        const bool open = settings.rtuTcp ? tcp->Connected() : adapter->IsOpen();
        if (!open && !bus->Busy()) {
            gateway->SetLinkUp(false);
            LinkLost();
        } else {
            gateway->Poll();
        }
    }
    Schedule();
}

// Arriving bytes wake the loop themselves; the timer only has to meet the bus engine's next deadline
// (the gap's end, the answer's wait), so a busy bus costs no wakeup per millisecond.
void TServeServer::Schedule()
{
    int ms = kIdlePollMs;
    if (bus->Busy()) {
        const int64_t dueUs = bus->WakeAtUs() - SteadyClockMicros();
        // A due below the timer's millisecond (3.5 characters' gap) is slept out, not rounded up to it.
        if (dueUs > 0 && dueUs < kUsPerMs) {
            std::this_thread::sleep_for(std::chrono::microseconds(dueUs));
            pollTimer.start(0);
            return;
        }
        ms = static_cast<int>(std::clamp<int64_t>((dueUs + kUsPerMs - 1) / kUsPerMs, kBusyPollMs, kIdlePollMs));
    }
    if (!pollTimer.isActive() || pollTimer.remainingTime() > ms)
        pollTimer.start(ms);
}

void TServeServer::LinkLost()
{
    if (reopenTimer.isActive())
        return;
    if (settings.rtuTcp) {
        tcpPort->Attach(nullptr);
        if (tcp->Connected())
            tcp->Disconnect();
    } else {
        adapter->Close();
    }
    Notice(tr("Verbindung zum Bus %1 verloren; Anfragen werden mit Ausnahme 0x0A beantwortet, bis sie wieder "
              "steht.")
               .arg(busName));
    reopenTimer.start();
}

void TServeServer::TryReopen()
{
    QString reason;
    if (settings.rtuTcp) {
        try {
            tcp->Connect(settings.rtuTcp->host, settings.rtuTcp->port, kReconnectTimeoutMs);
        } catch (const ETcpError&) {
            return;
        }
        tcpPort->Attach(tcp.get());
    } else {
        adapter->ClearFailure();
        reopening = true;
        const bool opened = OpenBus(reason);
        reopening = false;
        if (!opened)
            return;
    }
    reopenTimer.stop();
    gateway->SetLinkUp(true);
    Notice(tr("Verbindung zum Bus %1 wieder hergestellt.").arg(busName));
    Schedule();
}

void TServeServer::Notice(const QString& line)
{
    if (onNotice)
        onNotice(line);
}

void TServeServer::AuditLine(const std::string& line)
{
    if (auditFile) {
        auditFile->write(line.data(), static_cast<qint64>(line.size()));
        auditFile->write("\n", 1);
        auditFile->flush();
        return;
    }
    Notice(QString::fromStdString("audit\t" + line));
}
