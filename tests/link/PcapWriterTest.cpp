// Captures as tshark reads them: every frame decodes as Modbus with its unit, function and
// register values, RTU under the user link type and TCP in synthetic Ethernet/IPv4/TCP.
#include "PcapWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Frames.h"
#include "UnicodeFolder.h"

namespace {

std::string Tshark(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
}

TEST(PcapWriter, RtuFramesDecodeAsModbusRtu)
{
#ifdef _WIN32
    GTEST_SKIP() << "tshark is checked on the Linux build";
#endif
    const std::string path = TempPath("rtu.pcap");
    TPcapWriter writer;
    ASSERT_TRUE(writer.Open(path, TPcapWriter::Kind::Rtu));
    const int64_t t = 1765800000000000;
    for (const ByteArray* frame : {&kReadRequest, &kReadResponse, &kWriteRequest, &kWriteResponse})
        writer.WriteRtu(t, *frame);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(writer.Packets(), 4u);
    const std::string out = Tshark("tshark -r " + path
        + R"x( -o 'uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0",""' -T fields -E separator=';' -e mbrtu.unit_id)x"
        + " -e modbus.func_code -e modbus.regval_uint16");
    std::filesystem::remove(path);
    EXPECT_EQ(out, "2;3;\n2;3;1,42953,1,101,17750,16685,12336,12336,12336,12337,12851,13365\n2;16;1\n2;16;\n");
}

TEST(PcapWriter, TcpMessagesDecodeAsModbusTcpOnTheRealPorts)
{
#ifdef _WIN32
    GTEST_SKIP() << "tshark is checked on the Linux build";
#endif
    // The window's read of rows 0 to 4 over TCP and its answer, MBAP header included.
    const ByteArray request{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x03, 0x00, 0x01, 0x00, 0x0C};
    ByteArray answer{0x00, 0x01, 0x00, 0x00, 0x00, 0x1B};
    answer.insert(answer.end(), kReadResponse.begin(), kReadResponse.end() - 2);
    const std::string path = TempPath("tcp.pcap");
    TPcapWriter writer;
    ASSERT_TRUE(writer.Open(path, TPcapWriter::Kind::Tcp));
    const TPcapWriter::Endpoint client{{192, 168, 1, 5}, 40123};
    const TPcapWriter::Endpoint server{{192, 168, 1, 100}, 8899};
    writer.WriteTcp(1765800000000000, client, server, request);
    writer.WriteTcp(1765800000012000, server, client, answer);
    ASSERT_TRUE(writer.Close());
    const std::string out = Tshark("tshark -r " + path + " -o mbtcp.tcp.port:8899 -T fields -E separator=';'"
        + " -e ip.src -e tcp.srcport -e mbtcp.unit_id -e modbus.func_code -e modbus.regval_uint16 -e ip.checksum.status"
        + " -o ip.check_checksum:TRUE");
    std::filesystem::remove(path);
    EXPECT_EQ(out,
        "192.168.1.5;40123;2;3;;1\n"
        "192.168.1.100;8899;2;3;1,42953,1,101,17750,16685,12336,12336,12336,12337,12851,13365;1\n"); // 1: the IPv4
                                                                                                     // checksum is good
}

TEST(PcapWriter, FileThatCannotBeCreatedIsAnError)
{
    TPcapWriter writer;
    EXPECT_FALSE(writer.Open("/nonexistent-folder/x.pcap", TPcapWriter::Kind::Rtu));
    EXPECT_FALSE(writer.Error().empty());
    writer.WriteRtu(0, kReadRequest);
    EXPECT_EQ(writer.Packets(), 0u);
}

// A name outside the ANSI code page: opened by its Unicode name, not a mangled one.
TEST(PcapWriter, WritesIntoAFolderWithAnyUnicodeName)
{
    const UnicodeFolder folder("pcap");
    const std::filesystem::path path = folder.path / u8"Mitschnitt ä.pcap";
    TPcapWriter writer;
    ASSERT_TRUE(writer.Open(path, TPcapWriter::Kind::Rtu)) << writer.Error();
    writer.WriteRtu(1765800000000000, kReadRequest);
    ASSERT_TRUE(writer.Close()) << writer.Error();
    ASSERT_EQ(folder.OnlyFile(), path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr size_t kFileHeader = 24;
    constexpr size_t kPacketHeader = 16;
    ASSERT_EQ(bytes.size(), kFileHeader + kPacketHeader + kReadRequest.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(kReadRequest.size()), bytes.end()),
        std::vector<uint8_t>(kReadRequest.begin(), kReadRequest.end()));
}

// On a full disk the buffered writes fail late: a few frames when the file is closed, many as
// soon as the buffer goes out; the close says so with the system's reason, and no packet counts
// as written after the first write that failed.
TEST(PcapWriter, AFullDiskIsAnErrorByTheCloseAtTheLatest)
{
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is a Linux device";
#endif
    const struct {
        int frames;
        bool failsBeforeTheClose;
    } cases[] = {{1, false}, {2000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        TPcapWriter writer;
        ASSERT_TRUE(writer.Open("/dev/full", TPcapWriter::Kind::Rtu)) << writer.Error();
        for (int i = 0; i < c.frames; ++i)
            writer.WriteRtu(i, kReadResponse);
        EXPECT_EQ(writer.Packets() < static_cast<uint64_t>(c.frames), c.failsBeforeTheClose);
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(writer.Error(), std::strerror(ENOSPC));
        EXPECT_FALSE(writer.IsOpen());
    }
}

TEST(PcapWriter, ParsesOnlyDottedIpv4)
{
    TPcapWriter::Ipv4 address{};
    EXPECT_TRUE(TPcapWriter::ParseIpv4("10.0.0.255", address));
    EXPECT_EQ(address, (TPcapWriter::Ipv4{10, 0, 0, 255}));
    for (const char* bad : {"localhost", "10.0.0", "10.0.0.256", "1.2.3.4x", ""})
        EXPECT_FALSE(TPcapWriter::ParseIpv4(bad, address)) << bad;
}

} // namespace
