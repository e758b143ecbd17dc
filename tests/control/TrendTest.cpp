#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "JobCode.h"
#include "RegisterBytes.h"
#include "Trend.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kChargeCurrent = 15;
constexpr int kTemperature = 10;
constexpr int kFaultState = 5;
constexpr int kPlugState = 6;

std::vector<float> Values(const std::vector<TrendPoint>& points)
{
    std::vector<float> values;
    for (const TrendPoint& p : points)
        values.push_back(p.value);
    return values;
}

TEST(TrendTest, TrendRowsAreEveryReadRowButTheIdentityGroupedAsTheTabs)
{
    struct Case {
        const char* key;
        bool followed;
        bool numeric;
        TrendGroup group;
    };
    constexpr TrendGroup S = TrendGroup::Status;
    const Case cases[] = {
        {"charge_current", true, true, S}, {"temperature", true, true, S}, {"temperature_current_limit", true, true, S},
        {"fault_state", true, false, S}, {"phase_switch_state", true, false, S},
        {"hardware_revision", true, true, S}, // a number without a unit
        {"potentiometer_state", true, false, S}, // a BASIC controller's
        {"modbus_current", true, true, TrendGroup::Settings}, {"profile1_current", true, true, TrendGroup::Settings},
        {"active_profile", true, false, TrendGroup::Settings}, // a choice
        {"led1_colour", true, false, TrendGroup::Settings}, // a colour: a state with its hex text
        {"modbus_current_phases", true, false, TrendGroup::Settings}, {"rs485_baud", true, false, TrendGroup::Rs485},
        {"modbus_address", true, true, TrendGroup::Rs485}, {"software_version", false, false, S}, // the identity
        {"serial_number", false, false, S}, {"reset_fault_command", false, false, S}, // a command
        {"bootloader_state", false, false, S}, // the bootloader's
    };
    for (const Case& c : cases) {
        const TrendRow* row = TrendRowOf(CatalogKey(c.key)->row);
        EXPECT_EQ(row != nullptr, c.followed) << c.key;
        if (row != nullptr) {
            EXPECT_EQ(row->numeric, c.numeric) << c.key;
            EXPECT_EQ(row->group, c.group) << c.key;
        }
    }
    EXPECT_EQ(TrendUnit(*CatalogKey("charge_current"), false), "mA");
    EXPECT_EQ(TrendUnit(*CatalogKey("temperature"), true), "°C");
    EXPECT_EQ(TrendUnit(*CatalogKey("temperature_current_limit"), false), "A");
}

TEST(TrendTest, GapsBreakTheSeriesInsteadOfReadingZero)
{
    TTrend trend;
    trend.Gap(500); // before any value: nothing to break
    trend.AddValue(kChargeCurrent, 1000, 16000);
    trend.AddValue(kChargeCurrent, 1100, 15000);
    trend.Gap(1200);
    trend.Gap(1250); // a gap that goes on is one break
    trend.AddValue(kChargeCurrent, 1300, 14000);

    const std::vector<TrendPoint> points = trend.Range(kChargeCurrent, 0, 2000, 100);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].value, 16000);
    EXPECT_EQ(points[1].value, 15000);
    EXPECT_TRUE(std::isnan(points[2].value));
    EXPECT_EQ(points[2].timeMs, 1200);
    EXPECT_EQ(points[3].value, 14000);

    struct Case {
        int64_t at;
        bool known;
        float value;
    };
    const Case cases[] = {{999, false, 0}, {1000, true, 16000}, {1150, true, 15000}, {1200, false, 0}, {1299, false, 0},
        {5000, true, 14000}};
    for (const Case& c : cases) {
        float value = -1;
        EXPECT_EQ(trend.ValueAt(kChargeCurrent, c.at, value), c.known) << c.at;
        if (c.known) {
            EXPECT_EQ(value, c.value) << c.at;
        }
    }
    EXPECT_EQ(trend.FirstMs(), 1000);
    EXPECT_EQ(trend.LastMs(), 1300);
}

