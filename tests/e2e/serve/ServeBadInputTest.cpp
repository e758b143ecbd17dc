// kmm serve against clients and buses that misbehave: every fault gets what the Modbus TCP
// messaging guide gives it (no answer to a message that is no Modbus, the connection closed where
// the framing is lost, 0x0A or 0x0B where the bus cannot answer), and none of them reaches the bus
// or another client.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "KmmProcess.h"
#include "QtApplication.h"
#include "ServeBadInputHarness.h"
#include "SimHarness.h"

namespace {

using Link = TSimHarness::Link;

constexpr uint8_t kUnit = 3;
constexpr uint8_t kReadHolding = 0x03;
constexpr uint8_t kException = 0x80;
constexpr uint8_t kPathUnavailable = 0x0A;
constexpr uint8_t kTargetFailed = 0x0B;

bool IsIdentityAnswer(const MbapAnswer& answer, uint16_t transaction)
{
    return answer.whole && answer.transaction == transaction && answer.protocol == 0 && answer.unit == kUnit
        && answer.pdu.size() == kIdentityAnswerPduBytes && answer.pdu[0] == kReadHolding && answer.pdu[1] == 24;
}

uint8_t ExceptionOf(const MbapAnswer& answer)
{
    if (!answer.whole || answer.pdu.size() != 2 || answer.pdu[0] != (kReadHolding | kException))
        return 0;
    return answer.pdu[1];
}

class ServeBadInputTest : public testing::Test {
protected:
    // The simulator on a pty as unit 3, and kmm serve on it with `serveOptions`.
    void StartGateway(const QStringList& simOptions = {}, const QStringList& serveOptions = {})
    {
        QString error;
        ASSERT_TRUE(sim.Start(Link::Rtu, QStringList{"--slave", "3", "--baud", "115200"} + simOptions, error))
            << error.toStdString();
        port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(serve.Start(QStringList{"--port", sim.MasterDevice(), "--baud", "115200", "--listen",
                                    QStringLiteral("127.0.0.1:%1").arg(port)}
                + serveOptions,
            error))
            << error.toStdString();
    }

    size_t BusRequests() const { return sim.Requests().size(); }

