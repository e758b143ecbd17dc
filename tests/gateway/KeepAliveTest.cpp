#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "KeepAlive.h"
#include "QtApplication.h"

namespace {

int Option(const QTcpSocket& socket, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(static_cast<int>(socket.socketDescriptor()), level, name, &value, &size);
    return value;
}

TEST(KeepAliveTest, APeerGoneWithoutAWordIsFoundInMinutesNotHours)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QElapsedTimer clock;
    clock.start();
    while (!server.hasPendingConnections() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTcpSocket* accepted = server.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    ServeKeepAlive::Apply(*accepted);
    EXPECT_EQ(Option(*accepted, SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = Option(*accepted, IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = Option(*accepted, IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = Option(*accepted, IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_EQ(idle, ServeKeepAlive::kIdleS);
    EXPECT_EQ(interval, ServeKeepAlive::kIntervalS);
    EXPECT_EQ(probes, ServeKeepAlive::kProbes);
    EXPECT_LE(idle + interval * probes, 180) << "seconds until a silent peer's connection ends";
}

} // namespace
