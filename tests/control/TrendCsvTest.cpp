#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TrendCsv.h"
#include "UnicodeFolder.h"

namespace {

constexpr int kFaultState = 5;
constexpr int kTemperature = 10;
constexpr int kChargeCurrent = 15;

TrendCycle Cycle(int64_t timeMs, int64_t current, int64_t temperature, int64_t fault)
{
    TrendCycle cycle;
    cycle.timeMs = timeMs;
    cycle.values[kChargeCurrent] = current;
    cycle.values[kTemperature] = temperature;
    cycle.values[kFaultState] = fault;
    return cycle;
}

TrendCycle GapCycle(int64_t timeMs)
{
    TrendCycle cycle;
    cycle.timeMs = timeMs;
    cycle.gap = true;
    return cycle;
}

std::string Recording(const std::vector<TrendCycle>& cycles, bool basic = false)
{
    const std::vector<const CatalogEntry*> columns = TrendColumns(basic);
    std::string text = TrendCsvHeader(columns, basic);
    for (const TrendCycle& cycle : cycles)
        text += TrendCsvLine(columns, cycle, basic);
    return text;
}

TEST(TrendCsvTest, TimesRoundTripInUtc)
{
    struct Case {
        const char* text;
        int64_t ms;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00.000Z", 0},
        {"2026-12-16T13:05:00.250Z", 1797426300250},
        {"2026-12-16T14:05:00.250+01:00", 1797426300250},
        {"2024-02-29T23:59:59.999Z", 1709251199999},
    };
    for (const Case& c : cases) {
        int64_t ms = -1;
        EXPECT_TRUE(ParseIsoTime(c.text, ms)) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
    EXPECT_EQ(IsoTimeUtc(1797426300250), "2026-12-16T13:05:00.250Z");
    for (const char* bad : {"", "2026-13-01T00:00:00Z", "2026-12-16 13:05:00Z", "2026-12-16T13:05:00", "gestern"}) {
        int64_t ms = 0;
        EXPECT_FALSE(ParseIsoTime(bad, ms)) << bad;
    }
}

TEST(TrendCsvTest, HeaderNamesKeyLabelAndUnit)
{
    const std::string text = Recording({});
    std::istringstream in(text);
    std::string keys, labels, units;
    std::getline(in, keys);
    std::getline(in, labels);
    std::getline(in, units);
    EXPECT_EQ(keys.rfind("kmm-verlauf-2,status,slave,", 0), 0u);
    EXPECT_NE(keys.find(",charge_current"), std::string::npos);
    EXPECT_NE(labels.find("\"Gültiger Ladestrom [mA]:\""), std::string::npos);
    EXPECT_NE(units.find(",mA"), std::string::npos);
    EXPECT_NE(units.find(",°C"), std::string::npos);
}

TEST(TrendCsvTest, RecordingReadsBackWithValuesGapsAndEvents)
{
    // One name per process: the same test may run in two build folders at once.
    const std::string path
        = (std::filesystem::temp_directory_path() / ("kmm-trend-roundtrip-" + std::to_string(::getpid()) + ".csv"))
              .string();
    TTrendRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.Open(path, TrendColumns(false), false, reason)) << reason;
    const std::vector<TrendCycle> cycles
        = {Cycle(1000, 16000, 31, 0), Cycle(2000, 15500, 33, 3), GapCycle(3000), Cycle(4000, 6000, 40, 0)};
    for (const TrendCycle& cycle : cycles)
        ASSERT_TRUE(recorder.Write(cycle));
    // Flushed as it goes: readable before the recording ends.
    {
        std::ifstream in(path);
        TTrend early;
        std::string message;
        ASSERT_TRUE(ReadTrendCsv(in, early, message)) << message;
        EXPECT_TRUE(message.empty()) << message;
        EXPECT_EQ(early.LastMs(), 4000);
    }
    recorder.Close();

    std::ifstream in(path);
    TTrend trend;
    std::string message;
    const bool read = ReadTrendCsv(in, trend, message);
    in.close(); // Windows removes no file that is still open
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    ASSERT_TRUE(read) << message;
    EXPECT_TRUE(message.empty()) << message;
    float value = 0;
    ASSERT_TRUE(trend.ValueAt(kChargeCurrent, 2500, value));
    EXPECT_EQ(value, 15500);
    EXPECT_FALSE(trend.ValueAt(kChargeCurrent, 3500, value));
    ASSERT_TRUE(trend.ValueAt(kTemperature, 4000, value));
    EXPECT_EQ(value, 40);
    EXPECT_EQ(trend.StateAt(kFaultState, 2000), 3);
    EXPECT_EQ(trend.StateAt(kFaultState, 3000), kTrendUnknown);
    EXPECT_EQ(trend.StateText(kFaultState, trend.StateAt(kFaultState, 4000)), "Kein Fehler");
}

// A name outside the ANSI code page: written under its Unicode name, and an earlier file emptied.
TEST(TrendCsvTest, RecordingGoesIntoAFolderWithAnyUnicodeName)
{
    const UnicodeFolder folder("trend");
    const std::filesystem::path path = folder.path / u8"Verlauf ä.csv";
    std::ofstream(path) << "left from before\n";
    TTrendRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.Open(path, TrendColumns(false), false, reason)) << reason;
    ASSERT_TRUE(recorder.Write(Cycle(1000, 16000, 31, 0)));
    ASSERT_TRUE(recorder.Write(Cycle(2000, 15500, 33, 3)));
    recorder.Close();
    ASSERT_EQ(folder.OnlyFile(), path);
    std::ifstream in(path);
    TTrend trend;
    std::string message;
    ASSERT_TRUE(ReadTrendCsv(in, trend, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    float value = 0;
    ASSERT_TRUE(trend.ValueAt(kChargeCurrent, 2000, value));
    EXPECT_EQ(value, 15500);
    EXPECT_EQ(trend.StateAt(kFaultState, 2000), 3);
}

TEST(TrendCsvTest, DamagedFilesAreReadUpToWhatIsSoundWithOneMessage)
{
    const std::string good = Recording({Cycle(1000, 16000, 31, 0), Cycle(2000, 15000, 32, 1)});
    std::string cut = Recording({Cycle(1000, 16000, 31, 0), Cycle(2000, 15000, 32, 1), Cycle(3000, 1, 1, 1)});
    cut.resize(cut.size() - 20);
    std::string edited = good;
    edited += "gestern,ok,1,2,3\n";
    std::string typo = TrendCsvLine(TrendColumns(false), Cycle(4000, 7000, 30, 0), false);
    typo.replace(typo.find("Kein Fehler"), std::string("Kein Fehler").size(), "zwölf");
    edited += typo;
    std::string newer = good;
    newer.replace(0, std::string("kmm-verlauf-2").size(), "kmm-verlauf-3");
    newer.replace(newer.find('\n'), 0, ",grid_frequency");
    std::string newerSameColumns = good;
    newerSameColumns.replace(0, std::string("kmm-verlauf-2").size(), "kmm-verlauf-3");
    // A heard line names its slave; one without, or with a slave no bus has, is not sound.
    std::string badSlave = good;
    badSlave += "2026-12-16T13:05:00.250Z,gehört,,16000\n2026-12-16T13:05:00.250Z,gehört,300,16000\n";
    // The first version had no slave column and knew reads and gaps only.
    const std::string first = "kmm-verlauf-1,status,charge_current,fault_state\nZeit,Status,x,y\nUTC,,mA,\n"
                              "1970-01-01T00:00:01.000Z,ok,16000,\"Kein Fehler\"\n"
                              "1970-01-01T00:00:02.000Z,lücke,,\n"
                              "1970-01-01T00:00:03.000Z,gehört,1,2\n";

    struct Case {
        const char* name;
        std::string text;
        bool read;
        const char* says;
        int64_t last;
    };
    const Case cases[] = {
        {"whole", good, true, "", 2000},
        {"cut off", cut, true, "abgeschnitten", 2000},
        {"edited", edited, true, "2 Zeilen ganz oder teilweise unlesbar, zuerst Zeile 6", 4000},
        {"newer", newer, true, "neueren Version; unbekannte Spalten übersprungen: grid_frequency", 2000},
        {"newer with known columns only", newerSameColumns, true,
            "Aufzeichnung gelesen bis auf: aus einer neueren Version (kmm-verlauf-3).", 2000},
        {"heard without a sound slave", badSlave, true, "2 Zeilen ganz oder teilweise unlesbar, zuerst Zeile 6", 2000},
        {"first version", first, true, "1 Zeile ganz oder teilweise unlesbar, zuerst Zeile 6", 2000},
        {"not a recording", "zeit;strom\n1;2\n", false, "Keine Verlaufsaufzeichnung", -1},
        {"header only", Recording({}), false, "keine lesbare Zeile", -1},
        {"empty", "", false, "Keine Verlaufsaufzeichnung", -1},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        TTrend trend;
        std::string message;
        EXPECT_EQ(ReadTrendCsv(in, trend, message), c.read) << c.name;
        if (*c.says == '\0') {
            EXPECT_TRUE(message.empty()) << c.name << ": " << message;
        } else {
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        }
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
        if (c.read) {
            EXPECT_EQ(trend.LastMs(), c.last) << c.name;
        }
    }
}

// A recording of a bus listened to: values heard from two slaves, another master's writes and
// this program's own, each read back into the trend of its source with the writes as events.
TEST(TrendCsvTest, ListenedRecordingReadsBackPerSlaveWithWrites)
{
    constexpr int kModbusCurrent = 35;
    constexpr int kLed1 = 27;
    auto line = [](int64_t timeMs, TrendCycle::Kind kind, uint8_t slave,
                    std::initializer_list<std::pair<int, int64_t>> values) {
        TrendCycle cycle;
        cycle.timeMs = timeMs;
        cycle.kind = kind;
        cycle.slave = slave;
        for (const auto& [row, value] : values)
            cycle.values[static_cast<size_t>(row)] = value;
        return cycle;
    };
    using Kind = TrendCycle::Kind;
    const std::vector<TrendCycle> cycles = {
        line(1000, Kind::Heard, 3, {{kModbusCurrent, 16000}, {kFaultState, 0}, {kLed1, 0xFFFFFFFF}}),
        line(1000, Kind::Heard, 7, {{kModbusCurrent, 6000}}),
        line(2000, Kind::WrittenByOther, 3, {{kModbusCurrent, 8000}}),
        line(2500, Kind::WrittenByOther, 3, {{kFaultState, 9}}), // no text: kept as its number
        line(3000, Kind::Read, 2, {{kChargeCurrent, 100}}), line(3500, Kind::Written, 2, {{kModbusCurrent, 10000}}),
        line(3600, Kind::Written, 2, {{45, 1}}), // "Fehler zurücksetzen"
    };
    const std::vector<const CatalogEntry*> columns = RecordingColumns(AllTrendColumns());
    std::string text = TrendCsvHeader(columns, false);
    for (const TrendCycle& cycle : cycles)
        text += TrendCsvLine(columns, cycle, false);
    EXPECT_NE(text.find(",fremd geschrieben,3,"), std::string::npos);

    std::istringstream in(text);
    TTrendSources sources;
    std::string message;
    ASSERT_TRUE(ReadTrendCsv(in, sources, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(sources.HeardSlaves(), (std::vector<uint8_t>{3, 7}));
    const TTrend& three = *sources.FindHeard(3);
    float value = 0;
    ASSERT_TRUE(three.ValueAt(kModbusCurrent, 1500, value));
    EXPECT_EQ(value, 16000);
    ASSERT_TRUE(three.ValueAt(kModbusCurrent, 2000, value));
    EXPECT_EQ(value, 8000);
    EXPECT_EQ(three.StateAt(kLed1, 1000), int64_t{0xFFFFFFFF}); // a white colour is no "unknown"
    EXPECT_EQ(three.StateText(kFaultState, three.StateAt(kFaultState, 3000)), "9 (unbekannter Wert)");
    ASSERT_EQ(three.Writes().size(), 2u);
    EXPECT_EQ(three.ShownWriteText(three.Writes()[0]),
        "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von einem anderen Master");
    ASSERT_TRUE(sources.FindHeard(7)->ValueAt(kModbusCurrent, 1000, value));
    EXPECT_EQ(value, 6000);
    ASSERT_EQ(sources.Own().Writes().size(), 2u);
    EXPECT_EQ(sources.Own().Writes()[0].by, TrendWriter::Own);
    EXPECT_EQ(sources.Own().Writes()[0].oldValue, kTrendUnknown);
    EXPECT_EQ(sources.Own().ShownWriteText(sources.Own().Writes()[1]),
        "Fehler zurücksetzen, geschrieben von diesem Programm");
    ASSERT_TRUE(sources.Own().ValueAt(kChargeCurrent, 3000, value));
    EXPECT_EQ(value, 100);
}

// A line added to a recording of another program version keeps every cell under its key: a
// column this version does not know stays empty, and the reader skips it.
TEST(TrendCsvTest, LineInAFilesOwnColumnsKeepsUnknownColumnsEmpty)
{
    constexpr int kModbusCurrent = 35;
    std::vector<const CatalogEntry*> columns;
    ASSERT_TRUE(RecordingColumnsOf("kmm-verlauf-2,status,slave,charge_current,future_key,modbus_current\r", columns));
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], CatalogKey("charge_current"));
    EXPECT_EQ(columns[1], nullptr);
    EXPECT_EQ(columns[2], CatalogKey("modbus_current"));
    TrendCycle write;
    write.timeMs = 2000;
    write.kind = TrendCycle::Kind::Written;
    write.slave = 2;
    write.values[kModbusCurrent] = 8000;
    const std::string line = TrendCsvLine(columns, write, false);
    EXPECT_EQ(line, "1970-01-01T00:00:02.000Z,geschrieben,2,,,8000\n");

    TrendCycle read = write;
    read.timeMs = 1000;
    read.kind = TrendCycle::Kind::Read;
    read.values[kModbusCurrent] = 16000;
    std::istringstream in(
        "kmm-verlauf-2,status,slave,charge_current,future_key,modbus_current\nZeit,Status,Slave,a,b,c\n"
        "UTC,,,mA,,mA\n"
        + TrendCsvLine(columns, read, false) + line);
    TTrendSources sources;
    std::string message;
    ASSERT_TRUE(ReadTrendCsv(in, sources, message)) << message;
    ASSERT_EQ(sources.Own().Writes().size(), 1u);
    EXPECT_EQ(sources.Own().ShownWriteText(sources.Own().Writes()[0]),
        "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von diesem Programm");

    for (const char* foreign : {"kmm-verlauf-1,status,modbus_current", "kmm-verlauf-3,status,slave,modbus_current",
             "Zeit,Status,Slave", "kmm-verlauf-2,status", ""})
        EXPECT_FALSE(RecordingColumnsOf(foreign, columns)) << foreign;
}

TEST(TrendCsvTest, FullDiskStopsTheRecordingWithAReason)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TTrendRecorder recorder;
    std::string reason;
    // The header may still sit in the C library's buffer; the flush fails at the latest.
    const bool opened = recorder.Open("/dev/full", TrendColumns(false), false, reason);
    if (opened) {
        EXPECT_FALSE(recorder.Write(Cycle(1000, 1, 1, 0)));
    }
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_NE((opened ? recorder.Error() : reason).find("space"), std::string::npos)
        << (opened ? recorder.Error() : reason);
    EXPECT_FALSE(recorder.Write(Cycle(2000, 1, 1, 0)));
}

} // namespace