    TSimHarness sim;
    TGatewayProcess serve;
    uint16_t port = 0;
};

TEST_F(ServeBadInputTest, JunkAndLostFramingCloseOnlyThatConnection)
{
    StartGateway();
    TRawClient steady(port);
    ASSERT_TRUE(steady.Connected());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } kJunk[] = {
        {"an HTTP request",
            {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'}},
        {"length 0", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, kUnit, kReadHolding}},
        {"length 1", {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, kUnit}},
        {"length 255",
            [] {
                auto m = Mbap(1, kUnit, std::vector<uint8_t>(254, kReadHolding));
                return m;
            }()},
        {"length 65535", {0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, kUnit, kReadHolding, 0x00, 0x01}},
    };
    uint16_t transaction = 100;
    for (const auto& junk : kJunk) {
        SCOPED_TRACE(junk.name);
        const size_t before = BusRequests();
        TRawClient bad(port);
        ASSERT_TRUE(bad.Connected());
        bad.Send(junk.bytes);
        size_t answered = 0;
        EXPECT_TRUE(bad.WaitClosed(10000, &answered)) << "the connection stayed open";
        EXPECT_EQ(answered, 0U) << "no answer to a message that is no Modbus";
        ++transaction;
        EXPECT_TRUE(IsIdentityAnswer(steady.Ask(transaction, kUnit, kReadIdentity), transaction));
        EXPECT_EQ(BusRequests(), before + 1) << "only the steady client's read reached the bus";
    }
    EXPECT_TRUE(serve.Running());
}

TEST_F(ServeBadInputTest, AWrongProtocolIdIsSkippedAndTheStreamGoesOn)
{
    StartGateway();
    TRawClient client(port);
    auto bytes = Mbap(1, kUnit, kReadIdentity, 1);
    const auto next = Mbap(2, kUnit, kReadIdentity);
    bytes.insert(bytes.end(), next.begin(), next.end());
    ASSERT_TRUE(client.Send(bytes));
    EXPECT_TRUE(IsIdentityAnswer(client.Next(10000), 2));
    EXPECT_EQ(BusRequests(), 1U);
    EXPECT_TRUE(client.Receive(1, 300).empty()) << "the other protocol's message got an answer";
}

TEST_F(ServeBadInputTest, HalfOpenClientsHoldNobodyUp)
{
    StartGateway();
    const auto request = Mbap(7, kUnit, kReadIdentity);
    TRawClient partial(port);
    ASSERT_TRUE(partial.Send({request.begin(), request.begin() + 3}));
    TRawClient halfClosed(port);
    ASSERT_TRUE(halfClosed.Send(Mbap(8, kUnit, kReadIdentity)));
    halfClosed.ShutdownWrite();

    TRawClient other(port);
    EXPECT_TRUE(IsIdentityAnswer(other.Ask(9, kUnit, kReadIdentity), 9));
    // The half-closed client is done: its connection ends, answered or not.
    EXPECT_TRUE(halfClosed.WaitClosed(10000));
    // The partial message was held, not lost, and no idle time-out closed its connection.
    ASSERT_TRUE(partial.Send({request.begin() + 3, request.end()}));
    EXPECT_TRUE(IsIdentityAnswer(partial.Next(10000), 7));
}

TEST_F(ServeBadInputTest, AThousandConnectionsAtOnceTheLimitServedTheRestRefused)
{
    constexpr int kLimit = 32;
    constexpr size_t kClients = 1000;
    // A thousand sockets here, and as many accepted by the gateway (which inherits the limit), need
    // more descriptors than a soft limit of 1024 leaves.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 2 * kClients) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4 * kClients);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    if (files.rlim_cur < kClients + 100)
        GTEST_SKIP() << "only " << files.rlim_cur << " file descriptors allowed";
    StartGateway({}, {"--max-connections", QString::number(kLimit)});
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (size_t k = 0; k < kClients; ++k) {
        clients.push_back(std::make_unique<TRawClient>(port));
        ASSERT_TRUE(clients.back()->Connected()) << "connect " << k << ": " << std::strerror(errno);
    }
    const size_t before = BusRequests();
    for (size_t k = 0; k < kClients; ++k)
        clients[k]->Send(Mbap(static_cast<uint16_t>(k), kUnit, kReadIdentity));
    // Each connection either answers its read or is closed without a byte.
    size_t answered = 0;
    size_t refused = 0;
    std::vector<pollfd> waiting;
    std::vector<std::vector<uint8_t>> received(kClients);
    std::vector<bool> done(kClients, false);
    QElapsedTimer clock;
    clock.start();
    const size_t answerBytes = 7 + kIdentityAnswerPduBytes;
    while (answered + refused < kClients && clock.elapsed() < 120000) {
        waiting.clear();
        std::vector<size_t> which;
        for (size_t k = 0; k < kClients; ++k) {
            if (!done[k]) {
                waiting.push_back({clients[k]->Fd(), POLLIN, 0});
                which.push_back(k);
            }
        }
        if (::poll(waiting.data(), waiting.size(), 1000) <= 0)
            continue;
        for (size_t w = 0; w < waiting.size(); ++w) {
            if (waiting[w].revents == 0)
                continue;
            const size_t k = which[w];
            uint8_t chunk[512];
            const ssize_t got = ::recv(waiting[w].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                received[k].insert(received[k].end(), chunk, chunk + got);
                if (received[k].size() >= answerBytes) {
                    done[k] = true;
                    ++answered;
                    EXPECT_EQ(received[k][0], k >> 8);
                    EXPECT_EQ(received[k][1], k & 0xFF);
                }
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                done[k] = true;
                EXPECT_TRUE(received[k].empty()) << "client " << k << " got part of an answer";
                ++refused;
            }
        }
    }
    EXPECT_EQ(answered, static_cast<size_t>(kLimit));
    EXPECT_EQ(refused, kClients - kLimit);
    EXPECT_EQ(BusRequests(), before + kLimit);
    clients.clear();
    // The connections closed make room again.
    TRawClient later(port);
    EXPECT_TRUE(IsIdentityAnswer(later.Ask(1, kUnit, kReadIdentity), 1));
}

TEST_F(ServeBadInputTest, AClientThatNeverReadsIsClosedAndTheOthersGoOn)
{
    StartGateway();
    TRawClient hog(port, 4096);
    TRawClient steady(port);
    ASSERT_TRUE(hog.Connected());
    ::fcntl(hog.Fd(), F_SETFL, ::fcntl(hog.Fd(), F_GETFL) | O_NONBLOCK);
    // Pipelined reads, answered 0x06 at once beyond the queue, while the hog reads nothing.
    std::vector<uint8_t> batch;
    for (uint16_t k = 0; k < 100; ++k) {
        const auto one = Mbap(k, kUnit, kReadIdentity);
        batch.insert(batch.end(), one.begin(), one.end());
    }
    bool closed = false;
    uint16_t transaction = 0;
    QElapsedTimer clock;
    clock.start();
    size_t offset = 0;
    for (int rounds = 0; !closed && clock.elapsed() < 60000; ++rounds) {
        pollfd writable{hog.Fd(), POLLOUT, 0};
        if (::poll(&writable, 1, 1000) <= 0)
            continue;
        if ((writable.revents & (POLLERR | POLLHUP)) != 0) {
            closed = true;
            break;
        }
        const ssize_t n = ::send(hog.Fd(), batch.data() + offset, batch.size() - offset, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            closed = true;
            break;
        }
        if (n > 0)
            offset = (offset + static_cast<size_t>(n)) % batch.size();
        if (rounds % 500 == 0) {
            ++transaction;
            ASSERT_TRUE(IsIdentityAnswer(steady.Ask(transaction, kUnit, kReadIdentity), transaction))
                << "the steady client waited while the hog flooded";
        }
    }
    EXPECT_TRUE(closed) << "a client that never read its answers stayed connected for 60 s";
    ++transaction;
    EXPECT_TRUE(IsIdentityAnswer(steady.Ask(transaction, kUnit, kReadIdentity), transaction));
    EXPECT_TRUE(serve.Running());
}

struct GarbageCase {
    const char* name;
    QStringList simOptions;
    bool alwaysGarbage; // every answer is garbage; otherwise some are sound
};

class ServeGarbageTest : public ServeBadInputTest, public testing::WithParamInterface<GarbageCase> { };

TEST_P(ServeGarbageTest, GarbageGets0x0BAndTheBusGoesOn)
{
    StartGateway(GetParam().simOptions);
    TRawClient client(port);
    TRawClient other(port);
    size_t sound = 0;
    size_t failed = 0;
    for (uint16_t transaction = 1; transaction <= 6; ++transaction) {
        const MbapAnswer answer = (transaction % 2 == 0 ? other : client).Ask(transaction, kUnit, kReadIdentity);
        if (IsIdentityAnswer(answer, transaction))
            ++sound;
        else if (ExceptionOf(answer) == kTargetFailed && answer.transaction == transaction)
            ++failed;
        else
            ADD_FAILURE() << "transaction " << transaction << ": neither the answer nor 0x0B";
    }
    EXPECT_GT(failed, 0U);
    if (GetParam().alwaysGarbage)
        EXPECT_EQ(sound, 0U);
    else
        EXPECT_GT(sound, 0U);
    EXPECT_TRUE(serve.Running());
}

INSTANTIATE_TEST_SUITE_P(Units, ServeGarbageTest,
    testing::Values(GarbageCase{"BadCrc", {"--bad-crc-every", "2"}, false},
        GarbageCase{"AnotherAddress", {"--answer-as", "9"}, true},
        GarbageCase{"NoiseAfterTheAnswer", {"--flood-ms", "200"}, false}),
    [](const testing::TestParamInfo<GarbageCase>& info) { return std::string(info.param.name); });

TEST_F(ServeBadInputTest, APulledLineAnswersAtOnceAndIsReopenedWhenBack)
{
    constexpr int kMaxWaitMs = 10000;
    StartGateway({"--reopen"}, {"--max-wait-ms", QString::number(kMaxWaitMs)});
    TRawClient first(port);
    TRawClient second(port);
    ASSERT_TRUE(IsIdentityAnswer(first.Ask(1, kUnit, kReadIdentity), 1));
    QString error;
    ASSERT_TRUE(sim.PullLine(error)) << error.toStdString();
    const qsizetype from = serve.Err().size();
    for (uint16_t transaction = 2; transaction <= 4; ++transaction) {
        QElapsedTimer clock;
        clock.start();
        const MbapAnswer answer = (transaction % 2 == 0 ? first : second).Ask(transaction, kUnit, kReadIdentity);
        const uint8_t code = ExceptionOf(answer);
        EXPECT_TRUE(code == kPathUnavailable || code == kTargetFailed) << "transaction " << transaction;
        EXPECT_LT(clock.elapsed(), kMaxWaitMs / 2) << "the answer waited for the unit's time-out";
    }
    ASSERT_TRUE(sim.PlugLine(error)) << error.toStdString();
    EXPECT_TRUE(serve.WaitForErr("wieder hergestellt", 20000, from)) << serve.Err().toStdString();
    EXPECT_TRUE(IsIdentityAnswer(first.Ask(5, kUnit, kReadIdentity), 5));
    EXPECT_TRUE(IsIdentityAnswer(second.Ask(6, kUnit, kReadIdentity), 6));
}

TEST_F(ServeBadInputTest, NoiseOnTheRtuFrontIsDroppedAndTheNextFrameAnswered)
{
    const uint16_t rtuPort = FreeLoopbackPort();
    StartGateway({}, {"--rtu-listen", QStringLiteral("127.0.0.1:%1").arg(rtuPort)});
    TRawClient rtu(rtuPort);
    ASSERT_TRUE(rtu.Connected());
    // A frame with a broken CRC, bytes of no frame, then the identity read as an RTU frame.
    const std::vector<uint8_t> read{kUnit, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x15, 0xED};
    std::vector<uint8_t> bytes{kUnit, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00, 0xFF, 0x42, 0x99};
    bytes.insert(bytes.end(), read.begin(), read.end());
    ASSERT_TRUE(rtu.Send(bytes));
    const std::vector<uint8_t> answer = rtu.Receive(3 + 24 + 2, 10000);
    ASSERT_EQ(answer.size(), 3U + 24 + 2);
    EXPECT_EQ(answer[0], kUnit);
    EXPECT_EQ(answer[1], kReadHolding);
    EXPECT_EQ(answer[2], 24);
    EXPECT_EQ(BusRequests(), 1U) << "only the sound frame reached the bus";
    TRawClient tcp(port);
    EXPECT_TRUE(IsIdentityAnswer(tcp.Ask(1, kUnit, kReadIdentity), 1));
}

TEST_F(ServeBadInputTest, AStrayByteOnTheRtuFrontLosesNoRequestAfterIt)
{
    const uint16_t rtuPort = FreeLoopbackPort();
    StartGateway({}, {"--rtu-listen", QStringLiteral("127.0.0.1:%1").arg(rtuPort)});
    TRawClient rtu(rtuPort);
    const std::vector<uint8_t> read{kUnit, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x15, 0xED};
    ASSERT_TRUE(rtu.Send({0xFF}));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(rtu.Send(read));
        const std::vector<uint8_t> answer = rtu.Receive(3 + 24 + 2, 5000);
        ASSERT_EQ(answer.size(), 3U + 24 + 2) << "request " << k;
        EXPECT_EQ(answer[2], 24) << "request " << k;
    }
}

