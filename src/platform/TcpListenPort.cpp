#include "TcpListenPort.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// As the serial listener: the socket holds at most this much, and a peer that sends faster than
// the bus could waits in the system's flow control instead of in our memory.
constexpr qint64 kReadBufferBytes = qint64{64} * 1024;
// Taken per poll: what the fastest line a listener takes (4000000 baud) carries in 10 ms, so a
// flooding peer cannot make one poll's decoding outlast the window's tick.
constexpr qint64 kIntakeBytes = 4096;

// HOST:PORT, the host without a path separator (a serial port's path or a COM name has a
// slash or no colon), the port 1 to 65535.
bool ParseEndpoint(const QString& text, QString& host, uint16_t& port)
{
    // Five digits at most keep the number below 100000, so toUInt cannot overflow and the range
    // check below sees the true value. The host may not contain a colon, which rules out a bare
    // IPv6 address such as ::1.
    static const QRegularExpression pattern(QStringLiteral("^([^/\\\\:\\s]+):(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const uint32_t number = match.captured(2).toUInt();
    if (number == 0 || number > 65535)
        return false;
    host = match.captured(1);
    port = static_cast<uint16_t>(number);
    return true;
}

} // namespace

TTcpListenPort::TTcpListenPort() = default;

TTcpListenPort::~TTcpListenPort()
{
    Close();
}

bool TTcpListenPort::IsEndpoint(const QString& text)
{
    QString host;
    uint16_t port = 0;
    return ParseEndpoint(text, host, port);
}

bool TTcpListenPort::Open(const QString& endpoint, QString& reason)
{
    Close();
    QString host;
    uint16_t port = 0;
    if (!ParseEndpoint(endpoint, host, port)) {
        reason = tr("\"%1\" ist keine Adresse eines Geräteservers (HOST:PORT).").arg(endpoint);
        return false;
    }
    location = host + QLatin1Char(':') + QString::number(port);
    failure.clear();
    socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(kReadBufferBytes);
    socket->connectToHost(host, port, QIODevice::ReadOnly);
    return true;
}

bool TTcpListenPort::WaitConnected(int timeoutMs, QString& reason)
{
    if (socket != nullptr
        && (socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(timeoutMs)))
        return true;
    reason = tr("Keine Verbindung zu %1: %2")
                 .arg(location, socket != nullptr ? socket->errorString() : tr("nicht geöffnet"));
    return false;
}

void TTcpListenPort::Close()
{
    if (socket == nullptr)
        return;
    socket->abort();
    socket.reset();
}

bool TTcpListenPort::IsOpen() const
{
    return socket != nullptr;
}

bool TTcpListenPort::Poll(std::vector<uint8_t>& bytes)
{
    if (socket == nullptr)
        return false;
    const QByteArray arrived = socket->read(kIntakeBytes);
    bytes.insert(bytes.end(), arrived.begin(), arrived.end());
    const QAbstractSocket::SocketState state = socket->state();
    // What the server sent before it closed is still heard, one intake per poll.
    if ((state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
        && socket->bytesAvailable() == 0) {
        failure = socket->error() == QAbstractSocket::RemoteHostClosedError
                || socket->error() == QAbstractSocket::UnknownSocketError
            ? tr("der Geräteserver hat die Verbindung geschlossen")
            : socket->errorString();
        return false;
    }
    return true;
}
