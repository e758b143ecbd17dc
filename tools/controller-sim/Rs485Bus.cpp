// rs485-bus: a simulated two-wire RS485 bus for tests. Opens N pseudo-terminals, links each
// to a given path, and copies every byte written to one of them to all the others, as the
// bus does. On SIGINT or SIGTERM it prints how many bytes each port wrote onto the bus and ends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
}

struct Port {
    std::string link;
    int master = -1;
    int slave = -1; // kept open so that the line stays up while no client has it open
    unsigned long long wrote = 0; // bytes this port put onto the bus
};

bool OpenPort(Port& port)
{
    port.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port.master < 0 || grantpt(port.master) != 0 || unlockpt(port.master) != 0)
        return false;
    const char* name = ptsname(port.master);
    if (name == nullptr)
        return false;
    port.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port.slave < 0)
        return false;
    termios raw{};
    tcgetattr(port.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(port.slave, TCSANOW, &raw);
    unlink(port.link.c_str());
    return symlink(name, port.link.c_str()) == 0;
}

// Waits a little for a slow reader; one that takes nothing for 50 ms loses the rest, as a
// receiver that is not listening does on a real bus.
void Deliver(int fd, const unsigned char* data, size_t n)
{
    constexpr int kPatienceMs = 50;
    while (n > 0) {
        const ssize_t written = write(fd, data, n);
        if (written > 0) {
            data += written;
            n -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN)
            return;
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, kPatienceMs) <= 0)
            return;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<Port> ports;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-') {
            std::fprintf(stderr, "Aufruf: rs485-bus PFAD PFAD [PFAD...]\n");
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
        ports.push_back({argv[i]});
    }
    if (ports.size() < 2) {
        std::fprintf(stderr, "rs485-bus: mindestens zwei Pfade angeben\n");
        return 2;
    }
    for (Port& port : ports) {
        if (!OpenPort(port)) {
            std::fprintf(stderr, "rs485-bus: %s: %s\n", port.link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::printf("bus ready\n");
    std::fflush(stdout);

    std::vector<pollfd> fds(ports.size());
    unsigned char buffer[4096];
    while (stopRequested == 0) {
        for (size_t i = 0; i < ports.size(); ++i)
            fds[i] = {ports[i].master, POLLIN, 0};
        if (poll(fds.data(), fds.size(), 100) < 0)
            continue;
        for (size_t i = 0; i < ports.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0)
                continue;
            const ssize_t n = read(ports[i].master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            ports[i].wrote += static_cast<unsigned long long>(n);
            for (size_t k = 0; k < ports.size(); ++k) {
                if (k != i)
                    Deliver(ports[k].master, buffer, static_cast<size_t>(n));
            }
        }
    }
    for (const Port& port : ports) {
        std::printf("%s %llu\n", port.link.c_str(), port.wrote);
        unlink(port.link.c_str());
    }
    std::fflush(stdout);
    return 0;
}