TEST_F(ServeBadInputTest, CheckPrintsTheSettingsOrItsFaultsAndOpensNothing)
{
    QString error;
    ASSERT_TRUE(sim.Start(Link::Rtu, {"--slave", "3"}, error)) << error.toStdString();
    // The front's port is taken: a check that tried to listen there would fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString front = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    QTemporaryDir dir;
    const QString config = dir.filePath("site.conf");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "port = " + sim.MasterDevice().toUtf8() + "\nlisten = " + front.toUtf8() + "\nclient = 192.168.1.0/24 read\n");
    file.close();

    const KmmRun sound = Kmm({"serve", "--config", config, "--queue", "4", "--check"});
    EXPECT_EQ(sound.exitCode, 0) << sound.err.toStdString();
    EXPECT_TRUE(sound.out.contains("listen = " + front + "\n")) << sound.out.toStdString();
    EXPECT_TRUE(sound.out.contains("queue = 4\n")) << sound.out.toStdString();
    EXPECT_TRUE(sound.out.contains("client = 192.168.1.0/24 read normal\n")) << sound.out.toStdString();

    const QString audit = dir.filePath("no-such-folder/audit.log");
    const KmmRun faulty = Kmm({"serve", "--config", config, "--max-wait-ms", "0", "--audit", audit, "--check"});
    EXPECT_EQ(faulty.exitCode, 2);
    EXPECT_TRUE(faulty.out.isEmpty()) << faulty.out.toStdString();
    EXPECT_EQ(faulty.err,
        "Ungültiger Wert \"0\" für --max-wait-ms (1 bis 60000).\nDie Audit-Datei \"" + audit
            + "\" kann nicht geschrieben werden: No such file or directory\n");
    EXPECT_EQ(BusRequests(), 0U);
}

