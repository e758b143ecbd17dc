#include "Options.h"

#include <algorithm>
#include <arpa/inet.h>

#include "Convert.h"
#include "Register.h"

const char* const TOptions::kUsage
    = "usage: controller-sim (--tcp PORT [--bind ADDR] | --rtu DEVICE [--baud B] [--parity N|E|O] [--stop 1|2]\n"
      "                      | --rtu-tcp PORT [--bind ADDR] [--baud B])\n"
      "                      [--slave N]... [--basic] [--version V] [--updated-version V] [--bootloader]\n"
      "                      [--image-out FILE]\n"
      "                      [--silent-after N] [--bad-crc-every N] [--exception-every N]\n"
      "                      [--delay-ms D] [--split-ms D] [--answer-as N] [--flood-ms D] [--log FILE]\n"
      "                      [--exception-at N] [--mute-every N] [--drop-every N] [--frozen-block-number]\n"
      "                      [--reopen] [--fault-cycle-ms D] [--refuse-write N] [--skew-row R]\n"
      "                      [--reject-image]\n"
      "                      [--gateway-tries N] [--gateway-wait-ms W] [--gateway-pause-ms P] (with --tcp)\n";

namespace {

// Number options: name, bounds and where the value goes.
struct NumberOption {
    const char* name;
    int32_t min;
    int32_t max;
    void (*store)(TOptions&, int32_t);
};

const NumberOption kNumberOptions[] = {
    {"--tcp", 0, 65535,
        [](TOptions& o, int32_t v) {
            o.link = TOptions::Link::Tcp;
            o.tcpPort = static_cast<uint16_t>(v);
        }},
    {"--rtu-tcp", 0, 65535,
        [](TOptions& o, int32_t v) {
            o.link = TOptions::Link::RtuOverTcp;
            o.tcpPort = static_cast<uint16_t>(v);
        }},
    {"--baud", 1, 4000000, [](TOptions& o, int32_t v) { o.baud = v; }},
    {"--stop", 1, 2, [](TOptions& o, int32_t v) { o.stopBits = v; }},
    {"--slave", 1, 247, [](TOptions& o, int32_t v) { o.slaves.push_back(static_cast<uint8_t>(v)); }},
    {"--version", 0, 65535, [](TOptions& o, int32_t v) { o.version = static_cast<uint16_t>(v); }},
    {"--updated-version", 0, 65535, [](TOptions& o, int32_t v) { o.updatedVersion = v; }},
    {"--silent-after", 0, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.silentAfter = v; }},
    {"--bad-crc-every", 1, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.badCrcEvery = static_cast<uint32_t>(v); }},
    {"--exception-every", 1, INT32_MAX,
        [](TOptions& o, int32_t v) { o.faults.exceptionEvery = static_cast<uint32_t>(v); }},
    {"--delay-ms", 0, 600000, [](TOptions& o, int32_t v) { o.faults.delayMs = static_cast<uint32_t>(v); }},
    {"--split-ms", 0, 600000, [](TOptions& o, int32_t v) { o.faults.splitMs = static_cast<uint32_t>(v); }},
    {"--answer-as", 1, 247, [](TOptions& o, int32_t v) { o.faults.answerAs = static_cast<uint8_t>(v); }},
    {"--flood-ms", 0, 600000, [](TOptions& o, int32_t v) { o.faults.floodMs = static_cast<uint32_t>(v); }},
    {"--exception-at", 1, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.exceptionAt = static_cast<uint32_t>(v); }},
    {"--mute-every", 1, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.muteEvery = static_cast<uint32_t>(v); }},
    {"--drop-every", 1, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.dropEvery = static_cast<uint32_t>(v); }},
    {"--fault-cycle-ms", 1, 86400000, [](TOptions& o, int32_t v) { o.faultCycleMs = static_cast<uint32_t>(v); }},
    {"--refuse-write", 1, INT32_MAX, [](TOptions& o, int32_t v) { o.faults.refuseWriteAt = static_cast<uint32_t>(v); }},
    {"--skew-row", 0, kRegisterCount - 1, [](TOptions& o, int32_t v) { o.faults.skewRow = v; }},
    {"--gateway-tries", 1, 100,
        [](TOptions& o, int32_t v) {
            o.gateway.on = true;
            o.gateway.tries = static_cast<uint32_t>(v);
        }},
    {"--gateway-wait-ms", 0, 60000,
        [](TOptions& o, int32_t v) {
            o.gateway.on = true;
            o.gateway.waitMs = static_cast<uint32_t>(v);
        }},
    {"--gateway-pause-ms", 0, 60000,
        [](TOptions& o, int32_t v) {
            o.gateway.on = true;
            o.gateway.pauseMs = static_cast<uint32_t>(v);
        }},
};

