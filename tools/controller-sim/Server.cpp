#include "Server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Crc16.h"

namespace {

constexpr size_t kTcpHeader = 6; // MBAP header before the unit identifier
constexpr size_t kMaxTcpLength = 254; // unit identifier and PDU, as counted in the header
constexpr uint8_t kDeviceBusy = MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY;
// How long the parser waits for bytes that are already in the socket pair, or gives up
// on a request shorter than its function code needs (microseconds).
constexpr uint32_t kParserTimeoutUs = 10000;
// An RTU request is at most 256 bytes; a line that sends more without a pause is not a master
// speaking Modbus, and what it sent is dropped rather than collected without bound.
constexpr size_t kMaxRtuCollected = 1024;
constexpr size_t kFloodChunk = 4096;
constexpr uint32_t kReopenPollMs = 50;
constexpr uint8_t kGatewayTargetFailed = MODBUS_EXCEPTION_GATEWAY_TARGET;

int MsSince(std::chrono::steady_clock::time_point then)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - then).count());
}

uint16_t BigEndian(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Moves whatever is buffered in a non-blocking read of fd into `out`.
void Drain(int fd, ByteArray* out)
{
    uint8_t buffer[512];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return;
        if (out)
            out->insert(out->end(), buffer, buffer + n);
    }
}

// The length of the RTU request at the front of `bytes` when its function code tells it and all of it
// has arrived with a sound CRC; 0 otherwise (more may come, or only the line's silence can tell).
size_t WholeRequest(const ByteArray& bytes)
{
    if (bytes.size() < 2)
        return 0;
    size_t length = 0;
    switch (bytes[1]) {
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        length = 8;
        break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        if (bytes.size() < 7)
            return 0;
        length = 9 + size_t{bytes[6]};
        break;
    default:
        return 0;
    }
    if (bytes.size() != length)
        return 0;
    const uint16_t crc = TCRC16::Compute(bytes.data(), length - 2);
    return bytes[length - 2] == (crc & 0xFF) && bytes[length - 1] == (crc >> 8) ? length : 0;
}

// RTU frames end after 3.5 characters of silence (1.75 ms above 19200 baud), in whole milliseconds.
int FrameGapMs(int32_t baud, char parity, int32_t stopBits)
{
    const int bitsPerChar = 1 + 8 + (parity == 'N' ? 0 : 1) + stopBits;
    const double gapUs = baud > 19200 ? 1750.0 : 3.5 * bitsPerChar * 1e6 / baud;
    return static_cast<int>((gapUs + 999.0) / 1000.0);
}

} // namespace

TServer::TServer(const TOptions& opts, std::vector<TController>& ctrls, TTrafficLog& trafficLog, int wake)
    : options(opts)
    , controllers(ctrls)
    , log(trafficLog)
    , faults(opts.faults)
    , wakeFd(wake)
    , tcp(opts.link == TOptions::Link::Tcp)
    , overSocket(opts.link != TOptions::Link::Rtu)
{ }

TServer::~TServer()
{
    if (parser)
        modbus_free(parser);
    if (mapping)
        modbus_mapping_free(mapping);
    for (int fd : pair) {
        if (fd >= 0)
            close(fd);
    }
    if (listenFd >= 0)
        close(listenFd);
    if (line) {
        if (!overSocket)
            modbus_close(line);
        modbus_free(line);
    }
}

