#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <vector>

#include "QtApplication.h"
#include "TcpListenPort.h"

namespace {

constexpr size_t kIntakeBytes = 4096;
constexpr int kEventMs = 10000;

// A device server that sends more than several polls take and then closes: every byte is heard,
// no poll takes more than its intake, and the close ends listening only once all is taken.
TEST(TcpListenPort, HearsAllAServerSentBeforeClosingAtMostOneIntakePerPoll)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TTcpListenPort port;
    QString reason;
    ASSERT_TRUE(port.Open(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), reason)) << reason.toStdString();
    ASSERT_TRUE(port.WaitConnected(kEventMs, reason)) << reason.toStdString();
    ASSERT_TRUE(server.waitForNewConnection(kEventMs));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray sent(5 * kIntakeBytes + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    peer->write(sent);
    ASSERT_TRUE(peer->waitForBytesWritten(kEventMs));
    peer->disconnectFromHost();

    std::vector<uint8_t> heard;
    QElapsedTimer clock;
    clock.start();
    size_t largest = 0;
    bool alive = true;
    while (alive && clock.elapsed() < kEventMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const size_t before = heard.size();
        alive = port.Poll(heard);
        largest = std::max(largest, heard.size() - before);
    }
    EXPECT_FALSE(alive) << "the close was not noticed";
    EXPECT_EQ(port.Failure(), QString::fromUtf8("der Geräteserver hat die Verbindung geschlossen"));
    ASSERT_EQ(heard.size(), static_cast<size_t>(sent.size()));
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), reinterpret_cast<const uint8_t*>(sent.constData())));
    EXPECT_LE(largest, kIntakeBytes);
}

} // namespace
