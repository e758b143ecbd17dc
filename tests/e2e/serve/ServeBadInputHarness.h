#pragma once
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

// `kmm serve` as a child process for the end-to-end tests, and plain Modbus TCP clients on POSIX
// sockets (so that a test controls every byte, half-closes, buffer sizes and never reading).

// A loopback port that was free a moment ago.
uint16_t FreeLoopbackPort();

class TGatewayProcess {
public:
    ~TGatewayProcess();
    // Starts `kmm serve` with `arguments` and waits up to 10 s for it to say it is ready; false
    // with `error` (and what it printed) when it ended or did not get ready.
    bool Start(const QStringList& arguments, QString& error);
    // Everything it wrote to stderr so far.
    QString Err();
    // Waits up to `timeoutMs` for `text` on stderr from position `from` on.
    bool WaitForErr(const QString& text, int timeoutMs, qsizetype from = 0);
    bool Running() const { return process.state() == QProcess::Running; }
    // SIGTERM and wait; the exit code, -1 when it crashed or had to be killed.
    int Stop();

private:
    QTemporaryDir errDir;
    QFile errFile;
    QProcess process;
    QString err;
};

// One Modbus TCP answer as a client reads it.
struct MbapAnswer {
    bool whole = false; // false: the connection closed or the time ran out first
    uint16_t transaction = 0;
    uint16_t protocol = 0;
    uint8_t unit = 0;
    std::vector<uint8_t> pdu;
};

// A Modbus TCP message of `pdu` for `unit`.
std::vector<uint8_t> Mbap(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu, uint16_t protocol = 0);

class TRawClient {
public:
    // Connects to 127.0.0.1:`port` (blocking); `receiveBuffer` > 0 sets SO_RCVBUF first.
    explicit TRawClient(uint16_t port, int receiveBuffer = 0);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return fd >= 0; }
    int Fd() const { return fd; }
    // Writes all of `bytes`; false when the connection refused them (closed, reset).
    bool Send(const std::vector<uint8_t>& bytes);
    // Up to `n` bytes, waiting at most `timeoutMs` in all; fewer when the peer closed first.
    std::vector<uint8_t> Receive(size_t n, int timeoutMs);
    MbapAnswer Next(int timeoutMs);
    MbapAnswer Ask(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu, int timeoutMs = 10000);
    // Waits up to `timeoutMs` for the peer to close (end of stream or reset); `bytesBefore` counts
    // what arrived before. False when it stayed open.
    bool WaitClosed(int timeoutMs, size_t* bytesBefore = nullptr);
    // No more bytes from this side (the peer reads end of stream); reading goes on.
    void ShutdownWrite();

private:
    int fd = -1;
};

// The controller's identity rows (1..12): a read every unit answers, and its answer's PDU length.
inline const std::vector<uint8_t> kReadIdentity{0x03, 0x00, 0x01, 0x00, 0x0C};
constexpr size_t kIdentityAnswerPduBytes = 2 + 2 * 12;