TEST(TrendTest, OlderSamplesFoldIntoBucketsThatKeepThePeaks)
{
    TTrend::Limits limits;
    limits.recentMs = 1000;
    limits.bucketMs = {100, 1000};
    limits.bucketCount = {20, 100};
    TTrend trend(limits);
    // 10 samples a second for 60 s: a flat 10 with one spike up to 90 at 12.34 s and one down to 1 at 30 s,
    // and a gap at 45 s.
    for (int64_t t = 0; t < 60000; t += 10) {
        float value = 10;
        if (t == 12340)
            value = 90;
        if (t == 30000)
            value = 1;
        if (t == 45000)
            value = kNaN;
        trend.AddValue(kTemperature, t, value);
    }
    EXPECT_LT(trend.MemoryBytes(), 256u * 1024);

    struct Case {
        int64_t from;
        int64_t to;
        size_t columns;
        float max;
        float min;
        bool gap;
    };
    const Case cases[] = {
        {0, 60000, 10, 90, 1, true}, // the whole span, mostly from 1 s buckets
        {12000, 13000, 5, 90, 10, false}, // one bucket of the coarse level
        {29000, 31000, 500, 10, 1, false}, {44000, 46000, 4, 10, 10, true},
        {59500, 60000, 1000, 10, 10, false}, // the recent span at full resolution
    };
    for (const Case& c : cases) {
        const std::vector<float> values = Values(trend.Range(kTemperature, c.from, c.to, c.columns));
        float max = -1;
        float min = 1000;
        bool gap = false;
        for (float v : values) {
            if (std::isnan(v)) {
                gap = true;
                continue;
            }
            max = std::max(max, v);
            min = std::min(min, v);
        }
        EXPECT_EQ(max, c.max) << c.from;
        EXPECT_EQ(min, c.min) << c.from;
        EXPECT_EQ(gap, c.gap) << c.from;
        EXPECT_LE(values.size(), 3 * c.columns + 3) << c.from;
    }
    // A value that stays is one run: its two ends carry the line across the recent span.
    const std::vector<TrendPoint> flat = trend.Range(kTemperature, 59500, 60000, 1000);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_LE(flat.front().timeMs, 59500);
    EXPECT_EQ(flat.back().timeMs, 59990);

    // A changing value keeps every sample of the recent span, and the one before it.
    TTrend changing(limits);
    for (int64_t t = 0; t < 60000; t += 10)
        changing.AddValue(kTemperature, t, static_cast<float>(t % 20));
    EXPECT_EQ(changing.Range(kTemperature, 59500, 60000, 1000).size(), 51u);
}

TEST(TrendTest, ARunOfOneValueCostsTwoSamplesAndStillCarriesIntoAnySpan)
{
    TTrend::Limits limits;
    limits.recentMs = 1000;
    limits.bucketMs = {100, 1000};
    limits.bucketCount = {20, 100};
    TTrend trend(limits);
    for (int64_t t = 0; t <= 100000; t += 10)
        trend.AddValue(kChargeCurrent, t, 16000);
    EXPECT_LT(trend.MemoryBytes(), 20u * 1024);
    for (const int64_t at : {int64_t{50}, int64_t{5000}, int64_t{99999}}) {
        float value = 0;
        EXPECT_TRUE(trend.ValueAt(kChargeCurrent, at, value)) << at;
        EXPECT_EQ(value, 16000) << at;
    }
    // A span inside the run long after its start still draws the line across.
    const std::vector<TrendPoint> points = trend.Range(kChargeCurrent, 99000, 99500, 100);
    ASSERT_FALSE(points.empty());
    EXPECT_LE(points.front().timeMs, 99000);
    EXPECT_EQ(points.front().value, 16000);
}

TEST(TrendTest, MemoryStaysBoundedAndTheOldestTimeIsForgotten)
{
    TTrend::Limits limits;
    limits.recentMs = 1000;
    limits.bucketMs = {100};
    limits.bucketCount = {100};
    TTrend trend(limits);
    size_t after = 0;
    for (int64_t t = 0; t < 200000; t += 10) {
        trend.AddValue(kTemperature, t, static_cast<float>(t % 70));
        if (t == 100000)
            after = trend.MemoryBytes();
    }
    EXPECT_LE(trend.MemoryBytes(), after + 4096);
    EXPECT_GT(trend.FirstMs(), 180000);
    float value = 0;
    EXPECT_FALSE(trend.ValueAt(kTemperature, 1000, value));
}

