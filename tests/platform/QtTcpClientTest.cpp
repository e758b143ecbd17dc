#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <thread>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "Ftdi.h"
#include "Language.h"
#include "Paket.h"
#include "QtApplication.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"

namespace {

// The first request of an engine, a read of rows 0..4 of slave 2, and the controller's
// 33-byte answer: mode 1, identification 0xA7C9, product type 1, version 0x0065,
// serial "EVA-000000012345".
const ByteArray kReadRequest{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x03, 0x00, 0x01, 0x00, 0x0C};
const ByteArray kReadResponse{0x00, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x02, 0x03, 0x18, 0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01,
    0x00, 0x65, 0x45, 0x56, 0x41, 0x2D, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};

#ifdef _WIN32
using RawSocket = SOCKET;
constexpr RawSocket kNoSocket = INVALID_SOCKET;
void CloseSocket(RawSocket fd)
{
    ::closesocket(fd);
}
void SetNonBlocking(RawSocket fd)
{
    u_long on = 1;
    ::ioctlsocket(fd, FIONBIO, &on);
}
using AddressLength = int;
#else
using RawSocket = int;
constexpr RawSocket kNoSocket = -1;
void CloseSocket(RawSocket fd)
{
    ::close(fd);
}
void SetNonBlocking(RawSocket fd)
{
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
}
using AddressLength = socklen_t;
#endif

// A TCP socket bound to a free loopback port, listening with `backlog` unless it is negative;
// `address` gets the port. -1 when the system refuses.
RawSocket BoundLoopbackSocket(sockaddr_in& address, int backlog)
{
#ifdef _WIN32
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return kNoSocket;
#endif
    const RawSocket fd = ::socket(AF_INET, SOCK_STREAM, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    AddressLength length = sizeof address;
    if (fd == kNoSocket || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || (backlog >= 0 && ::listen(fd, backlog) != 0)
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd != kNoSocket)
            CloseSocket(fd);
        return kNoSocket;
    }
    return fd;
}

struct Segment {
    int delayMs; // after the whole request has arrived
    ByteArray bytes;
};

void Pace(QElapsedTimer& clock, int tick)
{
    const qint64 due = 10LL * tick - clock.elapsed();
    if (due > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(due));
}

// A controller played by a QTcpServer on 127.0.0.1; the client is wired to the
// engine the way the window does it.
class QtTcpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        registers.SetSlaveAddress(2);
        registers.InvalidateAll();
        client.onConnected = [this] {
            ++connectedNotices;
            paket.AttachTcp(&client);
        };
        client.onDisconnected = [this] {
            ++disconnectedNotices;
            EXPECT_FALSE(insideTick) << "notice delivered in the middle of the engine's tick";
            paket.DetachTcp();
        };
    }

    void ConnectPeer()
    {
        client.Connect("127.0.0.1", server.serverPort(), 2000);
        ASSERT_TRUE(server.waitForNewConnection(2000));
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
        // Segments leave when written, as from a controller, not held back waiting for an acknowledgement.
        peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    // Ticks the engine every 10 ms with the event loop turning between ticks. Once the
    // peer has the whole request it writes the segments at their delays and, if asked, closes.
    int Run(size_t requestSize, const std::vector<Segment>& answer, bool closeAfter = false)
    {
        received.clear();
        QElapsedTimer clock;
        clock.start();
        qint64 requestAt = -1;
        size_t next = 0;
        for (int t = 1; t <= 300; ++t) {
            QCoreApplication::processEvents();
            if (peer->state() == QAbstractSocket::ConnectedState) {
                const QByteArray bytes = peer->readAll();
                received.insert(received.end(), bytes.begin(), bytes.end());
                if (requestAt < 0 && received.size() >= requestSize)
                    requestAt = clock.elapsed();
                while (requestAt >= 0 && next < answer.size() && clock.elapsed() - requestAt >= answer[next].delayMs) {
                    peer->write(reinterpret_cast<const char*>(answer[next].bytes.data()),
                        static_cast<qint64>(answer[next].bytes.size()));
                    peer->flush();
                    ++next;
                }
                if (closeAfter && requestAt >= 0 && next == answer.size())
                    peer->disconnectFromHost();
            }
            insideTick = true;
            paket.Tick();
            insideTick = false;
            if (!paket.IsBusy())
                return t;
            Pace(clock, t);
        }
        return -1;
    }

    void ProcessEventsFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    ByteArray received;
    std::vector<std::string> lines;
    TLog log{[this](const std::string& line) { lines.push_back(line); }};
    TQtSerialDriver driver; // never opened: every request goes over TCP
    TFtdi adapter{log, driver};
    TPaket paket{adapter};
    TRegister registers;
    int connectedNotices = 0;
    int disconnectedNotices = 0;
    bool insideTick = false;
    TQtTcpClient client;
};

