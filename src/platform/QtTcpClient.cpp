#include "QtTcpClient.h"

#include "TlsHandshake.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <QElapsedTimer>
#include <QHostInfo>
#include <QSslSocket>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {
constexpr int kReadWaitMs = 1; // a read that would have to wait gives up after this
// A Modbus TCP answer is at most 260 bytes. The socket and the input buffer each hold a few
// of them; what a peer sends beyond that stays in the system, whose flow control slows it.
constexpr qint64 kSocketBufferBytes = 1024;
constexpr size_t kInputBufferBytes = 1024;
// Clearing the input drains what has piled up in the system in larger steps, for at most this long.
constexpr qint64 kDrainChunkBytes = 65536;
constexpr qint64 kDrainBudgetMs = 2;
// How long a TLS 1.3 client waits at most for the server's verdict on its certificate, in slices.
constexpr int kTls13VerdictMs = 1000;
constexpr int kVerdictSliceMs = 5;

QString Endpoint(const QString& host, uint16_t port)
{
    return host + ':' + QString::number(port);
}

// Name lookup bounded by timeoutMs: the system resolver itself cannot be interrupted,
// so it runs on a helper thread that is left to finish on its own when it is too slow.
bool LookUpIPv4(const QString& host, int timeoutMs, QHostAddress& address, bool& timedOut)
{
    auto promise = std::make_shared<std::promise<QHostInfo>>();
    std::future<QHostInfo> result = promise->get_future();
    std::thread([promise, host] { promise->set_value(QHostInfo::fromName(host)); }).detach();
    if (result.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        timedOut = true;
        return false;
    }
    for (const QHostAddress& candidate : result.get().addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            address = candidate;
            return true;
        }
    }
    return false;
}

std::string Text(const QString& text)
{
    return text.toUtf8().toStdString();
}
} // namespace

TQtTcpClient::TQtTcpClient(QObject* parent)
    : QObject(parent)
    , socket(std::make_unique<QTcpSocket>())
{
    Wire();
}

void TQtTcpClient::Wire()
{
    socket->setReadBufferSize(kSocketBufferBytes);
    connect(socket.get(), &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            ConnectionLost();
    });
    connect(socket.get(), &QIODevice::readyRead, this, [this] {
        if (onArrival)
            onArrival();
    });
}

TQtTcpClient::~TQtTcpClient()
{
    QObject::disconnect(socket.get(), nullptr, this, nullptr);
    socket->abort();
}

void TQtTcpClient::UseTls(std::optional<TTlsSettings> settings)
{
    if (!tls && !settings)
        return;
    if (open || socket->state() != QAbstractSocket::UnconnectedState)
        throw ETcpError(Text(QCoreApplication::translate("TQtTcpClient", "Bereits verbunden.")));
    const bool wasTls = tls.has_value();
    tls = std::move(settings);
    configuration.reset();
    if (wasTls == tls.has_value())
        return;
    // OpenSSL's backend where a system has others too: under wine schannel cannot present a client certificate.
    const QString openssl = QStringLiteral("openssl");
    if (tls && QSslSocket::activeBackend() != openssl && QSslSocket::availableBackends().contains(openssl))
        QSslSocket::setActiveBackend(openssl);
    QObject::disconnect(socket.get(), nullptr, this, nullptr);
    socket = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    Wire();
}

bool TQtTcpClient::Encrypted() const
{
    const auto* secure = qobject_cast<const QSslSocket*>(socket.get());
    return open && secure != nullptr && secure->isEncrypted();
}

