// kmm serve's monitor front on the simulated bus: every byte of the bus, both directions in bus
// order, to any number of listeners, kmm listen among them; nothing a listener sends reaches the bus.
// (A listener that does not keep up: MonitorFrontTest, which can feed megabytes at once.)
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "Crc16.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "ServeBadInputHarness.h"
#include "SimHarness.h"
#include "WriteRequests.h"

namespace {

using Link = TSimHarness::Link;

constexpr uint8_t kUnit = 3;

std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame)
{
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

class ServeMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.Start(Link::Rtu, {"--slave", "3", "--baud", "115200"}, error)) << error.toStdString();
        port = FreeLoopbackPort();
        monitorPort = FreeLoopbackPort();
        ASSERT_TRUE(serve.Start(
            {"--port", sim.MasterDevice(), "--baud", "115200", "--listen", QStringLiteral("127.0.0.1:%1").arg(port),
                "--monitor", QStringLiteral("127.0.0.1:%1").arg(monitorPort)},
            error))
            << error.toStdString();
    }

    // Reads through the gateway until `monitor` hears the bus, since a connection the kernel took
    // may not yet be one the gateway feeds; then drains what it heard.
    void WaitUntilHeard(TRawClient& client, TRawClient& monitor, uint16_t& transaction)
    {
        for (int k = 0; k < 20; ++k) {
            ++transaction;
            ASSERT_TRUE(client.Ask(transaction, kUnit, kReadIdentity).whole);
            if (!monitor.Receive(1, 500).empty()) {
                monitor.Receive(1 << 20, 300);
                return;
            }
        }
        FAIL() << "the monitor heard nothing";
    }

    TSimHarness sim;
    TGatewayProcess serve;
    uint16_t port = 0;
    uint16_t monitorPort = 0;
};

TEST_F(ServeMonitorTest, EveryBusByteReachesEachListenerAndNothingTheySendReachesTheBus)
{
    TRawClient client(port);
    TRawClient first(monitorPort);
    TRawClient second(monitorPort);
    uint16_t transaction = 0;
    WaitUntilHeard(client, first, transaction);
    WaitUntilHeard(client, second, transaction);
    first.Receive(1 << 20, 300);

    // A listener that tries to write: a register write as an RTU frame and as Modbus TCP.
    const std::vector<uint8_t> write = WithCrc({kUnit, 0x06, 0x00, 0x2D, 0x00, 0x01});
    ASSERT_TRUE(first.Send(write));
    ASSERT_TRUE(second.Send(Mbap(1, kUnit, {0x06, 0x00, 0x2D, 0x00, 0x01})));

    ++transaction;
    const MbapAnswer answer = client.Ask(transaction, kUnit, kReadIdentity);
    ASSERT_TRUE(answer.whole);
    std::vector<uint8_t> expected = WithCrc({kUnit, 0x03, 0x00, 0x01, 0x00, 0x0C});
    std::vector<uint8_t> answerFrame{kUnit};
    answerFrame.insert(answerFrame.end(), answer.pdu.begin(), answer.pdu.end());
    const std::vector<uint8_t> answerWithCrc = WithCrc(answerFrame);
    expected.insert(expected.end(), answerWithCrc.begin(), answerWithCrc.end());
    EXPECT_EQ(first.Receive(expected.size(), 10000), expected);
    EXPECT_EQ(second.Receive(expected.size(), 10000), expected);

    EXPECT_TRUE(WritesAmong(sim.Requests()).empty()) << "a listener's bytes reached the bus";
}

TEST_F(ServeMonitorTest, KmmListenThroughTheMonitorHearsAnotherClientsRead)
{
    QProcess listen;
    listen.setReadChannel(QProcess::StandardError);
    StartKmm(listen, {"--rtu-tcp", QStringLiteral("127.0.0.1:%1").arg(monitorPort), "listen", "--json"});
    ASSERT_TRUE(listen.waitForStarted(5000));
    QString err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("Höre mit") && clock.elapsed() < 10000 && listen.state() == QProcess::Running) {
        listen.waitForReadyRead(100);
        err += QString::fromUtf8(listen.readAllStandardError());
    }
    ASSERT_TRUE(err.contains("Höre mit")) << err.toStdString();

    // Reads until kmm listen has heard one whole, as its connection may come after the first.
    const QString heard = R"("type":"answer","slave":3,"function":3,"start":1,"quantity":12,"outcome":"OK")";
    TRawClient client(port);
    QString out;
    for (uint16_t transaction = 1; transaction <= 20 && !out.contains(heard); ++transaction) {
        ASSERT_TRUE(client.Ask(transaction, kUnit, kReadIdentity).whole);
        QElapsedTimer waited;
        waited.start();
        while (!out.contains(heard) && waited.elapsed() < 1000) {
            listen.waitForReadyRead(50);
            out += QString::fromUtf8(listen.readAllStandardOutput());
        }
    }
    EXPECT_TRUE(out.contains(heard)) << out.toStdString();
    EXPECT_TRUE(out.contains(R"("type":"request","slave":3,"function":3,"start":1,"quantity":12)"))
        << out.toStdString();
    listen.terminate();
    ASSERT_TRUE(listen.waitForFinished(10000));
    EXPECT_EQ(listen.exitCode(), 0) << QString::fromUtf8(listen.readAllStandardError()).toStdString();
}

} // namespace
