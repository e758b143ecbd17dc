// The monitor front on real loopback sockets, fed directly (no bus, so megabytes pass in a moment):
// every listener gets every byte in order, one that reads nothing is dropped once it lags the ring,
// and listeners beyond the limit or refused by the policy are closed at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MonitorFront.h"
#include "QtApplication.h"

namespace {

// Runs the event loop until `done` or `timeoutMs`; whether `done` came.
bool Spin(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::vector<uint8_t> Pattern(size_t size, size_t from)
{
    std::vector<uint8_t> bytes(size);
    for (size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<uint8_t>((from + k) * 7 + ((from + k) >> 8));
    return bytes;
}

// A listener that reads everything as it comes.
struct Reader {
    QTcpSocket socket;
    QByteArray got;
    explicit Reader(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool Open() const { return socket.state() == QAbstractSocket::ConnectedState; }
};

// A listener that never reads, with a small receive buffer.
struct Sleeper {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    explicit Sleeper(quint16 port)
    {
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~Sleeper() { ::close(fd); }
    bool ClosedByPeer() const
    {
        pollfd state{fd, POLLRDHUP, 0};
        return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
};

TEST(MonitorFrontTest, EachListenerGetsEveryByteInOrderWhatItSendsIsDropped)
{
    TMonitorFront front(nullptr, 8);
    QString reason;
    ASSERT_TRUE(front.Listen(QHostAddress::LocalHost, 0, reason)) << reason.toStdString();
    Reader first(front.Port());
    Reader second(front.Port());
    ASSERT_TRUE(Spin([&] { return front.Listeners() == 2 && first.Open() && second.Open(); }));

    constexpr size_t kTotal = 1 << 20;
    constexpr size_t kChunk = 1000;
    const QByteArray junk(4096, 'x');
    for (size_t at = 0; at < kTotal; at += kChunk) {
        const auto bytes = Pattern(std::min(kChunk, kTotal - at), at);
        front.Feed(bytes.data(), bytes.size());
        if (at % (64 * kChunk) == 0) {
            first.socket.write(junk);
            second.socket.write(junk);
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Spin([&] { return first.got.size() >= qsizetype(kTotal) && second.got.size() >= qsizetype(kTotal); }))
        << first.got.size() << " and " << second.got.size() << " of " << kTotal;
    const auto all = Pattern(kTotal, 0);
    const QByteArray expected(reinterpret_cast<const char*>(all.data()), qsizetype(kTotal));
    EXPECT_TRUE(first.got == expected);
    EXPECT_TRUE(second.got == expected);
    EXPECT_EQ(front.Listeners(), 2U);
}

TEST(MonitorFrontTest, AListenerThatReadsNothingIsDroppedOnceItLagsTheRing)
{
    constexpr size_t kCapacity = 64 * 1024;
    TMonitorFront front(nullptr, 8, kCapacity);
    QStringList notices;
    front.onNotice = [&](const QString& line) { notices << line; };
    QString reason;
    ASSERT_TRUE(front.Listen(QHostAddress::LocalHost, 0, reason)) << reason.toStdString();
    Sleeper sleeper(front.Port());
    Reader reader(front.Port());
    ASSERT_TRUE(Spin([&] { return front.Listeners() == 2 && reader.Open(); }));

    // What the lagging listener may cost: the ring, what went to its socket ahead, the kernel's
    // buffers on both ends; it must be dropped before twice as much passed.
    const size_t bound = kCapacity + TMonitorFront::kSocketAhead + 4 * TMonitorFront::kSendBuffer + 4096;
    constexpr size_t kChunk = 4096;
    size_t fed = 0;
    while (front.Listeners() == 2 && fed < 8 * bound) {
        const auto bytes = Pattern(kChunk, fed);
        front.Feed(bytes.data(), bytes.size());
        fed += kChunk;
        // The reader keeps up: the loop waits for it, never for the sleeper.
        ASSERT_TRUE(Spin([&] { return reader.got.size() >= qsizetype(fed) || !reader.Open(); })) << fed;
    }
    EXPECT_EQ(front.Listeners(), 1U) << "still kept after " << fed << " bytes";
    EXPECT_LT(fed, 2 * bound);
    EXPECT_TRUE(Spin([&] { return sleeper.ClosedByPeer(); }));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("kommt nicht nach")) << notices[0].toStdString();
    EXPECT_TRUE(reader.Open());
    const auto all = Pattern(fed, 0);
    EXPECT_TRUE(reader.got == QByteArray(reinterpret_cast<const char*>(all.data()), qsizetype(fed)));
}

TEST(MonitorFrontTest, ListenersRefusedByThePolicyOrBeyondTheLimitAreClosed)
{
    bool admitting = false;
    TMonitorFront front([&](const QHostAddress&) { return admitting; }, 2);
    QString reason;
    ASSERT_TRUE(front.Listen(QHostAddress::LocalHost, 0, reason)) << reason.toStdString();
    Sleeper refused(front.Port());
    EXPECT_TRUE(Spin([&] { return refused.ClosedByPeer(); }));
    EXPECT_EQ(front.Listeners(), 0U);
    admitting = true;
    Reader first(front.Port());
    Reader second(front.Port());
    ASSERT_TRUE(Spin([&] { return front.Listeners() == 2 && first.Open() && second.Open(); }));
    Sleeper beyond(front.Port());
    EXPECT_TRUE(Spin([&] { return beyond.ClosedByPeer(); }));
    EXPECT_EQ(front.Listeners(), 2U);
    const uint8_t byte = 0x42;
    front.Feed(&byte, 1);
    EXPECT_TRUE(Spin([&] { return first.got == QByteArray(1, 0x42) && second.got == QByteArray(1, 0x42); }));
}

} // namespace