// A serial device server in transparent mode, one connection at a time, stood in for by socat.
class TDeviceServer {
public:
    bool Start(uint16_t listenPort, uint16_t simulatorPort)
    {
        process.start("socat",
            {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(listenPort),
                QStringLiteral("TCP:127.0.0.1:%1").arg(simulatorPort)});
        if (!process.waitForStarted(5000))
            return false;
        // Ready once it takes a connection: probe until it listens (its accept of the probe ends it,
        // so the probe is made with a throwaway socket only after the port is seen listening).
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && process.state() == QProcess::Running) {
            if (Listening(listenPort))
                return true;
            process.waitForFinished(20);
        }
        return false;
    }
    void Stop()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    ~TDeviceServer() { Stop(); }

private:
    // Whether a socket is listening on the port, from the kernel's table (no connection made).
    static bool Listening(uint16_t port)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == local.toLatin1() && fields[3] == "0A")
                return true;
        }
        return false;
    }
    QProcess process;
};

TEST_F(ServeBadInputTest, ADeviceServerGoneAnswersAtOnceAndIsReconnected)
{
    constexpr int kMaxWaitMs = 10000;
    QString error;
    ASSERT_TRUE(sim.Start(Link::RtuOverTcp, {"--slave", "3"}, error)) << error.toStdString();
    const uint16_t serverPort = FreeLoopbackPort();
    TDeviceServer server;
    ASSERT_TRUE(server.Start(serverPort, sim.Port()));
    port = FreeLoopbackPort();
    ASSERT_TRUE(serve.Start({"--rtu-tcp", QStringLiteral("127.0.0.1:%1").arg(serverPort), "--listen",
                                QStringLiteral("127.0.0.1:%1").arg(port), "--max-wait-ms", QString::number(kMaxWaitMs)},
        error))
        << error.toStdString();
    TRawClient client(port);
    ASSERT_TRUE(IsIdentityAnswer(client.Ask(1, kUnit, kReadIdentity), 1));

    const qsizetype from = serve.Err().size();
    server.Stop();
    for (uint16_t transaction = 2; transaction <= 3; ++transaction) {
        QElapsedTimer clock;
        clock.start();
        const uint8_t code = ExceptionOf(client.Ask(transaction, kUnit, kReadIdentity));
        EXPECT_TRUE(code == kPathUnavailable || code == kTargetFailed) << "transaction " << transaction;
        EXPECT_LT(clock.elapsed(), kMaxWaitMs / 2) << "the answer waited for the unit's time-out";
    }
    ASSERT_TRUE(server.Start(serverPort, sim.Port()));
    EXPECT_TRUE(serve.WaitForErr("wieder hergestellt", 20000, from)) << serve.Err().toStdString();
    EXPECT_TRUE(IsIdentityAnswer(client.Ask(4, kUnit, kReadIdentity), 4));
}

} // namespace
