#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "MetricsHttp.h"
#include "MetricsRegistry.h"
#include "QtApplication.h"

namespace {

constexpr int kEventMs = 10000; // an upper bound for a loaded machine, not a wait

// Sends `request` and collects everything the server answers until it closes the connection.
QByteArray Exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket client;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&client, &QTcpSocket::connected, [&] { client.write(request); });
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { answer += client.readAll(); });
    QObject::connect(&client, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kEventMs, &loop, &QEventLoop::quit);
    client.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    answer += client.readAll();
    return answer;
}

class MetricsHttpTest : public testing::Test {
protected:
    void SetUp() override
    {
        const int depth = registry.AddFamily("x_depth", "Depth.", MetricType::Gauge, {});
        registry.Set(depth, {}, 3);
        ASSERT_TRUE(http.Listen(QHostAddress::LocalHost, 0)) << http.ErrorString().toStdString();
    }
    TMetricsRegistry registry;
    TMetricsHttp http{[this] { return RenderMetricsText(registry.Snapshot(), 0); }};
};

TEST_F(MetricsHttpTest, AnswersTheMetricsAndRefusesEverythingElse)
{
    const struct {
        QByteArray request;
        QByteArray statusLine;
        bool body;
    } cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n", true},
        {"GET /metrics?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK\r\n", true},
        {"HEAD /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n", false},
        {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n", false},
        {"GET /metrics/../etc HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n", false},
        {"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n", false},
        {"\x01\x02\x03\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", false},
        {"GET /metrics HTTP/1.1\r\nX: " + QByteArray(TMetricsHttp::kMaxRequestBytes, 'a'),
            "HTTP/1.1 431 Request Header Fields Too Large\r\n", false},
    };
    for (const auto& c : cases) {
        const QByteArray answer = Exchange(http.Port(), c.request);
        EXPECT_TRUE(answer.startsWith(c.statusLine))
            << c.request.left(40).toStdString() << " -> " << answer.left(60).toStdString();
        EXPECT_EQ(answer.contains("\r\n\r\n# HELP x_depth Depth.\n# TYPE x_depth gauge\nx_depth 3\n"), c.body)
            << c.request.left(40).toStdString();
    }
    EXPECT_EQ(http.Scrapes(), 3u);
}

TEST_F(MetricsHttpTest, SecondServerOnTheSamePortReportsWhy)
{
    TMetricsHttp other([] { return std::string(); });
    EXPECT_FALSE(other.Listen(QHostAddress::LocalHost, http.Port()));
    EXPECT_FALSE(other.ErrorString().isEmpty());
}

} // namespace
