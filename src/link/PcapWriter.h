#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

// Writes frames into a pcap file that Wireshark and tshark decode as Modbus: bare RTU
// frames under link type 147 (USER0, decoded as "mbrtu" with one user DLT setting), or
// Modbus/TCP messages inside synthetic Ethernet/IPv4/TCP headers with the real addresses
// and ports. One file holds one kind. Times are wall-clock microseconds since the epoch.
class TPcapWriter {
public:
    enum class Kind : uint32_t { Rtu = 147, Tcp = 1 };
    using Ipv4 = std::array<uint8_t, 4>;
    struct Endpoint {
        Ipv4 address{};
        uint16_t port = 0;
    };

    TPcapWriter() = default;
    ~TPcapWriter();
    TPcapWriter(const TPcapWriter&) = delete;
    TPcapWriter& operator=(const TPcapWriter&) = delete;

    // Creates the file and writes its header; false (with `error` set) when it cannot.
    bool Open(const std::filesystem::path& path, Kind kind);
    bool IsOpen() const { return file != nullptr; }
    Kind FileKind() const { return kind; }
    // Closes the file; false when a write or the close failed.
    bool Close();

    void WriteRtu(int64_t wallUs, std::span<const uint8_t> frame);
    // A Modbus/TCP message (MBAP header included) from `from` to `to`.
    void WriteTcp(int64_t wallUs, const Endpoint& from, const Endpoint& to, std::span<const uint8_t> message);

    uint64_t Packets() const { return packets; }
    const std::string& Error() const { return error; }

    // "192.168.1.10" -> address; false for anything else.
    static bool ParseIpv4(const std::string& text, Ipv4& address);

private:
    void Record(int64_t wallUs, std::span<const uint8_t> packet);

    std::FILE* file = nullptr;
    Kind kind = Kind::Rtu;
    bool failed = false;
    uint64_t packets = 0;
    std::string error;
    // TCP sequence numbers per direction, so that the stream reads as one connection.
    uint32_t sequenceUp = 1;
    uint32_t sequenceDown = 1;
    Endpoint client{};
    bool haveClient = false;
};
