#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Faults.h"

// The simulator's command line.
struct TOptions {
    enum class Link { None, Tcp, Rtu, RtuOverTcp };

    Link link = Link::None;
    uint16_t tcpPort = 0; // 0 lets the system choose a free port (also for RTU frames over TCP)
    std::string bindAddress = "127.0.0.1";
    std::string device;
    int32_t baud = 9600;
    char parity = 'N';
    int32_t stopBits = 1;
    std::vector<uint8_t> slaves; // empty: one controller at kDefaultSlave
    bool basic = false;
    uint16_t version = 4;
    int32_t updatedVersion = -1; // the version after a complete update; -1: unchanged
    bool bootloader = false;
    bool frozenBlockNumber = false; // row 74 stays 0 during an update
    bool rejectImage = false; // a complete image is found faulty: the bootloader stays
    bool reopen = false; // an RTU device that closes is waited for and opened again
    uint32_t faultCycleMs = 0; // the fault goes after this time and comes back after as long again; 0: never
    std::string imageOut;
    std::string logFile;
    TFaults::Settings faults;
    // A Modbus TCP->RTU gateway in front of the controllers; on once any --gateway-* switch is given,
    // the others then keep the common gateway's defaults.
    struct Gateway {
        bool on = false;
        uint32_t tries = 4; // tries of a unit that stays silent before exception 0B
        uint32_t waitMs = 500; // wait for an answer per try
        uint32_t pauseMs = 100; // pause after each request before the next is taken
    } gateway;
    bool help = false;

    // The first address the master's bus scan probes, so a plain start is found by it.
    static constexpr uint8_t kDefaultSlave = 2;
    static const char* const kUsage;

    // Fills `options` from argv; on failure `error` says which argument is wrong.
    static bool Parse(int argc, const char* const* argv, TOptions& options, std::string& error);
};
