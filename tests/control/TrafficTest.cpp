#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Crc16.h"
#include "Frames.h"
#include "JobCode.h"
#include "Traffic.h"

namespace {

// The RTU frame of a request; a write carries `values` (16-bit, big-endian on the wire).
ByteArray RequestFrame(uint8_t function, uint16_t start, uint16_t quantity, const std::vector<uint16_t>& values = {})
{
    ByteArray frame{2, function, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity)};
    if (function == 16) {
        frame.push_back(static_cast<uint8_t>(2 * quantity));
        for (uint16_t v : values) {
            frame.push_back(static_cast<uint8_t>(v >> 8));
            frame.push_back(static_cast<uint8_t>(v));
        }
    }
    return WithCrc(frame);
}

// A store fed by hand, with a fixed wall clock: 2026-01-02 03:04:05 UTC at the first frame.
class TrafficTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef _WIN32
        _putenv_s("TZ", "UTC"); // the C runtime of Windows has no setenv
        _tzset();
#else
        setenv("TZ", "UTC", 1);
        tzset();
#endif
    }

    void Request(int64_t timeUs, uint8_t function, uint16_t start, uint16_t quantity, const ByteArray& bytes,
        bool overTcp = false, std::string_view link = "/dev/ttyUSB0", FrameTag tag = {})
    {
        lastTag = tag;
        FrameRecord f;
        f.tag = tag;
        f.timeUs = timeUs;
        f.slave = 2;
        f.function = function;
        f.start = start;
        f.quantity = quantity;
        f.overTcp = overTcp;
        f.link = link;
        f.bytes = bytes;
        traffic.OnFrame(f);
    }
    void Answer(int64_t timeUs, FrameOutcome outcome, const ByteArray& bytes, uint8_t exceptionCode = 0)
    {
        const TrafficEntry* request = traffic.At(traffic.EndSequence() - 1);
        FrameRecord f;
        f.tag = lastTag; // an answer carries its request's tag
        f.timeUs = timeUs;
        f.direction = FrameDirection::Answer;
        f.outcome = outcome;
        f.exceptionCode = exceptionCode;
        f.slave = request->slave;
        f.function = request->function;
        f.start = request->start;
        f.quantity = request->quantity;
        f.link = traffic.LinkName(request->link);
        f.bytes = bytes;
        traffic.OnFrame(f);
    }
    const TrafficEntry& Last()
    {
        return *traffic.At(traffic.EndSequence() - 1);
    }

    static constexpr int64_t kWallStartUs = 1767323045000000; // 2026-01-02 03:04:05 UTC
    TTraffic traffic{5, [] { return kWallStartUs; }};
    FrameTag lastTag;
};

TEST_F(TrafficTest, AFullRingDropsTheOldestFramesAndCountsThem)
{
    for (int i = 0; i < 8; ++i)
        Request(1000 * i, 3, 1, 12, ByteArray{static_cast<uint8_t>(i)});
    EXPECT_EQ(traffic.Capacity(), 5u);
    EXPECT_EQ(traffic.Size(), 5u);
    EXPECT_EQ(traffic.Dropped(), 3u);
    EXPECT_EQ(traffic.FirstSequence(), 3u);
    EXPECT_EQ(traffic.EndSequence(), 8u);
    EXPECT_EQ(traffic.At(2), nullptr);
    EXPECT_EQ(traffic.At(8), nullptr);
    for (uint64_t s = 3; s < 8; ++s) {
        ASSERT_NE(traffic.At(s), nullptr) << s;
        EXPECT_EQ(traffic.At(s)->sequence, s);
        EXPECT_EQ(traffic.At(s)->bytes, ByteArray{static_cast<uint8_t>(s)});
    }
    EXPECT_EQ(traffic.Counters().Count(FrameOutcome::Sent), 8u) << "counters count the dropped frames too";
    // Times stay relative to the first frame, which has fallen out.
    EXPECT_EQ(traffic.Text(*traffic.At(7), TTraffic::Time), "0.007");

    const uint64_t generation = traffic.Generation();
    traffic.Clear();
    EXPECT_EQ(traffic.Size(), 0u);
    EXPECT_EQ(traffic.Dropped(), 0u);
    EXPECT_EQ(traffic.Counters().Count(FrameOutcome::Sent), 0u);
    EXPECT_EQ(traffic.Generation(), generation + 1);
    Request(50000, 3, 1, 12, {});
    EXPECT_EQ(traffic.Text(Last(), TTraffic::Time), "0.000") << "a new start after clearing";
}

