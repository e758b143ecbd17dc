#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "FrameObserver.h"
#include "Register.h"

// One point of a numeric series; a NaN value starts a gap (no valid read, no link).
struct TrendPoint {
    int64_t timeMs; // wall clock, milliseconds since the epoch
    float value;
};

// A state row changed from one code to another; kTrendUnknown stands for "not known" (before
// the first read, during a gap).
struct TrendEvent {
    int64_t timeMs;
    int32_t row;
    int32_t oldValue;
    int32_t newValue;
};
constexpr int32_t kTrendUnknown = -1;

// The catalog rows a trend follows: numbers the controller reports with a unit, and its states.
struct TrendRow {
    const CatalogEntry* entry;
    bool numeric; // false: a state row, kept as change events
};
const std::vector<TrendRow>& TrendRows();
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
    TTrend();
    explicit TTrend(Limits limits);

    // The values of the trend rows in firstRow..lastRow that the read left valid, stamped with `timeMs`.
    void Sample(const TRegister& registers, int64_t timeMs, int firstRow = 0, int lastRow = kRegisterCount - 1);
    // One numeric value or state code; NaN or kTrendUnknown (or Gap) mark a gap.
    void AddValue(int row, int64_t timeMs, float value);
    void AddState(int row, int64_t timeMs, int32_t code);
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
    int32_t StateAt(int row, int64_t timeMs) const;
    const std::vector<TrendEvent>& Events() const { return events; }
    size_t EventsDropped() const { return eventsDropped; }
    // Rows with at least one sample or event.
    std::vector<int> RowsSeen() const;
    bool HasSamples() const { return firstMs <= lastMs; }
    int64_t FirstMs() const { return firstMs; }
    int64_t LastMs() const { return lastMs; }
    // Bytes held by the samples, buckets and events.
    size_t MemoryBytes() const;
    // Text of a state code for this trend's variant in German, as files keep it; "unbekannt" for
    // kTrendUnknown. ShownStateText is the same in the chosen language.
    std::string StateText(int row, int32_t code) const;
    std::string ShownStateText(int row, int32_t code) const;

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
        int32_t state = kTrendUnknown;
    };
    void Fold(Series& series, size_t level, const Bucket& bucket);
    void Stretch(int64_t timeMs);
    static size_t RecentSize(const Series& series) { return series.recent.size() - series.recentHead; }

    Limits limits;
    std::vector<Series> series; // by row
    std::vector<TrendEvent> events;
    size_t eventsDropped = 0;
    bool basic = false;
    int64_t firstMs = 0;
    int64_t lastMs = -1;
};

// What one run of the read chain reported: a raw value per row (-1: not read), or a gap.
struct TrendCycle {
    int64_t timeMs = 0;
    bool gap = false;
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

private:
    TTrend& trend;
    const TRegister& registers;
    IFrameObserver* next;
    WallClock wallClock;
    TTrendCycles cycles;
};

int64_t WallClockMillis();