bool TServer::Open(std::string& error)
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    mapping = modbus_mapping_new(0, 0, 0x10000, 0);
    if (tcp) {
        line = modbus_new_tcp(options.bindAddress.c_str(), options.tcpPort);
        parser = modbus_new_tcp("127.0.0.1", options.tcpPort);
    } else if (overSocket) {
        // The TCP context only listens and accepts; the RTU one parses what the connections carry.
        line = modbus_new_tcp(options.bindAddress.c_str(), options.tcpPort);
        parser = modbus_new_rtu("/dev/null", options.baud, options.parity, 8, options.stopBits);
    } else {
        line = modbus_new_rtu(options.device.c_str(), options.baud, options.parity, 8, options.stopBits);
        parser = modbus_new_rtu(options.device.c_str(), options.baud, options.parity, 8, options.stopBits);
    }
    if (!line || !parser || !mapping) {
        error = std::string("libmodbus: ") + modbus_strerror(errno);
        return false;
    }
    modbus_set_socket(parser, pair[1]);
    modbus_set_indication_timeout(parser, 0, kParserTimeoutUs);
    modbus_set_byte_timeout(parser, 0, kParserTimeoutUs);

    if (overSocket) {
        listenFd = modbus_tcp_listen(line, 1);
        if (listenFd < 0) {
            error = "cannot listen on " + options.bindAddress + ":" + std::to_string(options.tcpPort) + ": "
                + modbus_strerror(errno);
            return false;
        }
        sockaddr_in address{};
        socklen_t size = sizeof address;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size);
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        where = std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
    } else {
        if (modbus_connect(line) != 0) {
            error = "cannot open " + options.device + ": " + modbus_strerror(errno);
            return false;
        }
        where = options.device;
    }
    return true;
}

bool TServer::Run(std::string& error)
{
    return overSocket ? RunTcp(error) : RunRtu(error);
}

bool TServer::RunTcp(std::string& error)
{
    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (Woken())
            return true;
        if (!(fds[1].revents & POLLIN))
            continue;
        int listening = listenFd;
        const int client = modbus_tcp_accept(line, &listening);
        if (client < 0)
            continue;
        // Every write leaves at once: with Nagle's algorithm the second part of a split
        // response waits for the acknowledgement of the first (delayed up to 40 ms), which
        // stretches the --split-ms gap.
        const int noDelay = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        log.Note("client connected");
        bool goOn = true;
        if (tcp) {
            goOn = ServeClient(client);
        } else {
            int fd = client;
            goOn = ServeRtu(fd, error) != LineEnd::Stop;
        }
        close(client);
        modbus_set_socket(line, -1);
        if (!goOn)
            return true;
        log.Note("client disconnected");
    }
}

bool TServer::ServeClient(int fd)
{
    ByteArray buffer;
    for (;;) {
        const bool flooding = Flooding();
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, static_cast<short>(POLLIN | (flooding ? POLLOUT : 0)), 0}};
        if (poll(fds, 2, flooding ? FloodLeftMs() : -1) < 0) {
            if (errno == EINTR)
                continue;
            return true;
        }
        if (Woken())
            return false;
        if (flooding && (fds[1].revents & POLLOUT) && !FloodChunk(fd))
            return true;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        uint8_t chunk[512];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
        buffer.insert(buffer.end(), chunk, chunk + n);
        // Every complete message in the buffer, by the length field of its header.
        while (buffer.size() >= kTcpHeader) {
            const size_t length = BigEndian(&buffer[4]);
            if (length < 2 || length > kMaxTcpLength) {
                log.Frame("RX", buffer.data(), buffer.size(), "bad length in header, connection closed");
                return true;
            }
            if (buffer.size() < kTcpHeader + length)
                break;
            const ByteArray request(buffer.begin(), buffer.begin() + static_cast<long>(kTcpHeader + length));
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(kTcpHeader + length));
            // The gateway serves one request at a time and pauses after each; pipelined ones wait in the buffer.
            if (options.gateway.on) {
                const auto left
                    = std::chrono::ceil<std::chrono::milliseconds>(gatewayFree - std::chrono::steady_clock::now());
                if (left.count() > 0 && !Wait(static_cast<uint32_t>(left.count())))
                    return false;
            }
            const Outcome outcome = Handle(fd, request);
            if (options.gateway.on)
                gatewayFree = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.gateway.pauseMs);
            if (outcome == Outcome::Stop)
                return false;
            if (outcome == Outcome::PeerGone || outcome == Outcome::Dropped)
                return true;
        }
    }
}

bool TServer::RunRtu(std::string& error)
{
    int fd = modbus_get_socket(line);
    return ServeRtu(fd, error) == LineEnd::Stop;
}