void TQtTcpClient::Connect(const std::string& hostText, uint16_t port, int timeoutMs)
{
    DeliverNotice(); // a loss still queued is reported before the new connection
    if (open || socket->state() != QAbstractSocket::UnconnectedState)
        throw ETcpError(Text(QCoreApplication::translate("TQtTcpClient", "Bereits verbunden.")));
    const QString host = QString::fromStdString(hostText).trimmed();
    // The files are read (and a passphrase asked) before anything is sent, once per UseTls: a
    // connection opened again after a break asks no second time.
    if (tls) {
        if (!configuration)
            configuration = TlsHandshake::ClientConfiguration(*tls);
        static_cast<QSslSocket&>(*socket).setSslConfiguration(*configuration);
    }
    QElapsedTimer clock;
    clock.start();
    QHostAddress address;
    if (!address.setAddress(host)) {
        bool timedOut = false;
        if (!LookUpIPv4(host, timeoutMs, address, timedOut)) {
            throw ETcpError(Text(timedOut
                    ? QCoreApplication::translate("TQtTcpClient", "Zeitüberschreitung beim Auflösen von %1.").arg(host)
                    : QCoreApplication::translate("TQtTcpClient", "Host %1 nicht gefunden.").arg(host)));
        }
    }
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        throw ETcpError(Text(QCoreApplication::translate("TQtTcpClient", "%1 ist keine IPv4-Adresse.").arg(host)));
    const int remaining = static_cast<int>(timeoutMs - clock.elapsed());
    input.clear();
    socket->connectToHost(address, port);
    if (remaining <= 0 || !socket->waitForConnected(remaining)) {
        const QAbstractSocket::SocketError error
            = remaining <= 0 ? QAbstractSocket::SocketTimeoutError : socket->error();
        const QString reason = socket->errorString();
        socket->abort();
        const QString endpoint = Endpoint(host, port);
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            throw ETcpError(
                Text(QCoreApplication::translate("TQtTcpClient", "Verbindung zu %1 abgelehnt.").arg(endpoint)));
        case QAbstractSocket::SocketTimeoutError:
            throw ETcpError(Text(QCoreApplication::translate(
                "TQtTcpClient", "Zeitüberschreitung: %1 hat nicht innerhalb von %2 ms geantwortet.")
                                     .arg(endpoint)
                                     .arg(timeoutMs)));
        default:
            throw ETcpError(
                Text(QCoreApplication::translate("TQtTcpClient", "%1 nicht erreichbar: %2").arg(endpoint, reason)));
        }
    }
    if (tls)
        Handshake(host, static_cast<int>(timeoutMs - clock.elapsed()));
    // Each request is one write that should leave at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    open = true;
    if (onConnected)
        onConnected();
}

// The TLS handshake on the connected socket within remainingMs. Under TLS 1.3 the server judges
// our certificate only after it: its session ticket or its alert, whichever comes first, says how.
void TQtTcpClient::Handshake(const QString& host, int remainingMs)
{
    auto& secure = static_cast<QSslSocket&>(*socket);
    const QString peerName = tls->serverName.isEmpty() ? host : tls->serverName;
    QElapsedTimer clock;
    clock.start();
    std::optional<QSsl::AlertType> alert; // the server's fatal alert, if it sent one
    const QMetaObject::Connection alerted = connect(&secure, &QSslSocket::alertReceived, this,
        [&alert](QSsl::AlertLevel level, QSsl::AlertType type, const QString&) {
            if (level == QSsl::AlertLevel::Fatal && !alert)
                alert = type;
        });
    secure.setPeerVerifyName(peerName);
    secure.startClientEncryption();
    bool done = remainingMs > 0 && secure.waitForEncrypted(remainingMs);
    if (done && secure.sessionProtocol() == QSsl::TlsV1_3) {
        bool ticket = false;
        const QMetaObject::Connection heard
            = connect(&secure, &QSslSocket::newSessionTicketReceived, this, [&ticket] { ticket = true; });
        const int verdictMs = std::min<int>(remainingMs, kTls13VerdictMs);
        while (!ticket && secure.state() == QAbstractSocket::ConnectedState && clock.elapsed() < verdictMs)
            secure.waitForReadyRead(kVerdictSliceMs);
        QObject::disconnect(heard);
        done = secure.state() == QAbstractSocket::ConnectedState && secure.isEncrypted();
    }
    QObject::disconnect(alerted);
    if (done)
        return;
    const ETlsError failure = TlsHandshake::Failure(secure, alert, peerName, clock.elapsed() >= remainingMs);
    secure.abort();
    throw failure;
}

