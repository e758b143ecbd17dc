#include <gtest/gtest.h>

#include <future>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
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
    TMetricsHttp http{[this] { return [snapshot = registry.Snapshot()] { return RenderMetricsText(snapshot, 0); }; }};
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
    TMetricsHttp other([] { return TMetricsHttp::Render([] { return std::string(); }); });
    EXPECT_FALSE(other.Listen(QHostAddress::LocalHost, http.Port()));
    EXPECT_FALSE(other.ErrorString().isEmpty());
}

// Waits for events until `done` holds or kEventMs pass; whether it holds.
template <typename Done> bool WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick; // wakes the wait at least every 10 ms
    tick.start(10);
    while (!done() && clock.elapsed() < kEventMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

TEST(MetricsHttpRender, TheLoopAnswersOthersWhileAScrapeRenders)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Released on every way out, so that the renderer ends and the server can be destroyed.
    const std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> guard(&release, [](std::promise<void>* p) {
        try {
            p->set_value();
        } catch (const std::future_error&) { }
    });
    TMetricsHttp http([released] {
        return TMetricsHttp::Render([released] {
            released.wait_for(std::chrono::milliseconds(kEventMs / 2)); // bounded: a failing run ends
            return std::string("x_depth 1\n");
        });
    });
    ASSERT_TRUE(http.Listen(QHostAddress::LocalHost, 0));
    QTcpSocket scrape;
    QByteArray scraped;
    bool closed = false;
    QObject::connect(&scrape, &QTcpSocket::connected, [&] { scrape.write("GET /metrics HTTP/1.1\r\n\r\n"); });
    QObject::connect(&scrape, &QTcpSocket::readyRead, [&] { scraped += scrape.readAll(); });
    QObject::connect(&scrape, &QTcpSocket::disconnected, [&] { closed = true; });
    scrape.connectToHost(QHostAddress::LocalHost, http.Port());
    ASSERT_TRUE(WaitFor([&] { return http.Scrapes() == 1; }));

    EXPECT_TRUE(Exchange(http.Port(), "GET /other HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(scraped.isEmpty());
    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return closed; }));
    EXPECT_TRUE(scraped.startsWith("HTTP/1.1 200 OK\r\n")) << scraped.toStdString();
    EXPECT_TRUE(scraped.endsWith("\r\n\r\nx_depth 1\n")) << scraped.toStdString();
}

} // namespace
