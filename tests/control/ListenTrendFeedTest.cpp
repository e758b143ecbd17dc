/*
 * Plays a Modbus bus with another master on it: raw request and answer frames go through a
 * TListener, whose HeardFrames a TListenTrendFeed turns into trend values, write events and
 * TrendCycle lines. The frame builders derive addresses and lengths from RegisterTable(), so the
 * tests speak in table rows. Bus ties the parts together and moves their clocks; a test hears a
 * request, then its answer, and afterwards inspects the trend kept for that slave. The order
 * matters because a read answer carries no address and a write counts once it is confirmed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frames.h"
#include "ListenTrendFeed.h"
#include "Listener.h"
#include "Register.h"
#include "RegisterBytes.h"

namespace {

constexpr uint8_t kSlave = 3;
constexpr uint8_t kRead = 3;
constexpr uint8_t kWriteOne = 6;
constexpr uint8_t kWriteMany = 16;
// Row constants are indexes into RegisterTable(), not Modbus addresses; Start() and Quantity()
// translate them for the wire.
constexpr int kFirstStatusRow = 5;
constexpr int kLastStatusRow = 43;
constexpr int kChargeCurrent = 15;
constexpr int kModbusCurrent = 35;
constexpr int kLed1 = 27;
constexpr int kModbusAddress = 43;

// Rows of every kind in a controller's status answer: what the test writes and expects back.
struct RowCase {
    const char* key;
    uint32_t value;
    // True where the trend is asked with ValueAt for a float, false where StateAt must give back
    // the raw integer.
    bool numeric;
};
const RowCase kRows[] = {
    {"charge_current", 16000, true}, // a number with a unit
    {"fault_state", 3, false}, // a choice
    {"external_button_pressed", 1, false}, // a flag
    {"led1_colour", 0xFF00FF00, false}, // a colour value
    {"modbus_current", 16000, true}, // a setting
    {"active_profile", 2, false}, // a setting's choice
    {"modbus_address", 3, true}, // an RS485 parameter
    {"switch_unit_state", 77, false}, // a code the catalog has no text for
};

// RowBytes calls this for the rows it encodes, so rows outside kRows need an answer too and get 0.
// The lookup dereferences CatalogKey, so each key in kRows has to exist in the catalog.
uint32_t ValueOf(int row)
{
    for (const RowCase& c : kRows) {
        if (CatalogKey(c.key)->row == row)
            return c.value;
    }
    return 0;
}

uint16_t Start(int row)
{
    return static_cast<uint16_t>(RegisterTable()[static_cast<size_t>(row)].address);
}

// Both rows are included. Table addresses and sizes count bytes while Modbus counts 16-bit
// registers, hence the division: for the two-byte row 35 it is (a + 2 - a) / 2 = 1.
uint16_t Quantity(int first, int last)
{
    const auto& table = RegisterTable();
    return static_cast<uint16_t>((table[static_cast<size_t>(last)].address + table[static_cast<size_t>(last)].size
                                     - table[static_cast<size_t>(first)].address)
        / 2);
}

// Six bytes without the CRC, high byte first. The same shape serves as read request (address,
// quantity), single write and its echo (address, value), and the confirmation of a multiple write
// (address, quantity).
ByteArray Head(uint8_t slave, uint8_t function, uint16_t a, uint16_t b)
{
    return {slave, function, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), static_cast<uint8_t>(b >> 8),
        static_cast<uint8_t>(b)};
}

ByteArray ReadAnswer(uint8_t slave, const ByteArray& data)
{
    ByteArray frame{slave, kRead, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(frame);
}

// The register count and the byte count both follow from data: two bytes give quantity 1 and byte
// count 2. An odd length would lose its last byte in the quantity.
ByteArray WriteMany(uint8_t slave, int row, const ByteArray& data)
{
    ByteArray frame = Head(slave, kWriteMany, Start(row), static_cast<uint16_t>(data.size() / 2));
    frame.push_back(static_cast<uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(frame);
}

// A bus heard frame by frame, each followed by the silence that ends it.
struct Bus {
    // Declared before feed, which is built from it; members are initialised in declaration order.
    TTrendSources sources;
    int64_t nowMs = 1000;
    TListenTrendFeed feed{sources, [this] { return nowMs; }};
    std::vector<TrendCycle> lines;
    TListener listener{[this](const HeardFrame& frame) { feed.OnHeard(frame); }};
    int64_t us = 0;

    Bus()
    {
        feed.onCycle = [this](const TrendCycle& cycle) { lines.push_back(cycle); };
    }
    // Both clocks advance by the same 100 ms. Idle is reported 50 ms after the frame, which ends
    // it and still lies before the next frame's time stamp.
    void Hear(const ByteArray& frame)
    {
        us += 100000;
        nowMs += 100;
        listener.Feed(frame.data(), frame.size(), us);
        listener.Idle(us + 50000);
    }
    const TTrend& Slave(uint8_t slave) { return sources.Heard(slave); }
};

TEST(ListenTrendFeedTest, AnswersToAnotherMastersReadsFeedTheSlavesTrendRowByRowOfEveryKind)
{
    Bus bus;
    // The request has to be heard first: the answer holds just a byte count and data, so the rows
    // it belongs to are known from the request's start address.
    bus.Hear(WithCrc(Head(kSlave, kRead, Start(kFirstStatusRow), Quantity(kFirstStatusRow, kLastStatusRow))));
    bus.Hear(ReadAnswer(kSlave, RowBytes(kFirstStatusRow, kLastStatusRow, ValueOf)));
    // Another slave's answer goes to a trend of its own.
    bus.Hear(WithCrc(Head(9, kRead, Start(kChargeCurrent), Quantity(kChargeCurrent, kChargeCurrent))));
    bus.Hear(ReadAnswer(9, RowBytes(kChargeCurrent, kChargeCurrent, [](int) -> uint32_t { return 6000; })));

    EXPECT_EQ(bus.sources.HeardSlaves(), (std::vector<uint8_t>{kSlave, 9}));
    const TTrend& trend = bus.Slave(kSlave);
    for (const RowCase& c : kRows) {
        const int row = CatalogKey(c.key)->row;
        if (c.numeric) {
            float value = 0;
            EXPECT_TRUE(trend.ValueAt(row, bus.nowMs, value)) << c.key;
            EXPECT_EQ(value, static_cast<float>(c.value)) << c.key;
        } else {
            EXPECT_EQ(trend.StateAt(row, bus.nowMs), int64_t{c.value}) << c.key;
        }
    }
    EXPECT_EQ(trend.StateText(CatalogKey("switch_unit_state")->row, 77), "77 (unbekannter Wert)");
    EXPECT_EQ(trend.StateText(kLed1, 0xFF00FF00), "FF00FF00");
    float other = 0;
    ASSERT_TRUE(bus.Slave(9).ValueAt(kChargeCurrent, bus.nowMs, other));
    EXPECT_EQ(other, 6000);
    EXPECT_TRUE(trend.Writes().empty());
    ASSERT_EQ(bus.lines.size(), 2u);
    EXPECT_EQ(bus.lines[0].kind, TrendCycle::Kind::Heard);
    EXPECT_EQ(bus.lines[0].slave, kSlave);
    EXPECT_EQ(bus.lines[0].values[kModbusCurrent], 16000);
    EXPECT_EQ(bus.lines[0].values[4], -1); // the serial number is no trend row
}

TEST(ListenTrendFeedTest, ConfirmedWritesOfAnotherMasterAreEventsAndValues)
{
    Bus bus;
    // Gives the current row a known value of 16000, so that the first write has a "before" to
    // show. Rows not read here appear as "unbekannt" in their first event.
    bus.Hear(WithCrc(Head(kSlave, kRead, Start(kModbusCurrent), Quantity(kModbusCurrent, kModbusCurrent))));
    bus.Hear(ReadAnswer(kSlave, RowBytes(kModbusCurrent, kModbusCurrent, ValueOf)));
    struct Step {
        ByteArray request;
        ByteArray answer; // empty: none
        const char* event; // nullptr: no event
    };
    // Big-endian register contents: 0x1F40 is 8000 and 0x3E80 is 16000.
    const ByteArray to8000{0x1F, 0x40};
    const ByteArray to16000{0x3E, 0x80};
    // The steps share one bus and build on each other. The second write is silent because the
    // first already left 8000, and the unanswered write of 16000 must leave 8000 in place, or the
    // echoed one after it would show no change. 0x90 is function 16 with the error bit set.
    const Step steps[] = {
        {WriteMany(kSlave, kModbusCurrent, to8000), WithCrc(Head(kSlave, kWriteMany, Start(kModbusCurrent), 1)),
            "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von einem anderen Master"},
        // The same value again changes nothing.
        {WriteMany(kSlave, kModbusCurrent, to8000), WithCrc(Head(kSlave, kWriteMany, Start(kModbusCurrent), 1)),
            nullptr},
        // Refused by the controller, or never answered: not taken.
        {WriteMany(kSlave, kModbusCurrent, to16000), WithCrc({kSlave, 0x90, 0x02}), nullptr},
        {WithCrc(Head(kSlave, kWriteOne, Start(kModbusCurrent), 16000)), {}, nullptr},
        // A single-register write, answered by its echo.
        {WithCrc(Head(kSlave, kWriteOne, Start(kModbusCurrent), 16000)),
            WithCrc(Head(kSlave, kWriteOne, Start(kModbusCurrent), 16000)),
            "Modbus Ladestrom [mA]: 8000 → 16000, geschrieben von einem anderen Master"},
        // A value no setting may take, and a colour: both kept.
        {WithCrc(Head(kSlave, kWriteOne, Start(kModbusCurrent), 65000)),
            WithCrc(Head(kSlave, kWriteOne, Start(kModbusCurrent), 65000)),
            "Modbus Ladestrom [mA]: 16000 → 65000, geschrieben von einem anderen Master"},
        {WithCrc(Head(kSlave, kWriteOne, Start(kModbusAddress), 300)),
            WithCrc(Head(kSlave, kWriteOne, Start(kModbusAddress), 300)),
            "Modbus Adresse: unbekannt → 300 (unbekannter Wert), geschrieben von einem anderen Master"},
        {WriteMany(kSlave, kLed1, {0x00, 0x00, 0x00, 0xFF}), WithCrc(Head(kSlave, kWriteMany, Start(kLed1), 2)),
            "RGBW-LED 1: unbekannt → 000000FF, geschrieben von einem anderen Master"},
        // A broadcast is confirmed by nobody.
        {WriteMany(0, kModbusCurrent, to8000), {}, nullptr},
    };
    std::vector<std::string> seen;
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        bus.Hear(step.request);
        if (!step.answer.empty())
            bus.Hear(step.answer);
        if (step.event != nullptr)
            expected.push_back(step.event);
    }
    const TTrend& trend = bus.Slave(kSlave);
    for (const TrendWrite& write : trend.Writes())
        seen.push_back(trend.ShownWriteText(write));
    EXPECT_EQ(seen, expected);
    float value = 0;
    ASSERT_TRUE(trend.ValueAt(kModbusCurrent, bus.nowMs, value));
    // Still the last confirmed write; the broadcast of 8000 that followed has not replaced it.
    EXPECT_EQ(value, 65000);
    // FindHeard looks a trend up without a reference to promise, so nullptr shows that the
    // broadcast address 0 got no trend of its own.
    EXPECT_EQ(bus.sources.FindHeard(0), nullptr);
    size_t writeLines = 0;
    for (const TrendCycle& line : bus.lines)
        writeLines += line.kind == TrendCycle::Kind::WrittenByOther ? 1 : 0;
    EXPECT_EQ(writeLines, expected.size());
}

} // namespace
