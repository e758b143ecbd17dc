#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Clock.h"
#include "FrameObserver.h"
#include "Register.h"

// One point of a numeric series; a NaN value starts a gap (no valid read, no link).
struct TrendPoint {
    int64_t timeMs; // wall clock, milliseconds since the epoch
    float value;
};

// A state row changed from one code to another; kTrendUnknown stands for "not known" (before
// the first read, during a gap). Codes are 64 bits wide so that every 32-bit colour is one.
struct TrendEvent {
    int64_t timeMs;
    int32_t row;
    int64_t oldValue;
    int64_t newValue;
};
constexpr int64_t kTrendUnknown = -1;

// Who wrote a row: this program, or another master heard while listening.
enum class TrendWriter : uint8_t { Own, Foreign };

// A write of a row that changed its value (or a command), kept so that a change can be told from its cause.
struct TrendWrite {
    int64_t timeMs;
    int32_t row;
    int64_t oldValue; // kTrendUnknown where nothing was known before
    int64_t newValue;
    TrendWriter by;
};

// The groups of rows, as the window's tabs show them.
enum class TrendGroup : uint8_t { Status, Settings, Rs485 };

// The catalog rows a trend follows: every row a read chain reads apart from the identity.
// Numbers are plotted with their unit; codes and colours are states, kept as change events.
struct TrendRow {
    const CatalogEntry* entry;
    bool numeric; // false: a state row, kept as change events
    TrendGroup group;
};
const std::vector<TrendRow>& TrendRows();
// The trend row of a catalog row, nullptr where the row is none.
const TrendRow* TrendRowOf(int row);
// The commands whose write is an event ("Fehler zurücksetzen"), in catalog order.
const std::vector<const CatalogEntry*>& EventCommands();
// "mA" from "Gültiger Ladestrom [mA]:", empty where the label names none.
std::string TrendUnit(const CatalogEntry& entry, bool basic);

// What the controller reported over time, in bounded memory: every sample of the recent span,
// older ones folded into min/max buckets (a coarser level once the finer one is full), so that
// a plot of any span keeps its peaks. State rows are kept as change events.
class TTrend {
public:
    struct Limits {
        int64_t recentMs = int64_t{3600} * 1000; // full resolution for this long behind the newest sample
        std::vector<int64_t> bucketMs = {1000, int64_t{60} * 1000}; // widths of the coarser levels
        std::vector<size_t> bucketCount = {86400, 43200}; // buckets a level keeps before folding on
        size_t eventCount = 200000;
    };
    // For a trend that only has to tell a change from none: it stays small however long it runs.
    static Limits ChangesOnly();

    TTrend();
    explicit TTrend(Limits limits);

    // The values of the trend rows in firstRow..lastRow that the read left valid, stamped with `timeMs`.
    void Sample(const TRegister& registers, int64_t timeMs, int firstRow = 0, int lastRow = kRegisterCount - 1);
    // One numeric value or state code; NaN or kTrendUnknown (or Gap) mark a gap.
    void AddValue(int row, int64_t timeMs, float value);
    void AddState(int row, int64_t timeMs, int64_t code);
    // A write of `value` to a row: an event where it changes what was known (commands always
    // are one), and the row's new value. False when nothing changed.
    bool AddWrite(int row, int64_t timeMs, int64_t value, TrendWriter by);
    // No valid read or no link: every series breaks, every state becomes unknown.
    void Gap(int64_t timeMs);
    void Clear();

    void SetBasic(bool isBasic) { basic = isBasic; }
    bool Basic() const { return basic; }