// A slot reused by a short frame gives back the room a long one took, so a full ring's memory
// follows what it holds and does not creep towards the longest frames ever heard.
TEST_F(TrafficTest, AReusedSlotKeepsOnlyTheRoomItsFrameNeeds)
{
    FrameRecord f;
    const ByteArray longBytes(250, 0x55);
    const std::string longMeaning(2000, 'x');
    f.bytes = longBytes;
    f.meaning = longMeaning;
    for (int i = 0; i < 5; ++i)
        traffic.OnFrame(f);
    const ByteArray shortBytes(8, 0x11);
    f.bytes = shortBytes;
    f.meaning = "Modbus Ladestrom [mA]: 16000";
    for (int i = 0; i < 5; ++i)
        traffic.OnFrame(f);
    for (uint64_t s = traffic.FirstSequence(); s < traffic.EndSequence(); ++s) {
        EXPECT_EQ(traffic.At(s)->meaning, f.meaning);
        EXPECT_EQ(traffic.At(s)->bytes, shortBytes);
        EXPECT_LT(traffic.At(s)->meaning.capacity(), 200u);
        EXPECT_LT(traffic.At(s)->bytes.capacity(), 100u);
    }
}

TEST_F(TrafficTest, CountsOutcomesAndResponseTimesOfAnsweredRequests)
{
    Request(0, 3, 1, 12, {});
    Answer(12000, FrameOutcome::Ok, ByteArray(29));
    Request(400000, 3, 1, 12, {});
    Answer(430000, FrameOutcome::CrcError, ByteArray(29));
    Request(500000, 3, 1, 12, {});
    Answer(515000, FrameOutcome::Exception, ByteArray(5), 6);
    Request(600000, 3, 1, 12, {});
    Answer(640000, FrameOutcome::Cut, ByteArray(12));
    Request(700000, 3, 1, 12, {});
    Answer(900000, FrameOutcome::TimedOut, {});

    const TrafficCounters& c = traffic.Counters();
    EXPECT_EQ(c.Count(FrameOutcome::Sent), 5u);
    EXPECT_EQ(c.Count(FrameOutcome::Ok), 1u);
    EXPECT_EQ(c.Count(FrameOutcome::TimedOut), 1u);
    EXPECT_EQ(c.Count(FrameOutcome::CrcError), 1u);
    EXPECT_EQ(c.Count(FrameOutcome::Exception), 1u);
    EXPECT_EQ(c.OtherErrors(), 1u);
    EXPECT_EQ(c.timedAnswers, 4u) << "a time-out has no response time";
    EXPECT_EQ(c.minResponseUs, 12000);
    EXPECT_EQ(c.maxResponseUs, 40000);
    EXPECT_DOUBLE_EQ(c.MeanResponseUs(), (12000 + 30000 + 15000 + 40000) / 4.0);
    ASSERT_EQ(traffic.FirstSequence(), 5u);
    EXPECT_EQ(traffic.Text(*traffic.At(5), TTraffic::Outcome), "Exception 06: Server Device Busy");
    EXPECT_EQ(traffic.Text(*traffic.At(7), TTraffic::ResponseTime), "40.0");
    EXPECT_EQ(traffic.Text(Last(), TTraffic::ResponseTime), "");
    EXPECT_EQ(traffic.Text(Last(), TTraffic::Outcome), "Keine Antwort (Zeitüberschreitung)");
}