ByteArray Part(const ByteArray& bytes, size_t from, size_t to)
{
    return ByteArray(
        bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

struct ExchangeCase {
    const char* what;
    std::vector<Segment> answer;
    PaketState end;
};

TEST_F(QtTcpClientTest, ReadsOverARealConnectionAndChecksTheAnswers)
{
    ByteArray wrongIds = kReadResponse;
    wrongIds[0] = 0x47;
    wrongIds[1] = 0x11;
    wrongIds[3] = 0x05;
    ByteArray otherUnit = kReadResponse;
    otherUnit[6] = 0x03;
    const ExchangeCase cases[] = {
        {"the controller's answer", {{0, kReadResponse}}, PaketState::Done},
        {"wrong transaction and protocol identifiers", {{0, wrongIds}}, PaketState::Done},
        {"another unit identifier", {{0, otherUnit}}, PaketState::Invalid},
        {"header only", {{0, {0x00, 0x03, 0x00, 0x00, 0x00, 0x00}}}, PaketState::Invalid},
        {"7 bytes", {{0, {0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02}}}, PaketState::Invalid},
        {"two segments 20 ms apart", {{0, Part(kReadResponse, 0, 15)}, {20, Part(kReadResponse, 15, 33)}},
            PaketState::Done},
    };
    ConnectPeer();
    ASSERT_EQ(connectedNotices, 1);
    ASSERT_TRUE(paket.IsTcpActive());
    uint16_t transaction = 0;
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        registers.InvalidateAll();
        ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
        EXPECT_GT(Run(kReadRequest.size(), c.answer), 0);
        EXPECT_EQ(paket.State(), c.end);
        EXPECT_EQ(registers.IsValid(4), c.end == PaketState::Done);
        ++transaction;
        ByteArray expected = kReadRequest;
        expected[1] = static_cast<uint8_t>(transaction);
        EXPECT_EQ(received, expected);
    }
    uint16_t identification = 0;
    ASSERT_TRUE(registers.GetU16(1, identification));
    EXPECT_EQ(identification, 0xA7C9);
    EXPECT_EQ(disconnectedNotices, 0);
}

TEST_F(QtTcpClientTest, WritesOneRegisterAs15BytesWithLength9)
{
    ConnectPeer();
    ASSERT_TRUE(registers.SetU16(45, 1));
    ASSERT_TRUE(paket.WriteRange(&registers, 200, 45, 45));
    EXPECT_GT(Run(15, {{0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x10, 0x00, 0x71, 0x00, 0x01}}}), 0);
    EXPECT_EQ(received,
        (ByteArray{0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x02, 0x10, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00, 0x01}));
    EXPECT_TRUE(paket.IsDone());
}

TEST_F(QtTcpClientTest, PeerClosingMidTransactionEndsItAndNotifiesOutsideTheTick)
{
    const std::vector<Segment> answers[] = {{}, {{0, Part(kReadResponse, 0, 10)}}};
    for (const std::vector<Segment>& answer : answers) {
        SCOPED_TRACE(answer.size());
        disconnectedNotices = 0;
        ConnectPeer();
        ASSERT_TRUE(paket.ReadRange(&registers, 40, 0, 4));
        EXPECT_GT(Run(kReadRequest.size(), answer, true), 0);
        EXPECT_TRUE(paket.State() == PaketState::TimedOut || paket.State() == PaketState::Invalid);
        ProcessEventsFor(50);
        EXPECT_EQ(disconnectedNotices, 1);
        EXPECT_FALSE(paket.IsTcpActive());
        EXPECT_FALSE(client.Connected());
        EXPECT_FALSE(paket.ReadRange(&registers, 40, 0, 4)); // detached, and the adapter is closed
        EXPECT_FALSE(registers.IsValid(0));
    }
}

TEST_F(QtTcpClientTest, ConnectedBuffersArrivedBytesWithoutTheEventLoop)
{
    ConnectPeer();
    peer->write("\x01\x02\x03\x04\x05", 5);
    peer->flush();
    QElapsedTimer clock;
    clock.start();
    while (client.InputBufferSize() < 5 && clock.elapsed() < 1000)
        ASSERT_TRUE(client.Connected());
    ASSERT_EQ(client.InputBufferSize(), 5u);
    ByteArray out{9};
    client.ReadBytes(out, 3);
    EXPECT_EQ(out, (ByteArray{1, 2, 3}));
    EXPECT_EQ(client.InputBufferSize(), 2u);
    EXPECT_THROW(client.ReadBytes(out, 3), ETcpError);
    client.ClearInputBuffer();
    EXPECT_EQ(client.InputBufferSize(), 0u);
}