    // Points of a numeric row in [fromMs, toMs]: every sample where there are few, otherwise the
    // minimum and maximum of each of about `columns` equal slices, in time order. A gap shows as
    // a NaN point.
    std::vector<TrendPoint> Range(int row, int64_t fromMs, int64_t toMs, size_t columns) const;
    // The value of a numeric row at `timeMs` (the last sample at or before it); false in a gap or
    // before the first sample.
    bool ValueAt(int row, int64_t timeMs, float& value) const;
    // The state of a row at `timeMs`; kTrendUnknown where none is known.
    int64_t StateAt(int row, int64_t timeMs) const;
    // The newest value known of a row, numeric or state; kTrendUnknown for none.
    int64_t LastKnown(int row) const;
    const std::vector<TrendEvent>& Events() const { return events; }
    const std::vector<TrendWrite>& Writes() const { return writes; }
    size_t EventsDropped() const { return eventsDropped; }
    // Rows with at least one sample or event.
    std::vector<int> RowsSeen() const;
    bool HasSamples() const { return firstMs <= lastMs; }
    int64_t FirstMs() const { return firstMs; }
    int64_t LastMs() const { return lastMs; }
    // Bytes held by the samples, buckets and events.
    size_t MemoryBytes() const;
    // Text of a state code for this trend's variant in German, as files keep it; "unbekannt" for
    // kTrendUnknown, the number and "unbekannter Wert" for a code without a text. ShownStateText
    // is the same in the chosen language.
    std::string StateText(int row, int64_t code) const;
    std::string ShownStateText(int row, int64_t code) const;
    // "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von einem anderen Master", in the chosen language.
    std::string ShownWriteText(const TrendWrite& write) const;

private:
    struct Bucket {
        int64_t startMs;
        int64_t lastMs; // time of the last sample folded in
        float min;
        float max;
        float last;
        bool gap; // a gap fell into the bucket
    };
    struct Series {
        std::vector<TrendPoint> recent; // a ring from recentHead, time order
        size_t recentHead = 0;
        std::vector<std::vector<Bucket>> levels;
        bool seen = false;
        int64_t state = kTrendUnknown;
    };
    void Fold(Series& series, size_t level, const Bucket& bucket);
    void Stretch(int64_t timeMs);
    static size_t RecentSize(const Series& series) { return series.recent.size() - series.recentHead; }

    Limits limits;
    std::vector<Series> series; // by row
    std::vector<TrendEvent> events;
    std::vector<TrendWrite> writes;
    size_t eventsDropped = 0;
    bool basic = false;
    int64_t firstMs = 0;
    int64_t lastMs = -1;
};

// What one line of a recording holds: a run of the read chain (a raw value per row, -1: not
// read, or a gap), values heard on the bus, or the values of a write.
struct TrendCycle {
    enum class Kind : uint8_t { Read, Gap, Heard, Written, WrittenByOther };
    int64_t timeMs = 0;
    bool gap = false; // Kind::Gap
    Kind kind = Kind::Read;
    uint8_t slave = 0; // 0: not known
    std::array<int64_t, kRegisterCount> values;
    TrendCycle() { values.fill(-1); }
};

// Collects the reads of one chain run (status, then the extended block where the controller has
// one) from the trend feed's answers into one cycle.
class TTrendCycles {
public:
    // `registers` after an answer of rows firstRow..lastRow; true when the cycle is complete.
    bool Answer(const TRegister& registers, int64_t timeMs, int firstRow, int lastRow, bool ok);
    const TrendCycle& Cycle() const { return cycle; }

private:
    TrendCycle cycle;
};

// Feeds a trend from the answers the transaction engine evaluates: a status or extended read of
// the connected controller samples the register table, a failed one is a gap. Other frames only
// pass on to `next`. The table is already stored when the engine reports the answer.
class TTrendFeed : public IFrameObserver {
public:
    using WallClock = std::function<int64_t()>; // milliseconds since the epoch
    TTrendFeed(TTrend& trend, const TRegister& registers, IFrameObserver* next = nullptr, WallClock wallClock = {});
    void OnFrame(const FrameRecord& frame) override;
    // Called once a run of the read chain is complete (or failed), after the trend took it.
    std::function<void(const TrendCycle& cycle)> onCycle;
    // Called after a write of the connected controller was confirmed and changed rows; the
    // cycle (Kind::Written) holds the rows that changed, the trend has the events.
    std::function<void(const TrendCycle& cycle)> onWrite;

private:
    void Written(int firstRow, int lastRow);

    TTrend& trend;
    const TRegister& registers;
    IFrameObserver* next;
    WallClock wallClock;
    TTrendCycles cycles;
};
