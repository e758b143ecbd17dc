#include "IpNetwork.h"

#include <charconv>
#include <vector>

namespace {

constexpr uint8_t kIpv4MappedPrefix = 96;
constexpr uint8_t kIpv4Bits = 32;
constexpr uint8_t kIpv6Bits = 128;
constexpr size_t kIpv6Groups = 8;

bool ParseNumber(const std::string& text, uint32_t max, uint32_t& value, int base = 10)
{
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (error != std::errc() || end != text.data() + text.size() || parsed > max)
        return false;
    value = parsed;
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Dotted IPv4, four decimal numbers of at most three digits.
bool ParseIpv4(const std::string& text, uint8_t* out)
{
    const std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 4)
        return false;
    for (size_t k = 0; k < 4; ++k) {
        uint32_t value = 0;
        if (parts[k].size() > 3 || !ParseNumber(parts[k], 255, value))
            return false;
        out[k] = static_cast<uint8_t>(value);
    }
    return true;
}

// IPv6 groups with at most one "::"; a dotted IPv4 may end it.
bool ParseIpv6(const std::string& text, std::array<uint8_t, 16>& bytes)
{
    const size_t gap = text.find("::");
    if (gap != std::string::npos && text.find("::", gap + 1) != std::string::npos)
        return false;
    std::vector<uint16_t> head;
    std::vector<uint16_t> tail;
    const auto parse = [](const std::string& part, std::vector<uint16_t>& groups, bool last) {
        if (part.empty())
            return true;
        const std::vector<std::string> fields = Split(part, ':');
        for (size_t k = 0; k < fields.size(); ++k) {
            if (last && k + 1 == fields.size() && fields[k].find('.') != std::string::npos) {
                uint8_t v4[4];
                if (!ParseIpv4(fields[k], v4))
                    return false;
                groups.push_back(static_cast<uint16_t>(v4[0] << 8 | v4[1]));
                groups.push_back(static_cast<uint16_t>(v4[2] << 8 | v4[3]));
                continue;
            }
            uint32_t value = 0;
            if (fields[k].size() > 4 || !ParseNumber(fields[k], 0xFFFF, value, 16))
                return false;
            groups.push_back(static_cast<uint16_t>(value));
        }
        return true;
    };
    if (gap == std::string::npos) {
        if (!parse(text, head, true) || head.size() != kIpv6Groups)
            return false;
    } else if (!parse(text.substr(0, gap), head, false) || !parse(text.substr(gap + 2), tail, true)
        || head.size() + tail.size() >= kIpv6Groups) {
        return false;
    }
    std::vector<uint16_t> groups = head;
    groups.resize(kIpv6Groups - tail.size(), 0);
    groups.insert(groups.end(), tail.begin(), tail.end());
    for (size_t k = 0; k < kIpv6Groups; ++k) {
        bytes[2 * k] = static_cast<uint8_t>(groups[k] >> 8);
        bytes[2 * k + 1] = static_cast<uint8_t>(groups[k]);
    }
    return true;
}

bool ParseAddress(const std::string& text, std::array<uint8_t, 16>& bytes, bool& v4)
{
    std::array<uint8_t, 16> parsed{};
    if (ParseIpv4(text, parsed.data() + 12)) {
        parsed[10] = 0xFF;
        parsed[11] = 0xFF;
        bytes = parsed;
        v4 = true;
        return true;
    }
    if (text.find(':') != std::string::npos && ParseIpv6(text, parsed)) {
        bytes = parsed;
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
        std::array<uint8_t, 16> bytes{};
        if (!ParseIpv6(host, bytes))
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
