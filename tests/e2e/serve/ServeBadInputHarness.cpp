#include "ServeBadInputHarness.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "KmmProcess.h"

namespace {
constexpr int kReadyTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
constexpr size_t kMbapHeaderBytes = 7; // up to and with the unit id
} // namespace

uint16_t FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

TGatewayProcess::~TGatewayProcess()
{
    Stop();
}

bool TGatewayProcess::Start(const QStringList& arguments, QString& error)
{
    // Into a file, never a pipe: a full pipe would stop the gateway at its next line while a test
    // reads nothing (every refusal writes an audit line).
    if (!errDir.isValid()) {
        error = "no temporary folder";
        return false;
    }
    errFile.setFileName(errDir.filePath(QStringLiteral("serve.err")));
    process.setStandardErrorFile(errFile.fileName());
    StartKmm(process, QStringList{QStringLiteral("serve")} + arguments);
    if (!process.waitForStarted(kReadyTimeoutMs)) {
        error = "kmm serve did not start: " + process.errorString();
        return false;
    }
    if (!WaitForErr(QStringLiteral("Gateway bereit"), kReadyTimeoutMs)) {
        error = "kmm serve did not get ready; it wrote: " + Err();
        Stop();
        return false;
    }
    return true;
}

QString TGatewayProcess::Err()
{
    if (!errFile.isOpen())
        errFile.open(QIODevice::ReadOnly);
    err += QString::fromUtf8(errFile.readAll());
    return err;
}

bool TGatewayProcess::WaitForErr(const QString& text, int timeoutMs, qsizetype from)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (Err().indexOf(text, from) >= 0)
            return true;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || process.state() == QProcess::NotRunning)
            return Err().indexOf(text, from) >= 0;
        process.waitForFinished(static_cast<int>(std::min<qint64>(left, 20)));
    }
}

int TGatewayProcess::Stop()
{
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
        Err();
        return -1;
    }
    Err();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::vector<uint8_t> Mbap(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu, uint16_t protocol)
{
    const size_t length = pdu.size() + 1;
    std::vector<uint8_t> message(kMbapHeaderBytes + pdu.size());
    const uint16_t words[] = {transaction, protocol, static_cast<uint16_t>(length)};
    for (size_t k = 0; k < 3; ++k) {
        message[2 * k] = static_cast<uint8_t>(words[k] >> 8);
        message[2 * k + 1] = static_cast<uint8_t>(words[k]);
    }
    message[kMbapHeaderBytes - 1] = unit;
    std::copy(pdu.begin(), pdu.end(), message.begin() + kMbapHeaderBytes);
    return message;
}

TRawClient::TRawClient(uint16_t port, int receiveBuffer)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
}

TRawClient::~TRawClient()
{
    if (fd >= 0)
        ::close(fd);
}

bool TRawClient::Send(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return fd >= 0;
}

std::vector<uint8_t> TRawClient::Receive(size_t n, int timeoutMs)
{
    std::vector<uint8_t> bytes;
    QElapsedTimer clock;
    clock.start();
    while (fd >= 0 && bytes.size() < n) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left)) <= 0)
            continue;
        uint8_t chunk[512];
        const ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, n - bytes.size()), 0);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

MbapAnswer TRawClient::Next(int timeoutMs)
{
    MbapAnswer answer;
    QElapsedTimer clock;
    clock.start();
    const std::vector<uint8_t> header = Receive(kMbapHeaderBytes, timeoutMs);
    if (header.size() < kMbapHeaderBytes)
        return answer;
    answer.transaction = static_cast<uint16_t>((header[0] << 8) | header[1]);
    answer.protocol = static_cast<uint16_t>((header[2] << 8) | header[3]);
    const size_t length = static_cast<size_t>((header[4] << 8) | header[5]);
    answer.unit = header[6];
    if (length == 0)
        return answer;
    answer.pdu = Receive(length - 1, static_cast<int>(std::max<qint64>(0, timeoutMs - clock.elapsed())));
    answer.whole = answer.pdu.size() == length - 1;
    return answer;
}

MbapAnswer TRawClient::Ask(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu, int timeoutMs)
{
    if (!Send(Mbap(transaction, unit, pdu)))
        return {};
    return Next(timeoutMs);
}

bool TRawClient::WaitClosed(int timeoutMs, size_t* bytesBefore)
{
    size_t before = 0;
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    while (fd >= 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left)) <= 0)
            continue;
        uint8_t chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            before += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        closed = true;
        break;
    }
    if (bytesBefore != nullptr)
        *bytesBefore = before;
    return closed;
}

void TRawClient::ShutdownWrite()
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_WR);
}
