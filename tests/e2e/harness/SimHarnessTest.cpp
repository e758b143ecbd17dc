// The simulator harness: starts controller-sim on both links, reaches it, stops it cleanly;
// the real-time tick runner ends on its condition, on its deadline and on an exception.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <stdexcept>

#include "QtApplication.h"
#include "SimHarness.h"

namespace {

// Function 3 over Modbus TCP: transaction 1, unit 3, start 3 (identification), 1 register.
const QByteArray kReadIdentification("\x00\x01\x00\x00\x00\x06\x03\x03\x00\x03\x00\x01", 12);
// The length is given explicitly because the bytes contain zeros, where a C string would end. The
// 5 in the header counts the unit, the function, the byte count and two value bytes.
const QByteArray kIdentificationAnswer("\x00\x01\x00\x00\x00\x05\x03\x03\x02\xA7\xC9", 11);

TEST(SimHarnessTest, TcpSimulatorAnswersOnItsReportedPortLogsTheRequestAndStopsCleanly)
{
    TSimHarness harness;
    QString error;
    ASSERT_TRUE(harness.Start(TSimHarness::Link::Tcp, {"--slave", "3"}, error)) << error.toStdString();
    ASSERT_NE(harness.Port(), 0);

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", harness.Port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(kReadIdentification);
    // The answer may come in parts and late on a loaded machine: read until it is whole.
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (answer.size() < kIdentificationAnswer.size() && clock.elapsed() < 20000
        && socket.waitForReadyRead(static_cast<int>(20000 - clock.elapsed())))
        answer += socket.readAll();
    EXPECT_EQ(answer.toHex(' '), kIdentificationAnswer.toHex(' '));
    socket.close();

    const std::vector<SimRequest> requests = harness.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].slave, 3);
    EXPECT_EQ(requests[0].function, 3);
    EXPECT_EQ(requests[0].start, 3);
    EXPECT_EQ(requests[0].quantity, 1);

    EXPECT_EQ(harness.Stop(), 0);
    EXPECT_TRUE(harness.Output().contains("stopped")) << harness.Output().toStdString();
}

TEST(SimHarnessTest, RtuSimulatorSitsOnOneEndOfAPtyPairAndStopsCleanly)
{
    TSimHarness harness;
    QString error;
    ASSERT_TRUE(harness.Start(TSimHarness::Link::Rtu, {}, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(harness.MasterDevice()));
    // The simulator names its own end, while MasterDevice is the other one.
    EXPECT_TRUE(harness.Output().contains("listening on " + harness.FilePath("sim")));
    EXPECT_EQ(harness.Stop(), 0);
}

TEST(SimHarnessTest, StartWithABadOptionFailsWithTheSimulatorsMessage)
{
    TSimHarness harness;
    QString error;
    // The simulator ends without reporting where it listens, so Start fails and puts its output
    // into the error.
    EXPECT_FALSE(harness.Start(TSimHarness::Link::Tcp, {"--slave", "0"}, error));
    EXPECT_TRUE(error.contains("--slave")) << error.toStdString();
}

TEST(SimHarnessTest, RunTicksEndsOnItsConditionOrItsDeadline)
{
    int ticks = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(RunTicks([&] { ++ticks; }, [&] { return ticks == 10; }, 5000));
    EXPECT_EQ(ticks, 10);
    // Ten ticks have nine intervals of 10 ms between them, so 90 ms is the least they can take.
    EXPECT_GE(clock.elapsed(), 90);

    ticks = 0;
    clock.restart();
    EXPECT_FALSE(RunTicks([&] { ++ticks; }, [] { return false; }, 200));
    EXPECT_GE(clock.elapsed(), 200);
    // At most one tick per 10 ms; a loaded machine drops late ticks, so only one is sure.
    EXPECT_GE(ticks, 1);
    // 200 ms hold 20 intervals, and one more tick may fall at the start.
    EXPECT_LE(ticks, 21);
}

TEST(SimHarnessTest, RunTicksPassesAnExceptionFromTheTickOn)
{
    int ticks = 0;
    // The condition never holds and the deadline is far off, so only the exception should end the
    // run.
    EXPECT_THROW(RunTicks(
                     [&] {
                         if (++ticks == 3)
                             throw std::runtime_error("tick failed");
                     },
                     [] { return false; }, 5000),
        std::runtime_error);
    // No tick may follow the one that threw.
    EXPECT_EQ(ticks, 3);
}

} // namespace