bool TQtTcpClient::Connected()
{
    if (!open)
        return false;
    Pull(0);
    return open;
}

void TQtTcpClient::Disconnect()
{
    if (open) {
        disconnecting = true;
        socket->disconnectFromHost(); // sends what is still queued, then closes
        if (socket->state() != QAbstractSocket::UnconnectedState && !socket->waitForDisconnected(100))
            socket->abort();
        disconnecting = false;
        ConnectionLost();
    }
    DeliverNotice();
}

size_t TQtTcpClient::InputBufferSize() const
{
    return input.size();
}

// Discards everything received so far, including what the socket and the system hold but
// have not handed over yet. A peer that keeps streaming is drained for a bounded time only.
void TQtTcpClient::ClearInputBuffer()
{
    input.clear();
    if (!open)
        return;
    QElapsedTimer clock;
    clock.start();
    socket->setReadBufferSize(kDrainChunkBytes);
    do {
        socket->skip(socket->bytesAvailable());
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(0);
    } while (socket->bytesAvailable() > 0 && clock.elapsed() < kDrainBudgetMs);
    socket->skip(socket->bytesAvailable());
    socket->setReadBufferSize(kSocketBufferBytes);
    if (socket->state() != QAbstractSocket::ConnectedState)
        ConnectionLost();
}

void TQtTcpClient::CheckForDataOnSource(int timeoutMs)
{
    if (!open)
        return;
    Pull(0);
    if (open && socket->bytesAvailable() == 0)
        Pull(timeoutMs);
}

void TQtTcpClient::Write(const ByteArray& message)
{
    if (!open || socket->state() != QAbstractSocket::ConnectedState)
        throw ETcpError(Text(QCoreApplication::translate("TQtTcpClient", "Nicht verbunden.")));
    const qint64 size = static_cast<qint64>(message.size());
    if (socket->write(reinterpret_cast<const char*>(message.data()), size) != size)
        throw ETcpError(
            Text(QCoreApplication::translate("TQtTcpClient", "Senden fehlgeschlagen: %1").arg(socket->errorString())));
    socket->flush(); // hand the message to the system now, not at the next turn of the event loop
}

void TQtTcpClient::ReadBytes(ByteArray& out, size_t count)
{
    if (input.size() < count && open)
        Pull(kReadWaitMs);
    if (input.size() < count)
        throw ETcpError(Text(
            QCoreApplication::translate("TQtTcpClient", "Zeitüberschreitung beim Lesen: %1 von %2 Bytes empfangen.")
                .arg(input.size())
                .arg(count)));
    out.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
}

// Moves what the socket has received into the input buffer, up to its bound, waiting at
// most waitMs for more; notices a connection the peer has closed or that has broken.
void TQtTcpClient::Pull(int waitMs)
{
    if (input.size() < kInputBufferBytes) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(waitMs);
        const QByteArray bytes = socket->read(static_cast<qint64>(kInputBufferBytes - input.size()));
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    if (socket->state() != QAbstractSocket::ConnectedState)
        ConnectionLost();
}

void TQtTcpClient::ConnectionLost()
{
    if (!open)
        return;
    open = false;
    noticePending = true;
    if (!disconnecting)
        QMetaObject::invokeMethod(this, &TQtTcpClient::DeliverNotice, Qt::QueuedConnection);
}

void TQtTcpClient::DeliverNotice()
{
    if (!noticePending)
        return;
    noticePending = false;
    if (onDisconnected)
        onDisconnected();
}

QString TQtTcpClient::LocalEndpoint() const
{
    return QStringLiteral("%1:%2")
        .arg(QHostAddress(socket->localAddress().toIPv4Address()).toString())
        .arg(socket->localPort());
}

QString TQtTcpClient::PeerEndpoint() const
{
    return QStringLiteral("%1:%2")
        .arg(QHostAddress(socket->peerAddress().toIPv4Address()).toString())
        .arg(socket->peerPort());
}
