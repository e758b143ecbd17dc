// rs485-bus: a simulated two-wire RS485 bus for tests. Opens N pseudo-terminals, links each
// to a given path, and copies every byte written to one of them to all the others, as the
// bus does. With --tcp PORT it also serves the bus on 127.0.0.1:PORT as a serial device server
// in transparent mode does: every byte on the bus goes to each connected client, and what a
// client writes goes onto the bus. On SIGINT or SIGTERM it prints how many bytes each port
// (and all TCP clients together) wrote onto the bus and ends.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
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

// A listening socket on 127.0.0.1:port (0: any free port); -1 on failure.
int Listen(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits a little for a slow reader; one that takes nothing for 50 ms loses the rest, as a
// receiver that is not listening does on a real bus.
void Deliver(int fd, const unsigned char* data, size_t n)
{
    constexpr int kPatienceMs = 50;
    while (n > 0) {
        const ssize_t written = write(fd, data, n); // SIGPIPE is ignored: a gone client gives EPIPE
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
    int tcpPort = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tcp") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || value < 0 || value > 65535) {
                std::fprintf(stderr, "rs485-bus: --tcp braucht einen Port von 0 bis 65535\n");
                return 2;
            }
            tcpPort = static_cast<int>(value);
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-') {
            std::fprintf(stderr, "Aufruf: rs485-bus [--tcp PORT] PFAD [PFAD...]\n");
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
        ports.push_back({argv[i]});
    }
    if (ports.size() + (tcpPort >= 0 ? 1 : 0) < 2) {
        std::fprintf(stderr, "rs485-bus: mindestens zwei Pfade angeben, oder einen und --tcp\n");
        return 2;
    }
    for (Port& port : ports) {
        if (!OpenPort(port)) {
            std::fprintf(stderr, "rs485-bus: %s: %s\n", port.link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    int listenFd = -1;
    uint16_t boundPort = 0;
    if (tcpPort >= 0) {
        boundPort = static_cast<uint16_t>(tcpPort);
        listenFd = Listen(boundPort);
        if (listenFd < 0) {
            std::fprintf(stderr, "rs485-bus: 127.0.0.1:%d: %s\n", tcpPort, std::strerror(errno));
            return 1;
        }
        std::printf("tcp on 127.0.0.1:%u\n", boundPort);
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("bus ready\n");
    std::fflush(stdout);

    std::vector<int> clients;
    unsigned long long clientsWrote = 0;
    std::vector<pollfd> fds;
    unsigned char buffer[4096];
    // Every byte read from source `from` (a port's index, or ports.size() + a client's index)
    // goes to every other port and client.
    const auto spread = [&](size_t from, const unsigned char* data, size_t n) {
        for (size_t k = 0; k < ports.size(); ++k) {
            if (k != from)
                Deliver(ports[k].master, data, n);
        }
        for (size_t c = 0; c < clients.size(); ++c) {
            if (ports.size() + c != from)
                Deliver(clients[c], data, n);
        }
    };
    while (stopRequested == 0) {
        fds.clear();
        for (const Port& port : ports)
            fds.push_back({port.master, POLLIN, 0});
        for (const int client : clients)
            fds.push_back({client, POLLIN, 0});
        if (listenFd >= 0)
            fds.push_back({listenFd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 100) < 0)
            continue;
        std::vector<int> gone;
        for (size_t i = 0; i < ports.size() + clients.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const bool isClient = i >= ports.size();
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                if (isClient && (n == 0 || errno != EAGAIN))
                    gone.push_back(fds[i].fd);
                continue;
            }
            if (isClient)
                clientsWrote += static_cast<unsigned long long>(n);
            else
                ports[i].wrote += static_cast<unsigned long long>(n);
            spread(i, buffer, static_cast<size_t>(n));
        }
        for (const int fd : gone) {
            close(fd);
            std::erase(clients, fd);
        }
        if (listenFd >= 0 && (fds.back().revents & POLLIN) != 0) {
            const int client = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK);
            if (client >= 0) {
                const int on = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                clients.push_back(client);
            }
        }
    }
    for (const Port& port : ports) {
        std::printf("%s %llu\n", port.link.c_str(), port.wrote);
        unlink(port.link.c_str());
    }
    if (listenFd >= 0)
        std::printf("tcp:127.0.0.1:%u %llu\n", boundPort, clientsWrote);
    std::fflush(stdout);
    return 0;
}
