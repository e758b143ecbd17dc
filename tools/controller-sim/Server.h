#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <modbus.h>

#include "ByteArray.h"
#include "Controller.h"
#include "Faults.h"
#include "Options.h"
#include "TrafficLog.h"

// Serves the emulated controllers over Modbus TCP, on an RTU line, or with RTU frames over TCP
// connections, as a serial device server in transparent mode passes a line's frames.
//
// The server collects each request from the line itself (TCP by the length in its
// header, RTU by the silence after it), so that it can pick the controller by its
// address, log the bytes and inject faults. libmodbus does the Modbus work: the request
// goes through a socket pair into a libmodbus context of the same kind, which checks
// it (CRC, lengths) with modbus_receive and builds the response with modbus_reply from
// a register mapping filled from the controller's byte memory; the response comes back
// out of the socket pair and is written to the line.
class TServer {
public:
    // wakeFd becomes readable when the server is to stop (a signal arrived).
    TServer(const TOptions& options, std::vector<TController>& controllers, TTrafficLog& log, int wakeFd);
    ~TServer();
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Opens the listening socket or the serial line; false with the reason otherwise.
    // Where() then names it: "127.0.0.1:8899" or the device path.
    bool Open(std::string& error);
    const std::string& Where() const { return where; }

    // Serves until woken (true) or until the serial line fails (false, with the reason).
    bool Run(std::string& error);

private:
    enum class Outcome { Served, Stop, PeerGone, Dropped };

    enum class LineEnd { Stop, Closed, Failed };

    bool RunTcp(std::string& error);
    bool RunRtu(std::string& error);
    // Serves RTU frames on fd (a serial line, or a TCP connection) until woken (Stop), until a
    // connection closes or is dropped (Closed) or the line fails (Failed, with the reason).
    LineEnd ServeRtu(int& fd, std::string& error);
    // Serves one TCP client until it closes the connection (true) or the server is woken (false).
    bool ServeClient(int fd);
    Outcome Handle(int fd, const ByteArray& request);
    bool Parse(const ByteArray& request, uint8_t slave, uint8_t* adu, int& length);
    ByteArray Reply(TController& controller, const uint8_t* adu, int length, bool busy);
    Outcome Send(int fd, ByteArray response, bool corrupt);
    // The gateway's answer for a unit that stayed silent through all its tries: exception 0B.
    Outcome GatewayTimeout(int fd, const ByteArray& request, const std::string& why);
    bool WriteAll(int fd, const uint8_t* bytes, size_t length);
    // The flood switch: starts at the first request, then streams random bytes to the
    // master for its time whenever the line takes them; requests meanwhile go unanswered.
    bool Flooding();
    // Waits for the closed RTU device to appear again and opens it into `fd`; false when woken meanwhile.
    bool Reopen(int& fd);
    int FloodLeftMs() const;
    // Writes what the line takes now of one chunk of random bytes; false when the line failed.
    bool FloodChunk(int fd);
    // Waits `ms` milliseconds; false when woken meanwhile.
    bool Wait(uint32_t ms);
    bool Woken() const;
    TController* Find(uint8_t slave);

    const TOptions& options;
    std::vector<TController>& controllers;
    TTrafficLog& log;
    TFaults faults;
    int wakeFd;
    bool tcp; // Modbus TCP framing
    bool overSocket; // the requests come over TCP connections, in either framing
    std::string where;
    modbus_t* line = nullptr; // the listening TCP context or the opened RTU line
    modbus_t* parser = nullptr; // reads requests from pair[1] and writes responses there
    modbus_mapping_t* mapping = nullptr;
    int listenFd = -1;
    int pair[2] = {-1, -1};
    enum class Flood { Waiting, Running, Over } flood = Flood::Waiting;
    std::chrono::steady_clock::time_point floodEnd;
    uint64_t floodBytes = 0;
    uint64_t noise = 0x9E3779B97F4A7C15ull;
    std::chrono::steady_clock::time_point gatewayFree; // the gateway takes the next request from then on
};