// An engine frame is named by the job its transaction was tagged with, its answer like its request.
TEST_F(TrafficTest, SaysWhatARequestAndItsAnswerMeanForTheController)
{
    using enum JobCode;
    struct Case {
        uint8_t function;
        uint16_t start;
        uint16_t quantity;
        JobCode job;
        uint16_t block;
        uint16_t blocks;
        const char* meaning;
    };
    const Case cases[] = {
        {3, 1, 12, ReadIdentity, 0, 0, "Identität lesen"}, {3, 1, 12, AwaitBootloader, 0, 0, "Identität lesen"},
        {3, 1, 12, ProbeMode, 0, 0, "Identität lesen"}, {3, 25, 43, ReadStatus, 0, 0, "Statusblock lesen"},
        {3, 567, 3, ReadStatus, 0, 0, "Statusblock lesen"}, {3, 567, 3, CheckBlockNumber, 0, 0, "Statusblock lesen"},
        {3, 117, 15, ReadExtended, 0, 0, "Erweiterten Statusblock lesen"},
        {16, 51, 27, WriteSettings, 0, 0, "Einstellungen schreiben"},
        {16, 125, 9, WriteExtendedSettings, 0, 0, "Erweiterte Einstellungen schreiben"},
        {16, 105, 4, SaveRs485, 0, 0, "RS485-Einstellungen speichern"},
        {16, 113, 1, ResetFault, 0, 0, "Fehler zurücksetzen"},
        {16, 115, 1, StartBootloader, 0, 0, "Bootloader starten"},
        {16, 501, 1, BeginUpdate, 0, 0, "Firmware-Update beginnen"},
        {16, 501, 1, StartFirmware, 0, 0, "Firmware starten"},
        {16, 503, 32, SendBlock, 3, 10, "Firmware-Block 3 von 10"}, {16, 503, 32, SendBlock, 0, 0, "Firmware-Block"},
        {3, 25, 43, NoJob, 0, 0, ""}, // untagged: started by no job
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + " " + std::to_string(c.start) + " job "
            + std::to_string(static_cast<int>(c.job)));
        FrameTag tag;
        tag.job = static_cast<int32_t>(c.job);
        tag.block = c.block;
        tag.blocks = c.blocks;
        Request(0, c.function, c.start, c.quantity, RequestFrame(c.function, c.start, c.quantity), false,
            "/dev/ttyUSB0", tag);
        EXPECT_EQ(traffic.Text(Last(), TTraffic::Meaning), c.meaning);
        Answer(20000, FrameOutcome::Ok, {});
        EXPECT_EQ(traffic.Text(Last(), TTraffic::Meaning), c.meaning) << "the answer means what its request means";
    }

    // Over TCP the same write, behind its MBAP header and without a CRC.
    ByteArray rtu = RequestFrame(16, 501, 1, {2});
    ByteArray tcp{0x00, 0x07, 0x00, 0x00, 0x00, 0x09};
    tcp.insert(tcp.end(), rtu.begin(), rtu.end() - 2);
    Request(0, 16, 501, 1, tcp, true, "127.0.0.1:502", FrameTag{static_cast<int32_t>(StartFirmware), 70, 70});
    EXPECT_EQ(traffic.Text(Last(), TTraffic::Meaning), "Firmware starten");
    EXPECT_EQ(traffic.Text(Last(), TTraffic::Link), "127.0.0.1:502");
}

TEST_F(TrafficTest, ExportsTheGivenFramesAsAlignedTextAndAsCsv)
{
    const FrameTag identity{static_cast<int32_t>(JobCode::ReadIdentity), 0, 4};
    Request(2000000, 3, 1, 12, {0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C}, false, "/dev/ttyUSB0", identity);
    Answer(2015000, FrameOutcome::Exception, {0x02, 0x83, 0x02, 0xC0, 0xF1}, 2);
    Request(2100000, 3, 1, 12, {0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C}, false, "COM3;x", identity);

    const std::string csv = traffic.ExportCsv({0, 1, 2});
    EXPECT_EQ(csv,
        "Zeit [s];Uhrzeit;Richtung;Slave;Funktion;Start;Anzahl;Bedeutung;Ergebnis;Antwortzeit [ms];"
        "Verbindung;Bytes (hex)\n"
        "0.000;03:04:05.000;Anfrage;2;3 (Lesen);1;12;Identität lesen;gesendet;;/dev/ttyUSB0;"
        "02 03 00 01 00 0C 14 3C\n"
        "0.015;03:04:05.015;Antwort;2;3 (Lesen);1;12;Identität lesen;Exception 02: Illegal Data Address;"
        "15.0;/dev/ttyUSB0;02 83 02 C0 F1\n"
        "0.100;03:04:05.100;Anfrage;2;3 (Lesen);1;12;Identität lesen;gesendet;;\"COM3;x\";"
        "02 03 00 01 00 0C 14 3C\n");

    const std::string text = traffic.ExportText({1});
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string header = text.substr(0, newline);
    const std::string line = text.substr(newline + 1);
    EXPECT_EQ(header.find("Zeit [s]"), 0u);
    // Every column starts where its title starts (titles and texts are counted in characters).
    auto column = [](const std::string& s, const std::string& what) {
        const size_t at = s.find(what);
        return at == std::string::npos
            ? at
            : static_cast<size_t>(std::count_if(s.begin(), s.begin() + at, [](char c) { return (c & 0xC0) != 0x80; }));
    };
    EXPECT_EQ(column(line, "03:04:05.015"), column(header, "Uhrzeit"));
    EXPECT_EQ(column(line, "Exception 02"), column(header, "Ergebnis"));
    EXPECT_EQ(column(line, "02 83 02 C0 F1"), column(header, "Bytes (hex)"));
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    // Frames no longer kept are left out.
    for (int i = 0; i < 5; ++i)
        Request(3000000 + i, 3, 1, 12, {});
    const std::string rest = traffic.ExportText({0, 1, 2});
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1);
}

} // namespace