TEST_F(QtTcpClientTest, DisconnectNotifiesOnceAndClosesTowardsThePeer)
{
    ConnectPeer();
    client.Disconnect();
    EXPECT_EQ(disconnectedNotices, 1);
    EXPECT_FALSE(paket.IsTcpActive());
    client.Disconnect();
    ProcessEventsFor(50);
    EXPECT_EQ(disconnectedNotices, 1);
    EXPECT_NE(peer->state(), QAbstractSocket::ConnectedState);

    ConnectPeer(); // a new connection after a disconnection
    EXPECT_EQ(connectedNotices, 2);
    EXPECT_TRUE(paket.IsTcpActive());
}

TEST_F(QtTcpClientTest, ConnectsByHostNameOverIPv4)
{
    client.Connect("localhost", server.serverPort(), 2000);
    EXPECT_TRUE(server.waitForNewConnection(2000));
    EXPECT_EQ(connectedNotices, 1);
    EXPECT_TRUE(paket.IsTcpActive());
}

TEST_F(QtTcpClientTest, ConnectingTwiceIsRefused)
{
    ConnectPeer();
    try {
        client.Connect("127.0.0.1", server.serverPort(), 2000);
        FAIL() << "no error";
    } catch (const ETcpError& error) {
        EXPECT_STREQ(error.what(), "Bereits verbunden.");
    }
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(connectedNotices, 1);
}

TEST_F(QtTcpClientTest, RefusedConnectionThrowsWithinTheTimeOut)
{
    // A port bound but not listening refuses, and stays ours, so no test running beside this
    // one can start listening there.
    sockaddr_in address{};
    const RawSocket bound = BoundLoopbackSocket(address, -1);
    ASSERT_NE(bound, kNoSocket);
    const quint16 port = ntohs(address.sin_port);
    QElapsedTimer clock;
    clock.start();
    try {
        client.Connect("127.0.0.1", port, 2000);
        FAIL() << "no error";
    } catch (const ETcpError& error) {
        EXPECT_NE(std::string(error.what()).find("abgelehnt"), std::string::npos) << error.what();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    CloseSocket(bound);
    EXPECT_EQ(connectedNotices, 0);
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(paket.IsTcpActive());
}

TEST_F(QtTcpClientTest, ConnectErrorsComeInTheInstalledLanguageWithHostAndPort)
{
    sockaddr_in address{};
    const RawSocket bound = BoundLoopbackSocket(address, -1);
    ASSERT_NE(bound, kNoSocket);
    const quint16 port = ntohs(address.sin_port);
    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    const struct {
        const char* host;
        std::string error;
    } cases[] = {
        {"127.0.0.1", "Connection to 127.0.0.1:" + std::to_string(port) + " refused."},
        {"::1", "::1 is not an IPv4 address."},
    };
    for (const auto& c : cases) {
        try {
            client.Connect(c.host, port, 2000);
            ADD_FAILURE() << "no error for " << c.host;
        } catch (const ETcpError& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
    InstallLanguage(TLanguage::German);
    CloseSocket(bound);
    EXPECT_FALSE(client.Connected());
}

TEST_F(QtTcpClientTest, UnansweredConnectThrowsAfterTheTimeOut)
{
    // A listener whose backlog is full drops further connection attempts unanswered.
    sockaddr_in address{};
    const RawSocket listener = BoundLoopbackSocket(address, 0);
    ASSERT_NE(listener, kNoSocket);
    std::vector<RawSocket> fillers;
    for (int i = 0; i < 4; ++i) {
        const RawSocket filler = ::socket(AF_INET, SOCK_STREAM, 0);
        SetNonBlocking(filler);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    QElapsedTimer clock;
    clock.start();
    try {
        client.Connect("127.0.0.1", ntohs(address.sin_port), 300);
        ADD_FAILURE() << "no error";
    } catch (const ETcpError& error) {
        EXPECT_NE(std::string(error.what()).find("Zeitüberschreitung"), std::string::npos) << error.what();
    }
    // Ends at its time-out, not at the system's own (minutes); the margin is for a loaded machine.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(connectedNotices, 0);
    for (RawSocket filler : fillers)
        CloseSocket(filler);
    CloseSocket(listener);
}

} // namespace