TServer::LineEnd TServer::ServeRtu(int& fd, std::string& error)
{
    const int gapMs = FrameGapMs(options.baud, options.parity, options.stopBits);
    const std::string name = overSocket ? std::string("the connection") : options.device;
    ByteArray buffer;
    auto lastByte = std::chrono::steady_clock::now();
    for (;;) {
        const bool flooding = Flooding();
        int waitMs = buffer.empty() ? -1 : std::max(0, gapMs - MsSince(lastByte));
        if (flooding)
            waitMs = waitMs < 0 ? FloodLeftMs() : std::min(waitMs, FloodLeftMs());
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, static_cast<short>(POLLIN | (flooding ? POLLOUT : 0)), 0}};
        const int ready = poll(fds, 2, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll: ") + std::strerror(errno);
            return LineEnd::Failed;
        }
        if (Woken())
            return LineEnd::Stop;
        if (flooding && (fds[1].revents & POLLOUT) && !FloodChunk(fd)) {
            if (overSocket)
                return LineEnd::Closed;
            error = "cannot write to " + name + ": " + std::strerror(errno);
            return LineEnd::Failed;
        }
        // A frame ends with the line's silence, also while flooding keeps the poll busy.
        if (!(fds[1].revents & POLLIN) && !buffer.empty() && MsSince(lastByte) >= gapMs) {
            const Outcome outcome = Handle(fd, buffer);
            buffer.clear();
            if (outcome == Outcome::Stop)
                return LineEnd::Stop;
            if (outcome == Outcome::Dropped || (outcome == Outcome::PeerGone && overSocket))
                return LineEnd::Closed;
            if (outcome == Outcome::PeerGone) {
                if (options.reopen) {
                    if (!Reopen(fd))
                        return LineEnd::Stop;
                    continue;
                }
                error = "cannot write to " + name + ": " + std::strerror(errno);
                return LineEnd::Failed;
            }
            continue;
        }
        if (fds[1].revents & POLLIN) {
            uint8_t chunk[512];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                buffer.insert(buffer.end(), chunk, chunk + n);
                lastByte = std::chrono::steady_clock::now();
                // A device server hands over each frame whole: a request that is complete by its
                // length and CRC is served at once instead of after the line's silence.
                if (overSocket && WholeRequest(buffer) != 0) {
                    const Outcome outcome = Handle(fd, buffer);
                    buffer.clear();
                    if (outcome == Outcome::Stop)
                        return LineEnd::Stop;
                    if (outcome == Outcome::Dropped || outcome == Outcome::PeerGone)
                        return LineEnd::Closed;
                    continue;
                }
                if (buffer.size() > kMaxRtuCollected) {
                    log.Note("more bytes without a pause than any request holds, dropped");
                    buffer.clear();
                }
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            if (overSocket)
                return LineEnd::Closed;
            if (options.reopen) {
                buffer.clear();
                if (!Reopen(fd))
                    return LineEnd::Stop;
                continue;
            }
            error = options.device + " was closed";
            return LineEnd::Failed;
        }
    }
}

bool TServer::Reopen(int& fd)
{
    log.Note(options.device + " was closed, waiting for it to come back");
    modbus_close(line);
    for (;;) {
        if (!Wait(kReopenPollMs))
            return false;
        if (modbus_connect(line) == 0)
            break;
    }
    fd = modbus_get_socket(line);
    log.Note(options.device + " open again");
    return true;
}

bool TServer::Flooding()
{
    if (flood == Flood::Running && FloodLeftMs() == 0) {
        flood = Flood::Over;
        log.Note("flood over after " + std::to_string(floodBytes) + " bytes, answering again");
    }
    return flood == Flood::Running;
}

