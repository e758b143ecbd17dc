// The simulated bus's serial device server counts what its TCP clients put onto the bus, so a
// listener test that reads 0 there shows that nothing was sent rather than that nothing was counted.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include "BusHarness.h"
#include "Frames.h"
#include "QtApplication.h"

namespace {

constexpr int kEventMs = 10000;

TEST(DeviceServerCount, CountsTheBytesATcpClientPutsOntoTheBus)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"master"}, {"--slave", "3"}, error, true)) << error.toStdString();
    const QString endpoint = bus.TcpEndpoint();
    const qsizetype colon = endpoint.lastIndexOf(QLatin1Char(':'));
    QTcpSocket client;
    client.connectToHost(QHostAddress(endpoint.left(colon)), endpoint.mid(colon + 1).toUShort());
    ASSERT_TRUE(client.waitForConnected(kEventMs)) << client.errorString().toStdString();

    // Slave 3, read of rows 0 to 4; the simulator's answer shows the request reached the bus.
    const ByteArray request = WithCrc({0x03, 0x03, 0x00, 0x01, 0x00, 0x0C});
    ASSERT_EQ(client.write(reinterpret_cast<const char*>(request.data()), static_cast<qint64>(request.size())),
        static_cast<qint64>(request.size()));
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (answer.size() < 29 && waited.elapsed() < kEventMs) {
        if (client.waitForReadyRead(kEventMs - static_cast<int>(waited.elapsed())))
            answer += client.readAll();
    }
    ASSERT_GE(answer.size(), 3) << "no answer came back through the device server";
    EXPECT_EQ(answer.left(3), QByteArray("\x03\x03\x18", 3));
    client.disconnectFromHost();

    const auto wrote = bus.Stop();
    ASSERT_EQ(wrote.count("tcp"), 1u);
    EXPECT_EQ(wrote.at("tcp"), request.size());
}

} // namespace