struct TextOption {
    const char* name;
    void (*store)(TOptions&, const std::string&);
};

const TextOption kTextOptions[] = {
    {"--bind", [](TOptions& o, const std::string& v) { o.bindAddress = v; }},
    {"--rtu",
        [](TOptions& o, const std::string& v) {
            o.link = TOptions::Link::Rtu;
            o.device = v;
        }},
    {"--image-out", [](TOptions& o, const std::string& v) { o.imageOut = v; }},
    {"--log", [](TOptions& o, const std::string& v) { o.logFile = v; }},
};

struct FlagOption {
    const char* name;
    void (*store)(TOptions&);
};

const FlagOption kFlagOptions[] = {
    {"--basic", [](TOptions& o) { o.basic = true; }},
    {"--bootloader", [](TOptions& o) { o.bootloader = true; }},
    {"--frozen-block-number", [](TOptions& o) { o.frozenBlockNumber = true; }},
    {"--reject-image", [](TOptions& o) { o.rejectImage = true; }},
    {"--reopen", [](TOptions& o) { o.reopen = true; }},
    {"--help", [](TOptions& o) { o.help = true; }},
};

} // namespace

bool TOptions::Parse(int argc, const char* const* argv, TOptions& options, std::string& error)
{
    TOptions parsed;
    int links = 0;
    bool bindGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        links += name == "--tcp" || name == "--rtu" || name == "--rtu-tcp";
        bindGiven = bindGiven || name == "--bind";
        bool known = false;
        for (const FlagOption& flag : kFlagOptions) {
            if (name == flag.name) {
                flag.store(parsed);
                known = true;
            }
        }
        if (known)
            continue;
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = "unknown argument or missing value: \"" + name + "\"";
            return false;
        }
        const std::string value = argv[i + 1];
        if (name == "--parity") {
            if (value != "N" && value != "E" && value != "O") {
                error = "--parity must be N, E or O, not \"" + value + "\"";
                return false;
            }
            parsed.parity = value[0];
            known = true;
        }
        for (const TextOption& text : kTextOptions) {
            if (name == text.name) {
                text.store(parsed, value);
                known = true;
            }
        }
        for (const NumberOption& number : kNumberOptions) {
            if (name != number.name)
                continue;
            try {
                number.store(parsed, StrToIntInRange(value, number.min, number.max));
            } catch (const EConvertError&) {
                error = name + " needs a number from " + std::to_string(number.min) + " to "
                    + std::to_string(number.max) + ", not \"" + value + "\"";
                return false;
            }
            known = true;
        }
        if (!known) {
            error = "unknown argument \"" + name + "\"";
            return false;
        }
        ++i;
    }
    if (parsed.help) {
        options = parsed;
        return true;
    }
    if (links != 1) {
        error = "give exactly one of --tcp, --rtu and --rtu-tcp";
        return false;
    }
    if (bindGiven && parsed.link != Link::Tcp && parsed.link != Link::RtuOverTcp) {
        error = "--bind needs --tcp or --rtu-tcp";
        return false;
    }
    if (parsed.gateway.on && parsed.link != Link::Tcp) {
        error = "--gateway-tries, --gateway-wait-ms and --gateway-pause-ms need --tcp: the gateway turns Modbus TCP "
                "into RTU";
        return false;
    }
    if (uint64_t{parsed.gateway.tries} * parsed.gateway.waitMs > 600000) {
        error = "--gateway-tries times --gateway-wait-ms must not exceed 600000 ms";
        return false;
    }
    // libmodbus would turn an unreadable address into 255.255.255.255 without complaint.
    in_addr address{};
    if (inet_pton(AF_INET, parsed.bindAddress.c_str(), &address) != 1) {
        error = "--bind needs an IPv4 address such as 127.0.0.1, not \"" + parsed.bindAddress + "\"";
        return false;
    }
    std::vector<uint8_t> sorted = parsed.slaves;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        error = "--slave given twice with the same address";
        return false;
    }
    if (parsed.slaves.empty())
        parsed.slaves.push_back(kDefaultSlave);
    options = parsed;
    return true;
}
