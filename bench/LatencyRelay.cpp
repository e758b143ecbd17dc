// Relay between two pseudo-terminals that behaves like a USB-serial chip of the FTDI kind on
// an RS485 line: bytes take their wire time at the baud rate in both directions, and bytes
// from the device are held in the chip until 62 of them are buffered or its latency timer
// runs out, counted from the first byte that entered the empty buffer.
//
//   latency_relay HOST_PTY DEVICE_PTY --baud B --latency-ms L [--wire 0]
//
// --wire 0 leaves out the wire time and keeps only the chip's holding of received bytes.
// HOST_PTY is the end the master's side of a socat pair leads to, DEVICE_PTY the end that
// leads to the controller. Prints "relaying" when ready; ends on SIGTERM or SIGINT.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kChipPacket = 62; // data bytes of one USB packet of the chip

volatile std::sig_atomic_t stop = 0;

struct Timed {
    Clock::time_point due;
    uint8_t byte;
};

int OpenRaw(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios raw{};
    if (tcgetattr(fd, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
}

void WriteAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w > 0) {
            bytes += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 10);
        }
    }
}

// Puts n bytes on the wire behind what is already travelling: each arrives one character time
// later. With `whole` they are handed on together when the last has arrived, so that a pause
// of this process cannot look like the silence that ends a frame at the far end.
void Transmit(std::deque<Timed>& wire, Clock::time_point& wireFree, const uint8_t* bytes, size_t n,
    Clock::duration character, bool whole)
{
    wireFree = std::max(wireFree, Clock::now());
    const Clock::time_point last = wireFree + character * static_cast<long>(n);
    for (size_t i = 0; i < n; ++i) {
        wireFree += character;
        wire.push_back({whole ? last : wireFree, bytes[i]});
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: latency_relay HOST_PTY DEVICE_PTY --baud B --latency-ms L\n");
        return 2;
    }
    long baud = 115200;
    long latencyMs = 16;
    long wire = 1;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--baud")
            baud = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::string(argv[i]) == "--latency-ms")
            latencyMs = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::string(argv[i]) == "--wire")
            wire = std::strtol(argv[i + 1], nullptr, 10);
    }
    if (baud <= 0 || latencyMs < 0) {
        std::fprintf(stderr, "latency_relay: bad --baud or --latency-ms\n");
        return 2;
    }
    const int host = OpenRaw(argv[1]);
    const int device = OpenRaw(argv[2]);
    if (host < 0 || device < 0) {
        std::fprintf(stderr, "latency_relay: cannot open %s or %s: %s\n", argv[1], argv[2], std::strerror(errno));
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });

    // 10 bits per character: start, 8 data, stop.
    const auto character
        = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(wire != 0 ? 10'000'000 / baud : 0));
    const auto latency = std::chrono::milliseconds(latencyMs);
    std::deque<Timed> toDevice; // host to device, on the wire
    std::deque<Timed> fromDevice; // device to chip, on the wire
    Clock::time_point toDeviceFree{}, fromDeviceFree{};
    std::deque<uint8_t> chip; // received by the chip, not yet handed to the host
    Clock::time_point chipTimer{};
    std::printf("relaying\n");
    std::fflush(stdout);

    while (!stop) {
        const auto now = Clock::now();
        // Bytes that have crossed the wire.
        std::string out;
        while (!toDevice.empty() && toDevice.front().due <= now) {
            out.push_back(static_cast<char>(toDevice.front().byte));
            toDevice.pop_front();
        }
        if (!out.empty())
            WriteAll(device, reinterpret_cast<const uint8_t*>(out.data()), out.size());
        while (!fromDevice.empty() && fromDevice.front().due <= now) {
            if (chip.empty())
                chipTimer = fromDevice.front().due + latency;
            chip.push_back(fromDevice.front().byte);
            fromDevice.pop_front();
            if (chip.size() >= kChipPacket) {
                const std::string packet(chip.begin(), chip.begin() + kChipPacket);
                chip.erase(chip.begin(), chip.begin() + kChipPacket);
                WriteAll(host, reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
                chipTimer = now + latency;
            }
        }
        if (!chip.empty() && chipTimer <= now) {
            const std::string packet(chip.begin(), chip.end());
            chip.clear();
            WriteAll(host, reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
        }

        Clock::time_point next = now + std::chrono::milliseconds(100);
        if (!toDevice.empty())
            next = std::min(next, toDevice.front().due);
        if (!fromDevice.empty())
            next = std::min(next, fromDevice.front().due);
        if (!chip.empty())
            next = std::min(next, chipTimer);
        pollfd fds[2] = {{host, POLLIN, 0}, {device, POLLIN, 0}};
        const long long waitUs = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count());
        const timespec wait{static_cast<time_t>(waitUs / 1'000'000), static_cast<long>(waitUs % 1'000'000) * 1000L};
        if (::ppoll(fds, 2, &wait, nullptr) < 0 && errno != EINTR)
            break;
        if ((fds[0].revents | fds[1].revents) & (POLLERR | POLLNVAL))
            break;
        if (((fds[0].revents | fds[1].revents) & POLLHUP) && !((fds[0].revents | fds[1].revents) & POLLIN))
            ::usleep(1000); // an end without a reader for now: no busy loop
        uint8_t buffer[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(host, buffer, sizeof buffer);
            if (n > 0)
                Transmit(toDevice, toDeviceFree, buffer, static_cast<size_t>(n), character, true);
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(device, buffer, sizeof buffer);
            if (n > 0)
                Transmit(fromDevice, fromDeviceFree, buffer, static_cast<size_t>(n), character, false);
        }
    }
    ::close(host);
    ::close(device);
    return 0;
}
