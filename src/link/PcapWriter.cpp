#include "PcapWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "FilePath.h"

namespace {

constexpr uint32_t kPcapMagic = 0xA1B2C3D4; // microsecond time stamps
constexpr uint16_t kVersionMajor = 2;
constexpr uint16_t kVersionMinor = 4;
constexpr uint32_t kSnapLength = 65535;
constexpr size_t kEthernetHeader = 14;
constexpr size_t kIpv4Header = 20;
constexpr size_t kTcpHeader = 20;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kTimeToLive = 64;
constexpr uint8_t kTcpFlagsPushAck = 0x18;
constexpr uint16_t kWindow = 65535;

void PutLe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void PutBe16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
}

void PutBe32(uint8_t* at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

uint16_t InternetChecksum(const uint8_t* data, size_t n, uint32_t sum = 0)
{
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (n % 2 != 0)
        sum += static_cast<uint32_t>(data[n - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Locally administered MAC addresses made from the IPv4 address, so each host keeps its own.
void PutMac(uint8_t* at, const TPcapWriter::Ipv4& address)
{
    at[0] = 0x02;
    at[1] = 0x00;
    std::memcpy(at + 2, address.data(), 4);
}

} // namespace

TPcapWriter::~TPcapWriter()
{
    Close();
}

bool TPcapWriter::Open(const std::filesystem::path& path, Kind fileKind)
{
    Close();
    failed = false;
    error.clear();
    packets = 0;
    sequenceUp = sequenceDown = 1;
    haveClient = false;
    kind = fileKind;
    file = OpenFile(path, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> header;
    PutLe32(header, kPcapMagic);
    PutLe16(header, kVersionMajor);
    PutLe16(header, kVersionMinor);
    PutLe32(header, 0); // time zone: UTC
    PutLe32(header, 0); // accuracy
    PutLe32(header, kSnapLength);
    PutLe32(header, static_cast<uint32_t>(kind));
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        error = std::strerror(errno);
        failed = true;
    }
    return !failed;
}

bool TPcapWriter::Close()
{
    if (file == nullptr)
        return !failed;
    if (std::fclose(file) != 0 && !failed) {
        error = std::strerror(errno);
        failed = true;
    }
    file = nullptr;
    return !failed;
}

void TPcapWriter::Record(int64_t wallUs, std::span<const uint8_t> packet)
{
    if (file == nullptr || failed)
        return;
    std::vector<uint8_t> header;
    const int64_t us = wallUs < 0 ? 0 : wallUs;
    PutLe32(header, static_cast<uint32_t>(us / 1000000));
    PutLe32(header, static_cast<uint32_t>(us % 1000000));
    PutLe32(header, static_cast<uint32_t>(packet.size()));
    PutLe32(header, static_cast<uint32_t>(packet.size()));
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()
        || std::fwrite(packet.data(), 1, packet.size(), file) != packet.size()) {
        error = std::strerror(errno);
        failed = true;
        return;
    }
    ++packets;
}

void TPcapWriter::WriteRtu(int64_t wallUs, std::span<const uint8_t> frame)
{
    if (kind == Kind::Rtu && !frame.empty())
        Record(wallUs, frame);
}

void TPcapWriter::WriteTcp(int64_t wallUs, const Endpoint& from, const Endpoint& to, std::span<const uint8_t> message)
{
    if (kind != Kind::Tcp || message.empty())
        return;
    if (!haveClient) {
        client = from;
        haveClient = true;
    }
    const bool up = from.address == client.address && from.port == client.port;
    uint32_t& sequence = up ? sequenceUp : sequenceDown;
    const uint32_t acknowledged = up ? sequenceDown : sequenceUp;

    std::vector<uint8_t> packet(kEthernetHeader + kIpv4Header + kTcpHeader + message.size());
    uint8_t* eth = packet.data();
    PutMac(eth, to.address);
    PutMac(eth + 6, from.address);
    PutBe16(eth + 12, kEtherTypeIpv4);

    uint8_t* ip = eth + kEthernetHeader;
    ip[0] = 0x45; // version 4, 5 words of header
    PutBe16(ip + 2, static_cast<uint16_t>(kIpv4Header + kTcpHeader + message.size()));
    PutBe16(ip + 4, static_cast<uint16_t>(packets));
    ip[8] = kTimeToLive;
    ip[9] = kProtocolTcp;
    std::memcpy(ip + 12, from.address.data(), 4);
    std::memcpy(ip + 16, to.address.data(), 4);
    PutBe16(ip + 10, InternetChecksum(ip, kIpv4Header));

    uint8_t* tcp = ip + kIpv4Header;
    PutBe16(tcp, from.port);
    PutBe16(tcp + 2, to.port);
    PutBe32(tcp + 4, sequence);
    PutBe32(tcp + 8, acknowledged);
    tcp[12] = static_cast<uint8_t>((kTcpHeader / 4) << 4);
    tcp[13] = kTcpFlagsPushAck;
    PutBe16(tcp + 14, kWindow);
    std::memcpy(tcp + kTcpHeader, message.data(), message.size());
    // The checksum covers a pseudo header of addresses, protocol and length.
    const uint16_t tcpLength = static_cast<uint16_t>(kTcpHeader + message.size());
    uint32_t pseudo = 0;
    for (int k = 0; k < 4; k += 2) {
        pseudo += static_cast<uint32_t>(from.address[k] << 8 | from.address[k + 1]);
        pseudo += static_cast<uint32_t>(to.address[k] << 8 | to.address[k + 1]);
    }
    pseudo += kProtocolTcp + tcpLength;
    PutBe16(tcp + 16, InternetChecksum(tcp, tcpLength, pseudo));
    sequence += static_cast<uint32_t>(message.size());
    Record(wallUs, packet);
}

bool TPcapWriter::ParseIpv4(const std::string& text, Ipv4& address)
{
    unsigned parts[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        return false;
    for (int k = 0; k < 4; ++k) {
        if (parts[k] > 255)
            return false;
        address[k] = static_cast<uint8_t>(parts[k]);
    }
    return true;
}