TEST(TrendCsvTest, SpanExportHasALinePerSampleAndPerChangeOfTheGivenRows)
{
    TTrend trend;
    trend.AddValue(kChargeCurrent, 1000, 16000);
    trend.AddState(kFaultState, 1000, 0);
    trend.AddValue(kChargeCurrent, 2000, 2.5f);
    trend.AddState(kFaultState, 2000, 3);
    trend.Gap(3000);
    trend.AddValue(kChargeCurrent, 4000, 1234567);
    trend.AddValue(kChargeCurrent, 4500, -0.0f); // as a recording's "-0" reads back
    trend.AddValue(kChargeCurrent, 5000, 0.1f);
    trend.AddValue(kChargeCurrent, 9000, 7); // after the span
    const std::vector<const CatalogEntry*> rows = {CatalogRow(kFaultState), CatalogRow(kChargeCurrent)};
    EXPECT_EQ(TrendSpanCsv(trend, rows, 1500, 5000),
        "zeit,schluessel,bezeichnung,einheit,wert,von,nach\n"
        "1970-01-01T00:00:02.000Z,fault_state,\"Fehlerzustand\",,,\"Kein Fehler\","
        "\"Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)\"\n"
        "1970-01-01T00:00:03.000Z,fault_state,\"Fehlerzustand\",,,"
        "\"Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)\",\"unbekannt\"\n"
        "1970-01-01T00:00:02.000Z,charge_current,\"Gültiger Ladestrom [mA]\",mA,2.5,,\n"
        "1970-01-01T00:00:03.000Z,charge_current,\"Gültiger Ladestrom [mA]\",mA,lücke,,\n"
        "1970-01-01T00:00:04.000Z,charge_current,\"Gültiger Ladestrom [mA]\",mA,1.23457e+06,,\n"
        "1970-01-01T00:00:04.500Z,charge_current,\"Gültiger Ladestrom [mA]\",mA,0,,\n"
        "1970-01-01T00:00:05.000Z,charge_current,\"Gültiger Ladestrom [mA]\",mA,0.1,,\n");
}
