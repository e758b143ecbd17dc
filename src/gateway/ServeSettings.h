#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LineSettings.h"

// What a client may do: read (functions 1-4, 43/14), operate (also the writes 5, 6, 15, 16, 23 except
// to the controller's command rows), service (everything).
enum class ServeRole : uint8_t { Read, Operate, Service };
// Whose request goes on the bus first when several wait.
enum class ServePriority : uint8_t { High, Normal, Low };

// An address and port to listen on or to reach: IPv4 dotted, IPv6 (written [ADDR]:PORT), or a host name.
struct ServeEndpoint {
    std::string host;
    uint16_t port = 0;
    bool operator==(const ServeEndpoint&) const = default;
};

// An IPv4 or IPv6 network; an IPv4 address is kept as its IPv4-mapped IPv6 form (::ffff:a.b.c.d),
// with its prefix counted among the last 32 bits plus 96.
struct IpNetwork {
    std::array<uint8_t, 16> bytes{};
    uint8_t prefix = 128;
    bool operator==(const IpNetwork&) const = default;
};

// One `client = ADDRESS[/PREFIX] ROLE [PRIORITY]` line.
struct ClientRule {
    std::string written; // as the configuration gives it, for messages and --check
    IpNetwork network;
    ServeRole role = ServeRole::Read;
    ServePriority priority = ServePriority::Normal;
    bool operator==(const ClientRule&) const = default;
};

// Every setting of `kmm serve`, from the configuration file and the command line (same names without
// "--"). The bus side is exactly one of `port` and `rtuTcp`.
struct ServeSettings {
    static constexpr uint16_t kModbusTcpPort = 502;

    std::string config; // --config FILE, empty without

    // Bus side.
    std::string port; // serial port: USB serial number or path, as kmm's --port
    int lineSpeed = kDefaultLineSpeed; // row of kLineSpeeds (--baud)
    int lineFormat = kDefaultLineFormat; // row of kLineFormats (--parity)
    bool rs485 = false; // kernel RS485 mode on a native UART, RTS around sending
    uint32_t rs485DelayBeforeMs = 0;
    uint32_t rs485DelayAfterMs = 0;
    std::optional<ServeEndpoint> rtuTcp; // a serial device server instead of a port

    // Client side.
    std::vector<ServeEndpoint> listen; // Modbus TCP fronts; none given and no TLS: 127.0.0.1:502
    std::vector<ServeEndpoint> rtuListen; // RTU over TCP fronts
    std::optional<ServeEndpoint> monitor; // every bus byte, read only
    uint32_t maxConnections = 32; // beyond: refused at accept
    uint32_t queue = 16; // requests in flight per connection; more: exception 0x06
    uint32_t maxWaitMs = 1000; // upper bound of a unit's learned answer wait
    uint32_t readRetries = 0; // reads only; writes are never retried
    bool broadcast = false; // unit 0 forwarded (never answered) only when set
    std::string audit; // file the audit appends to; empty: stderr (the journal under systemd)
    std::vector<ClientRule> clients; // first match by longest prefix; loopback is service unless listed

    // Metrics: the Prometheus front (off unless given), the units the gateway reads itself and how often.
    std::optional<ServeEndpoint> metrics;
    std::vector<uint8_t> poll;
    int64_t pollIntervalUs = 10'000'000;

    // Modbus/TCP Security: TLS fronts (port 802 unless given), their files, and who may do what.
    static constexpr uint16_t kModbusTlsPort = 802;
    std::vector<ServeEndpoint> tls;
    std::string tlsCa; // the CA every client certificate must chain to
    std::string tlsCert; // the gateway's certificate
    std::string tlsKey; // its private key, readable by its owner only
    std::string tlsKeyPassphraseFile; // the key's passphrase on the first line; empty: none
    std::vector<std::string> roles; // `role = NAME functions=.. units=.. addresses=..`, as written
    std::vector<std::string> roleMaps; // `role-map = CERTNAME ROLE`, as written
    std::string tlsNoRole = "refuse"; // what a certificate without a role gets: refuse or a role

    std::vector<ServeEndpoint> EffectiveListen() const
    {
        // Beside a TLS front a plain one opens only when named: its loopback clients would pass by the
        // certificates.
        if (listen.empty() && tls.empty())
            return {ServeEndpoint{"127.0.0.1", kModbusTcpPort}};
        return listen;
    }
};

// The names the configuration file and --check use for roles and priorities.
inline const char* RoleName(ServeRole role)
{
    switch (role) {
    case ServeRole::Read:
        return "read";
    case ServeRole::Operate:
        return "operate";
    case ServeRole::Service:
        return "service";
    }
    return "read";
}

inline const char* PriorityName(ServePriority priority)
{
    switch (priority) {
    case ServePriority::High:
        return "high";
    case ServePriority::Normal:
        return "normal";
    case ServePriority::Low:
        return "low";
    }
    return "normal";
}