TEST(TrendTest, StateRowsBecomeChangeEventsWithOldAndNewText)
{
    TTrend trend;
    trend.AddState(kFaultState, 100, 0);
    trend.AddState(kFaultState, 200, 0); // no change, no event
    trend.AddState(kFaultState, 300, 1);
    trend.AddState(kPlugState, 300, 2);
    trend.Gap(400);
    trend.AddState(kFaultState, 500, 0);

    struct Expected {
        int64_t at;
        int row;
        const char* from;
        const char* to;
    };
    const Expected expected[] = {
        {100, kFaultState, "unbekannt", "Kein Fehler"},
        {300, kFaultState, "Kein Fehler", "Fehler CP-Guard"},
        {300, kPlugState, "unbekannt", nullptr},
        {400, kFaultState, "Fehler CP-Guard", "unbekannt"},
        {400, kPlugState, nullptr, "unbekannt"},
        {500, kFaultState, "unbekannt", "Kein Fehler"},
    };
    const std::vector<TrendEvent>& events = trend.Events();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].timeMs, expected[i].at) << i;
        EXPECT_EQ(events[i].row, expected[i].row) << i;
        if (expected[i].from != nullptr) {
            EXPECT_EQ(trend.StateText(events[i].row, events[i].oldValue), expected[i].from) << i;
        }
        if (expected[i].to != nullptr) {
            EXPECT_EQ(trend.StateText(events[i].row, events[i].newValue), expected[i].to) << i;
        }
    }
    EXPECT_EQ(trend.StateAt(kFaultState, 350), 1);
    EXPECT_EQ(trend.StateAt(kFaultState, 450), kTrendUnknown);
    EXPECT_EQ(trend.StateAt(kFaultState, 50), kTrendUnknown);
}

TEST(TrendTest, EventsAreBoundedAndTheDroppedCounted)
{
    TTrend::Limits limits;
    limits.eventCount = 100;
    TTrend trend(limits);
    for (int i = 0; i < 1000; ++i)
        trend.AddState(kFaultState, i, i % 2);
    EXPECT_LE(trend.Events().size(), 100u + 100u / 8 + 1);
    EXPECT_EQ(trend.Events().size() + trend.EventsDropped(), 1000u);
    EXPECT_EQ(trend.Events().back().timeMs, 999);
}

// The feed takes the status and extended reads of the connected controller, answered or not.
TEST(TrendTest, FeedSamplesStatusAnswersAndMarksFailedOnesAsGaps)
{
    TRegister registers;
    registers.InvalidateAll();
    registers.SetSlaveAddress(2);
    // A standard controller of version 3: no extended block, so a status read is a whole cycle.
    ASSERT_TRUE(registers.StoreReadData(RowBytes(0, 3,
                                            [](int row) -> uint32_t {
                                                const uint32_t identity[] = {1, 0xA7C9, 1, 3};
                                                return identity[row];
                                            }),
        registers.AddressOf(0)));
    ASSERT_TRUE(registers.StoreReadData(RowBytes(5, 43,
                                            [](int row) -> uint32_t {
                                                return row == kChargeCurrent ? 16000u : row == kFaultState ? 1u : 0u;
                                            }),
        registers.AddressOf(5)));

    TTrend trend;
    int64_t now = 1000;
    TTrendFeed feed(trend, registers, nullptr, [&now] { return now; });
    std::vector<TrendCycle> cycles;
    feed.onCycle = [&cycles](const TrendCycle& cycle) { cycles.push_back(cycle); };

    auto answer = [&feed, &registers](int first, int last, FrameOutcome outcome, uint8_t slave = 2) {
        FrameRecord record;
        // Tagged as the manager tags the identity and the status read.
        record.tag = FrameTag{static_cast<int32_t>(first == 0 ? JobCode::ReadIdentity : JobCode::ReadStatus),
            static_cast<int16_t>(first), static_cast<int16_t>(last)};
        record.direction = FrameDirection::Answer;
        record.outcome = outcome;
        record.slave = slave;
        record.function = 3;
        record.start = registers.AddressOf(first);
        record.quantity = static_cast<uint16_t>((registers.EndAddressOf(last) - registers.AddressOf(first)) / 2);
        feed.OnFrame(record);
    };
    answer(0, 4, FrameOutcome::Ok); // the identity: not a sample
    EXPECT_FALSE(trend.HasSamples());
    answer(5, 43, FrameOutcome::Ok);
    now = 1100;
    answer(5, 43, FrameOutcome::TimedOut);
    now = 1200;
    answer(5, 43, FrameOutcome::Ok, 7); // another slave's: not ours
    answer(5, 43, FrameOutcome::CrcError);

    float value = 0;
    EXPECT_TRUE(trend.ValueAt(kChargeCurrent, 1000, value));
    EXPECT_EQ(value, 16000);
    EXPECT_FALSE(trend.ValueAt(kChargeCurrent, 1100, value));
    EXPECT_EQ(trend.StateAt(kFaultState, 1000), 1);
    EXPECT_EQ(trend.StateAt(kFaultState, 1100), kTrendUnknown);
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_FALSE(cycles[0].gap);
    EXPECT_EQ(cycles[0].values[kChargeCurrent], 16000);
    EXPECT_EQ(cycles[0].values[0], -1); // the identity is not part of a cycle
    EXPECT_TRUE(cycles[1].gap);
    EXPECT_EQ(cycles[2].timeMs, 1200);
}