int TServer::FloodLeftMs() const
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(floodEnd - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

bool TServer::FloodChunk(int fd)
{
    uint8_t chunk[kFloodChunk];
    for (uint8_t& byte : chunk) {
        noise ^= noise << 13; // xorshift64
        noise ^= noise >> 7;
        noise ^= noise << 17;
        byte = static_cast<uint8_t>(noise);
    }
    const ssize_t n
        = overSocket ? send(fd, chunk, sizeof chunk, MSG_NOSIGNAL | MSG_DONTWAIT) : write(fd, chunk, sizeof chunk);
    if (n > 0)
        floodBytes += static_cast<uint64_t>(n);
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

TServer::Outcome TServer::Handle(int fd, const ByteArray& request)
{
    log.Frame("RX", request.data(), request.size());
    const size_t unitAt = tcp ? kTcpHeader : 0;
    if (request.size() < unitAt + 4) {
        log.Note("request too short, ignored");
        return Outcome::Served;
    }
    if (flood == Flood::Waiting && faults.FloodMs() > 0) {
        flood = Flood::Running;
        floodEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(faults.FloodMs());
        log.Note("flooding the master with random bytes for " + std::to_string(faults.FloodMs()) + " ms");
    }
    if (Flooding()) {
        log.Remark("flooding, not answered");
        return Outcome::Served;
    }
    const uint8_t slave = request[unitAt];
    TController* controller = Find(slave);
    if (!controller && options.gateway.on)
        return GatewayTimeout(fd, request, "no controller at unit " + std::to_string(slave));
    if (!controller) {
        log.Remark("not addressed to a simulated controller, ignored");
        return Outcome::Served;
    }
    uint8_t adu[MODBUS_TCP_MAX_ADU_LENGTH];
    int length = 0;
    if (!Parse(request, slave, adu, length))
        return Outcome::Served;

    const TFaults::Plan plan = faults.Next();
    if (plan.silent && options.gateway.on)
        return GatewayTimeout(fd, request, "unit " + std::to_string(slave) + " silent");
    if (plan.silent) {
        log.Remark("silent");
        return Outcome::Served;
    }
    const ByteArray response = Reply(*controller, adu, length, plan.exception);
    if (plan.drop && overSocket) {
        log.Remark("executed, connection closed");
        return Outcome::Dropped;
    }
    if (plan.mute || plan.drop) {
        log.Remark("executed, not answered");
        return Outcome::Served;
    }
    return Send(fd, response, plan.corrupt);
}

// Lets libmodbus check the request and copy it into `adu`; false (logged) when it refuses.
bool TServer::Parse(const ByteArray& request, uint8_t slave, uint8_t* adu, int& length)
{
    Drain(pair[1], nullptr);
    if (!WriteAll(pair[0], request.data(), request.size()))
        return false;
    modbus_set_slave(parser, slave);
    length = modbus_receive(parser, adu);
    const int cause = errno;
    Drain(pair[1], nullptr);
    if (length <= 0) {
        log.Note("slave " + std::to_string(slave) + ": request refused (" + modbus_strerror(cause) + "), no answer");
        return false;
    }
    return true;
}

ByteArray TServer::Reply(TController& controller, const uint8_t* adu, int length, bool busy)
{
    controller.Tick(std::chrono::steady_clock::now());
    const int header = modbus_get_header_length(parser);
    const uint8_t function = adu[header];
    const uint16_t start = BigEndian(adu + header + 1);
    uint16_t quantity = BigEndian(adu + header + 3);
    bool write = false;
    uint8_t exception = 0;
    const bool writeFunction
        = function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS || function == MODBUS_FC_WRITE_SINGLE_REGISTER;
    const bool refused = writeFunction && faults.RefuseNextWrite();
    if (busy) {
        exception = kDeviceBusy;
    } else if (refused) {
        exception = MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE;
        log.Remark("slave " + std::to_string(controller.SlaveAddress()) + ": write refused, nothing stored");
    } else if (function == MODBUS_FC_READ_HOLDING_REGISTERS) {
        ByteArray data;
        if (controller.Read(start, quantity, data, exception)) {
            for (uint16_t k = 0; k < quantity; ++k)
                mapping->tab_registers[start + k] = BigEndian(&data[2u * k]);
        }
    } else if (writeFunction) {
        if (function == MODBUS_FC_WRITE_SINGLE_REGISTER)
            quantity = 1;
        write = controller.CheckWrite(start, quantity, exception);
    } else {
        exception = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
    }
    if (exception != 0)
        modbus_reply_exception(parser, adu, exception);
    else
        modbus_reply(parser, adu, length, mapping);

    ByteArray response;
    Drain(pair[0], &response);
    // libmodbus has stored the written registers in the mapping unless it refused the request.
    if (write && response.size() > static_cast<size_t>(header) && !(response[header] & 0x80)) {
        ByteArray data(2u * quantity);
        for (uint16_t k = 0; k < quantity; ++k) {
            data[2u * k] = static_cast<uint8_t>(mapping->tab_registers[start + k] >> 8);
            data[2u * k + 1] = static_cast<uint8_t>(mapping->tab_registers[start + k]);
        }
        if (faults.Skew(start, data))
            log.Remark("slave " + std::to_string(controller.SlaveAddress()) + ": row "
                + std::to_string(options.faults.skewRow) + " stored as written plus one");
        controller.Write(start, quantity, data.data());
    }
    return response;
}

TServer::Outcome TServer::Send(int fd, ByteArray response, bool corrupt)
{
    if (response.empty())
        return Outcome::Served;
    std::string remark;
    if (faults.AnswerAs() != 0) {
        // A controller that answers under another address: the frame is otherwise intact.
        const size_t at = tcp ? kTcpHeader : 0;
        response[at] = faults.AnswerAs();
        if (!tcp && response.size() >= 2) {
            const uint16_t crc = TCRC16::Compute(response.data(), response.size() - 2);
            response[response.size() - 2] = static_cast<uint8_t>(crc & 0xFF);
            response[response.size() - 1] = static_cast<uint8_t>(crc >> 8);
        }
        remark = "answered as slave " + std::to_string(faults.AnswerAs());
    }
    if (corrupt) {
        // RTU: a wrong CRC. TCP has none; a wrong unit identifier is what a master can detect.
        const size_t at = tcp ? kTcpHeader : response.size() - 1;
        response[at] ^= 0xFF;
        remark += std::string(remark.empty() ? "" : ", ") + (tcp ? "unit identifier corrupted" : "CRC corrupted");
    }
    if (faults.DelayMs() > 0 && !Wait(faults.DelayMs()))
        return Outcome::Stop;
    const size_t split = faults.SplitMs() > 0 ? response.size() / 2 : response.size();
    if (split < response.size())
        remark += std::string(remark.empty() ? "" : ", ") + "sent in two parts";
    log.Frame("TX", response.data(), response.size(), remark);
    if (!WriteAll(fd, response.data(), split))
        return Outcome::PeerGone;
    if (split < response.size()) {
        if (!Wait(faults.SplitMs()))
            return Outcome::Stop;
        if (!WriteAll(fd, response.data() + split, response.size() - split))
            return Outcome::PeerGone;
    }
    return Outcome::Served;
}

TServer::Outcome TServer::GatewayTimeout(int fd, const ByteArray& request, const std::string& why)
{
    const TOptions::Gateway& gateway = options.gateway;
    log.Remark("gateway: " + why + ", " + std::to_string(gateway.tries) + " tries of " + std::to_string(gateway.waitMs)
        + " ms");
    if (!Wait(gateway.tries * gateway.waitMs))
        return Outcome::Stop;
    // Transaction id and protocol id as asked, length 3, the unit, the function with its exception bit.
    const ByteArray response = {request[0], request[1], request[2], request[3], 0x00, 0x03, request[kTcpHeader],
        static_cast<uint8_t>(request[kTcpHeader + 1] | 0x80), kGatewayTargetFailed};
    log.Frame("TX", response.data(), response.size(), "gateway: target device failed to respond");
    return WriteAll(fd, response.data(), response.size()) ? Outcome::Served : Outcome::PeerGone;
}

bool TServer::WriteAll(int fd, const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t n
            = overSocket || fd == pair[0] ? send(fd, bytes, length, MSG_NOSIGNAL) : write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out = {fd, POLLOUT, 0};
            poll(&out, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

bool TServer::Wait(uint32_t ms)
{
    pollfd wake = {wakeFd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        if (poll(&wake, 1, static_cast<int>(left.count())) > 0)
            return false;
    }
}

bool TServer::Woken() const
{
    pollfd wake = {wakeFd, POLLIN, 0};
    return poll(&wake, 1, 0) > 0;
}

TController* TServer::Find(uint8_t slave)
{
    for (TController& controller : controllers) {
        if (controller.SlaveAddress() == slave)
            return &controller;
    }
    return nullptr;
}
