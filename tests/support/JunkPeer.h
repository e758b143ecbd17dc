#pragma once
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

// A peer on 127.0.0.1 that takes one client and, from Begin() on, streams random bytes to it as
// fast as loopback takes them, on a thread of its own, until Stop() or the client goes away. It reads
// nothing, so it also stands in for a serial device server whose line is flooded with junk.
class TJunkPeer {
public:
    TJunkPeer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Run(); });
    }
    ~TJunkPeer() { Stop(); }
    TJunkPeer(const TJunkPeer&) = delete;
    TJunkPeer& operator=(const TJunkPeer&) = delete;

    // 0 when the listening socket could not be made.
    uint16_t Port() const { return port; }
    QString Endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    bool Connected() const { return connected; }
    void Begin() { flooding = true; }
    uint64_t BytesSent() const { return sent; }

    void Stop()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }

private:
    // Each wait is short so that Stop is heard at once; a full socket only waits.
    void Run()
    {
        constexpr int kWaitMs = 20;
        pollfd waiting{listener, POLLIN, 0};
        while (!stopping && ::poll(&waiting, 1, kWaitMs) <= 0) { }
        if (stopping)
            return;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        connected = true;
        std::vector<uint8_t> junk(64 * 1024);
        std::mt19937 random(7);
        for (uint8_t& b : junk)
            b = static_cast<uint8_t>(random());
        while (!stopping && !flooding)
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
        pollfd writable{client, POLLOUT, 0};
        while (!stopping) {
            if (::poll(&writable, 1, kWaitMs) <= 0)
                continue;
            if ((writable.revents & (POLLERR | POLLHUP)) != 0)
                break;
            const ssize_t n = ::send(client, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            if (n > 0)
                sent += static_cast<uint64_t>(n);
        }
        ::close(client);
    }

    int listener = -1;
    uint16_t port = 0;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> flooding{false};
    std::atomic<uint64_t> sent{0};
};