// A confirmed write of the connected controller is an event where it changed a row (a command
// always is one), and a line for the recording; a refused one is none.
TEST(TrendTest, FeedTakesConfirmedOwnWritesAsEvents)
{
    constexpr int kModbusCurrent = 35;
    constexpr int kResetFaultCommand = 45;
    TRegister registers;
    registers.InvalidateAll();
    registers.SetSlaveAddress(2);
    ASSERT_TRUE(registers.StoreReadData(
        RowBytes(5, 43, [](int row) -> uint32_t { return row == kModbusCurrent ? 16000u : 0u; }),
        registers.AddressOf(5)));
    TTrend trend;
    int64_t now = 1000;
    TTrendFeed feed(trend, registers, nullptr, [&now] { return now; });
    std::vector<TrendCycle> written;
    feed.onWrite = [&written](const TrendCycle& cycle) { written.push_back(cycle); };
    auto answer = [&](int first, int last, uint8_t function, FrameOutcome outcome) {
        FrameRecord record;
        // Tagged as the manager tags a read of the status and a write of these rows.
        record.tag = FrameTag{static_cast<int32_t>(function == 3 ? JobCode::ReadStatus : JobCode::WriteSettings),
            static_cast<int16_t>(first), static_cast<int16_t>(last)};
        record.direction = FrameDirection::Answer;
        record.outcome = outcome;
        record.slave = 2;
        record.function = function;
        record.start = registers.AddressOf(first);
        record.quantity = static_cast<uint16_t>((registers.EndAddressOf(last) - registers.AddressOf(first)) / 2);
        feed.OnFrame(record);
    };
    answer(5, 43, 3, FrameOutcome::Ok);
    now = 2000;
    ASSERT_TRUE(registers.SetU16(kModbusCurrent, 8000));
    answer(18, 40, 16, FrameOutcome::Ok); // "Änderungen übernehmen": only the row that changed
    now = 3000;
    ASSERT_TRUE(registers.SetU16(kModbusCurrent, 6000));
    answer(18, 40, 16, FrameOutcome::Exception);
    now = 4000;
    ASSERT_TRUE(registers.SetU16(kResetFaultCommand, 1));
    answer(45, 45, 16, FrameOutcome::Ok);

    ASSERT_EQ(trend.Writes().size(), 2u);
    EXPECT_EQ(trend.ShownWriteText(trend.Writes()[0]),
        "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von diesem Programm");
    EXPECT_EQ(trend.ShownWriteText(trend.Writes()[1]), "Fehler zurücksetzen, geschrieben von diesem Programm");
    float value = 0;
    ASSERT_TRUE(trend.ValueAt(kModbusCurrent, 2500, value));
    EXPECT_EQ(value, 8000);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].kind, TrendCycle::Kind::Written);
    EXPECT_EQ(written[0].slave, 2);
    EXPECT_EQ(written[0].values[kModbusCurrent], 8000);
    EXPECT_EQ(written[0].values[kModbusCurrent + 1], -1);
}

TEST(TrendTest, CycleOfAControllerWithExtendedBlockEndsAfterIt)
{
    TRegister registers;
    registers.InvalidateAll();
    ASSERT_TRUE(registers.StoreReadData(RowBytes(0, 3,
                                            [](int row) -> uint32_t {
                                                const uint32_t identity[] = {1, 0xA7C9, 1, 4};
                                                return identity[row];
                                            }),
        registers.AddressOf(0)));
    ASSERT_TRUE(registers.StoreReadData(RowBytes(5, 43, [](int) -> uint32_t { return 1; }), registers.AddressOf(5)));
    ASSERT_TRUE(registers.StoreReadData(RowBytes(47, 61, [](int) -> uint32_t { return 2; }), registers.AddressOf(47)));
    TTrendCycles cycles;
    EXPECT_FALSE(cycles.Answer(registers, 10, 5, 43, true));
    EXPECT_TRUE(cycles.Answer(registers, 20, 47, 61, true));
    EXPECT_EQ(cycles.Cycle().values[kFaultState], 1);
    EXPECT_EQ(cycles.Cycle().values[49], 2);
    EXPECT_EQ(cycles.Cycle().timeMs, 10); // the status answer's time
    EXPECT_FALSE(cycles.Answer(registers, 30, 5, 43, true));
    EXPECT_EQ(cycles.Cycle().values[49], -1); // a new cycle starts empty
}

} // namespace
