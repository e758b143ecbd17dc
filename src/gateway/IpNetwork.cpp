#include "IpNetwork.h"

#include <charconv>
#include <cstring>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace {

constexpr uint8_t kIpv4MappedPrefix = 96;
constexpr uint8_t kIpv4Bits = 32;
constexpr uint8_t kIpv6Bits = 128;

bool ParseNumber(const std::string& text, uint32_t max, uint32_t& value)
{
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed > max)
        return false;
    value = parsed;
    return true;
}

bool ParseAddress(const std::string& text, std::array<uint8_t, 16>& bytes, bool& v4)
{
    in_addr a4{};
    if (inet_pton(AF_INET, text.c_str(), &a4) == 1) {
        bytes = {};
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
        std::memcpy(bytes.data() + 12, &a4, 4);
        v4 = true;
        return true;
    }
    in6_addr a6{};
    if (inet_pton(AF_INET6, text.c_str(), &a6) == 1) {
        std::memcpy(bytes.data(), &a6, 16);
        v4 = false;
        return true;
    }
    return false;
}

} // namespace

bool ParseIpNetwork(const std::string& text, IpNetwork& network)
{
    const size_t slash = text.find('/');
    IpNetwork parsed;
    bool v4 = false;
    if (!ParseAddress(text.substr(0, slash), parsed.bytes, v4))
        return false;
    parsed.prefix = kIpv6Bits;
    if (slash != std::string::npos) {
        uint32_t prefix = 0;
        if (!ParseNumber(text.substr(slash + 1), v4 ? kIpv4Bits : kIpv6Bits, prefix))
            return false;
        parsed.prefix = static_cast<uint8_t>(v4 ? prefix + kIpv4MappedPrefix : prefix);
    }
    network = parsed;
    return true;
}

bool ParseEndpoint(const std::string& text, ServeEndpoint& endpoint)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
        in6_addr a6{};
        if (inet_pton(AF_INET6, host.c_str(), &a6) != 1)
            return false;
    } else if (host.find(':') != std::string::npos) {
        return false;
    }
    uint32_t port = 0;
    if (!ParseNumber(text.substr(colon + 1), 65535, port) || port == 0)
        return false;
    endpoint = ServeEndpoint{host, static_cast<uint16_t>(port)};
    return true;
}

bool InNetwork(const IpNetwork& address, const IpNetwork& network)
{
    uint32_t bits = network.prefix;
    for (size_t k = 0; k < address.bytes.size() && bits > 0; ++k) {
        const uint32_t take = bits >= 8 ? 8 : bits;
        const auto mask = static_cast<uint8_t>(0xFF << (8 - take));
        if ((address.bytes[k] & mask) != (network.bytes[k] & mask))
            return false;
        bits -= take;
    }
    return true;
}

bool IsLoopback(const IpNetwork& address)
{
    IpNetwork v4Loopback;
    IpNetwork v6Loopback;
    ParseIpNetwork("127.0.0.0/8", v4Loopback);
    ParseIpNetwork("::1", v6Loopback);
    return InNetwork(address, v4Loopback) || InNetwork(address, v6Loopback);
}
