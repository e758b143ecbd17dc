#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "FrameObserver.h"
#include "JobCode.h"

// Where a text of the monitor goes: shown in the chosen language, or into a CSV file in German.
enum class TrafficTexts { Shown, File };

// One captured frame with what the traffic monitor shows of it.
struct TrafficEntry {
    uint64_t sequence = 0;
    int64_t timeUs = 0; // monotonic, as the engine stamped it
    int64_t responseUs = -1; // answers with bytes: from their request to their last byte
    FrameDirection direction = FrameDirection::Request;
    FrameOutcome outcome = FrameOutcome::Sent;
    uint8_t exceptionCode = 0;
    uint8_t link = 0; // index for TTraffic::LinkName
    uint8_t slave = 0;
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t quantity = 0;
    JobCode job = JobCode::NoJob; // the job whose transaction this is; NoJob unknown
    uint16_t block = 0; // firmware block n of `blocks`; blocks 0 when not known
    uint16_t blocks = 0;
    ByteArray bytes;
    std::string meaning; // of a frame heard on the bus; engine frames are named by their job
    bool overTcp = false; // bytes with the MBAP header
};

struct TrafficCounters {
    std::array<uint64_t, kFrameOutcomeCount> outcomes{}; // frames per outcome; Sent = requests
    uint64_t timedAnswers = 0; // answers with bytes, for the times below
    int64_t minResponseUs = 0;
    int64_t maxResponseUs = 0;
    int64_t sumResponseUs = 0;

    uint64_t Count(FrameOutcome outcome) const { return outcomes[static_cast<size_t>(outcome)]; }
    // Answers that are neither OK nor one of the kinds counted apart (CRC, exception, time-out).
    uint64_t OtherErrors() const;
    double MeanResponseUs() const;
};

// The traffic monitor's store: keeps the newest frames in a ring of fixed capacity (the
// oldest fall out and are counted), counts outcomes and response times, and names an engine
// frame by the job its transaction was tagged with. Sequence numbers count every frame
// since the last Clear; the entry of sequence s is kept while FirstSequence() <= s < EndSequence().
class TTraffic : public IFrameObserver {
public:
    static constexpr size_t kDefaultCapacity = 100000;
    using WallClock = std::function<int64_t()>; // microseconds since the epoch

    enum Column {
        Time,
        WallTime,
        Direction,
        Slave,
        Function,
        Start,
        Quantity,
        Meaning,
        Outcome,
        ResponseTime,
        Link,
        Bytes
    };
    static constexpr int kColumnCount = Bytes + 1;

    explicit TTraffic(size_t capacity = kDefaultCapacity, WallClock wallClock = {});

    void OnFrame(const FrameRecord& frame) override;
    void Clear();

    size_t Capacity() const { return capacity; }
    size_t Size() const { return static_cast<size_t>(end - first); }
    uint64_t FirstSequence() const { return first; }
    uint64_t EndSequence() const { return end; }
    uint64_t Dropped() const { return first; }
    // Counts the calls of Clear, so that a view can tell a new start from more frames.
    uint64_t Generation() const { return generation; }
    // The entry of `sequence`; nullptr once it has fallen out or before it came.
    const TrafficEntry* At(uint64_t sequence) const;
    const TrafficCounters& Counters() const { return counters; }
    const std::string& LinkName(uint8_t index) const;
    // The wall-clock time of an entry, microseconds since the epoch.
    int64_t WallTimeUs(const TrafficEntry& entry) const { return startWallUs + (entry.timeUs - startUs); }

    static bool IsError(FrameOutcome outcome);
    // The German title, a table text: shown through TrText("TTraffic", title).
    static const char* ColumnTitle(int column);
    static std::string OutcomeText(FrameOutcome outcome, uint8_t exceptionCode, TrafficTexts use = TrafficTexts::Shown);
    // A heard frame keeps the meaning it was given when heard; an engine frame is named by its job.
    static std::string MeaningText(const TrafficEntry& entry, TrafficTexts use = TrafficTexts::Shown);
    static std::string Hex(const ByteArray& bytes);
    // The text of one column of the monitor's table.
    std::string Text(const TrafficEntry& entry, int column, TrafficTexts use = TrafficTexts::Shown) const;

    // The given entries (those no longer kept are skipped) with a header line: as text in
    // aligned columns in the chosen language, or as CSV separated by ';' in German (a file
    // format). UTF-8, one line per frame.
    std::string ExportText(const std::vector<uint64_t>& sequences) const;
    std::string ExportCsv(const std::vector<uint64_t>& sequences) const;

private:
    uint8_t LinkIndex(std::string_view link);

    size_t capacity;
    WallClock wallClock;
    std::vector<TrafficEntry> ring; // entry of sequence s at s % capacity
    uint64_t first = 0;
    uint64_t end = 0;
    uint64_t generation = 0;
    TrafficCounters counters;
    std::vector<std::string> links;
    uint8_t lastLink = 0;
    bool started = false; // the first frame since Clear has come
    int64_t startUs = 0; // its time stamp ...
    int64_t startWallUs = 0; // ... and the wall-clock time then
    int64_t requestUs = 0;
};
