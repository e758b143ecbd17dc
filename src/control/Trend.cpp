#include "Trend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "JobCode.h"
#include "Manager.h"
#include "Text.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr const char* kUnknownState = KMM_TEXT("TTrend", "unbekannt");
constexpr const char* kUnknownValue = KMM_TEXT("TTrend", "%1 (unbekannter Wert)");
constexpr int kFirstStatusRow = 5; // rows before it are the identity, read once per connection

// The commands carry no value worth a trend; their write is an event all the same.
struct CommandName {
    const char* key;
    const char* text;
};
constexpr CommandName kCommandNames[] = {
    {"save_rs485_command", KMM_TEXT("TTrend", "RS485-Parameter speichern")},
    {"reset_fault_command", KMM_TEXT("TTrend", "Fehler zurücksetzen")},
    {"start_bootloader_command", KMM_TEXT("TTrend", "Bootloader starten")},
};

bool IsTrendRow(const CatalogEntry& entry, bool& numeric)
{
    if (entry.row < kFirstStatusRow || (entry.modes & kCatalogFirmware) == 0 || entry.variants == 0)
        return false;
    numeric = entry.kind == ValueKind::Number;
    return entry.kind == ValueKind::Number || entry.kind == ValueKind::Code || entry.kind == ValueKind::Colour;
}

TrendGroup GroupOf(const CatalogEntry& entry)
{
    switch (entry.write) {
    case WriteCarrier::Settings:
    case WriteCarrier::ExtendedSettings:
        return TrendGroup::Settings;
    case WriteCarrier::Rs485:
        return TrendGroup::Rs485;
    case WriteCarrier::None:
        break;
    }
    return TrendGroup::Status;
}

const char* CommandText(const CatalogEntry& entry)
{
    for (const CommandName& name : kCommandNames) {
        if (std::string_view(name.key) == entry.key)
            return name.text;
    }
    return nullptr;
}

} // namespace

const std::vector<TrendRow>& TrendRows()
{
    static const std::vector<TrendRow> rows = [] {
        std::vector<TrendRow> list;
        for (const CatalogEntry& entry : Catalog()) {
            bool numeric = false;
            if (IsTrendRow(entry, numeric))
                list.push_back({&entry, numeric, GroupOf(entry)});
        }
        return list;
    }();
    return rows;
}

const std::vector<const CatalogEntry*>& EventCommands()
{
    static const std::vector<const CatalogEntry*> commands = [] {
        std::vector<const CatalogEntry*> list;
        for (const CatalogEntry& entry : Catalog()) {
            if (CommandText(entry) != nullptr)
                list.push_back(&entry);
        }
        return list;
    }();
    return commands;
}

const TrendRow* TrendRowOf(int row)
{
    static const std::vector<const TrendRow*> byRow = [] {
        std::vector<const TrendRow*> list(kRegisterCount, nullptr);
        for (const TrendRow& one : TrendRows())
            list[static_cast<size_t>(one.entry->row)] = &one;
        return list;
    }();
    return row >= 0 && row < kRegisterCount ? byRow[static_cast<size_t>(row)] : nullptr;
}

std::string TrendUnit(const CatalogEntry& entry, bool basic)
{
    const std::string label = LabelOf(entry, basic);
    const size_t open = label.rfind('[');
    const size_t close = label.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return label.substr(open + 1, close - open - 1);
}

TTrend::Limits TTrend::ChangesOnly()
{
    Limits limits;
    limits.recentMs = 1000;
    limits.bucketMs = {1000};
    limits.bucketCount = {2};
    limits.eventCount = 16;
    return limits;
}

TTrend::TTrend()
    : TTrend(Limits{})
{ }

TTrend::TTrend(Limits trendLimits)
    : limits(std::move(trendLimits))
    , series(kRegisterCount)
{
    limits.bucketCount.resize(limits.bucketMs.size(), 1);
    for (Series& one : series)
        one.levels.resize(limits.bucketMs.size());
}

void TTrend::Clear()
{
    const Limits kept = limits;
    *this = TTrend(kept);
}

void TTrend::Stretch(int64_t timeMs)
{
    if (!HasSamples())
        firstMs = lastMs = timeMs;
    firstMs = std::min(firstMs, timeMs);
    lastMs = std::max(lastMs, timeMs);
}

void TTrend::Sample(const TRegister& registers, int64_t timeMs, int firstRow, int lastRow)
{
    for (const TrendRow& row : TrendRows()) {
        uint32_t value = 0;
        if (row.entry->row < firstRow || row.entry->row > lastRow || !AppliesTo(*row.entry, basic, false)
            || !registers.IsValid(row.entry->row) || !RawValue(registers, *row.entry, value))
            continue;
        if (row.numeric)
            AddValue(row.entry->row, timeMs, static_cast<float>(value));
        else
            AddState(row.entry->row, timeMs, static_cast<int64_t>(value));
    }
}

void TTrend::AddValue(int row, int64_t timeMs, float value)
{
    if (row < 0 || row >= kRegisterCount)
        return;
    Series& one = series[static_cast<size_t>(row)];
    if (std::isnan(value) && (!one.seen || (RecentSize(one) > 0 && std::isnan(one.recent.back().value))))
        return; // a gap only matters after a value
    // Samples arrive in time order; one from before the newest is a clock step back, kept at the newest.
    if (RecentSize(one) > 0)
        timeMs = std::max(timeMs, one.recent.back().timeMs);
    one.seen = true;
    Stretch(timeMs);
    // A value that stays moves the end of its run instead of adding a sample: most rows hardly
    // ever change, and a plot of a run is its two ends.
    const size_t size = RecentSize(one);
    if (size >= 2 && one.recent.back().value == value && one.recent[one.recent.size() - 2].value == value) {
        one.recent.back().timeMs = timeMs;
        return;
    }
    one.recent.push_back({timeMs, value});
    while (RecentSize(one) > 1 && one.recent[one.recentHead].timeMs < timeMs - limits.recentMs) {
        const TrendPoint& old = one.recent[one.recentHead++];
        const bool gap = std::isnan(old.value);
        Fold(one, 0, {old.timeMs, old.timeMs, old.value, old.value, old.value, gap});
    }
    if (one.recentHead > 4096 && one.recentHead * 2 > one.recent.size()) {
        one.recent.erase(one.recent.begin(), one.recent.begin() + static_cast<std::ptrdiff_t>(one.recentHead));
        one.recentHead = 0;
    }
}

// Merges `bucket` into level `level`; the oldest bucket of a full level moves on to the next,
// the last level forgets it.
void TTrend::Fold(Series& one, size_t level, const Bucket& bucket)
{
    if (level >= one.levels.size())
        return;
    std::vector<Bucket>& buckets = one.levels[level];
    const int64_t width = limits.bucketMs[level];
    const int64_t start = bucket.startMs - ((bucket.startMs % width) + width) % width;
    if (!buckets.empty() && buckets.back().startMs == start) {
        Bucket& into = buckets.back();
        if (!std::isnan(bucket.min))
            into.min = std::isnan(into.min) ? bucket.min : std::min(into.min, bucket.min);
        if (!std::isnan(bucket.max))
            into.max = std::isnan(into.max) ? bucket.max : std::max(into.max, bucket.max);
        into.last = bucket.last;
        into.lastMs = bucket.lastMs;
        into.gap = into.gap || bucket.gap;
        return;
    }
    buckets.push_back({start, bucket.lastMs, bucket.min, bucket.max, bucket.last, bucket.gap});
    const size_t capacity = limits.bucketCount[level];
    if (buckets.size() > capacity + capacity / 8 + 1) {
        const size_t surplus = buckets.size() - capacity;
        for (size_t i = 0; i < surplus; ++i)
            Fold(one, level + 1, buckets[i]);
        buckets.erase(buckets.begin(), buckets.begin() + static_cast<std::ptrdiff_t>(surplus));
        if (level + 1 >= one.levels.size() && !buckets.empty())
            firstMs = std::max(firstMs, buckets.front().startMs);
    }
}

void TTrend::AddState(int row, int64_t timeMs, int64_t code)
{
    if (row < 0 || row >= kRegisterCount)
        return;
    Series& one = series[static_cast<size_t>(row)];
    if (code == one.state)
        return;
    if (code != kTrendUnknown)
        one.seen = true;
    Stretch(timeMs);
    events.push_back({timeMs, row, one.state, code});
    one.state = code;
    if (events.size() > limits.eventCount + limits.eventCount / 8 + 1) {
        const size_t surplus = events.size() - limits.eventCount;
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(surplus));
        eventsDropped += surplus;
    }
}

bool TTrend::AddWrite(int row, int64_t timeMs, int64_t value, TrendWriter by)
{
    const CatalogEntry* entry = CatalogRow(row);
    if (entry == nullptr || value < 0)
        return false;
    const TrendRow* trendRow = TrendRowOf(row);
    const int64_t old = LastKnown(row);
    if (trendRow != nullptr && old == value)
        return false;
    if (trendRow == nullptr && CommandText(*entry) == nullptr)
        return false;
    Stretch(timeMs);
    writes.push_back({timeMs, row, old, value, by});
    if (writes.size() > limits.eventCount + limits.eventCount / 8 + 1)
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(writes.size() - limits.eventCount));
    if (trendRow != nullptr && trendRow->numeric)
        AddValue(row, timeMs, static_cast<float>(value));
    else if (trendRow != nullptr)
        AddState(row, timeMs, value);
    return true;
}

int64_t TTrend::LastKnown(int row) const
{
    const TrendRow* trendRow = TrendRowOf(row);
    if (trendRow == nullptr)
        return kTrendUnknown;
    const Series& one = series[static_cast<size_t>(row)];
    if (!trendRow->numeric)
        return one.state;
    float value = 0;
    if (RecentSize(one) > 0) {
        value = one.recent.back().value;
    } else {
        bool found = false;
        for (const std::vector<Bucket>& buckets : one.levels) {
            if (!found && !buckets.empty()) {
                value = buckets.back().gap ? kNaN : buckets.back().last;
                found = true;
            }
        }
        if (!found)
            return kTrendUnknown;
    }
    return std::isnan(value) ? kTrendUnknown : static_cast<int64_t>(value);
}

void TTrend::Gap(int64_t timeMs)
{
    for (const TrendRow& row : TrendRows()) {
        if (row.numeric)
            AddValue(row.entry->row, timeMs, kNaN);
        else
            AddState(row.entry->row, timeMs, kTrendUnknown);
    }
}

std::vector<TrendPoint> TTrend::Range(int row, int64_t fromMs, int64_t toMs, size_t columns) const
{
    std::vector<TrendPoint> out;
    if (row < 0 || row >= kRegisterCount || toMs < fromMs)
        return out;
    const Series& one = series[static_cast<size_t>(row)];
    // What of each level falls into the span; coarse levels first, they hold the oldest time.
    struct Slice {
        const Bucket* begin;
        const Bucket* end;
    };
    std::vector<Slice> slices;
    size_t count = 0;
    for (size_t level = one.levels.size(); level-- > 0;) {
        const std::vector<Bucket>& buckets = one.levels[level];
        const Bucket* begin = std::lower_bound(buckets.data(), buckets.data() + buckets.size(), fromMs,
            [](const Bucket& b, int64_t t) { return b.lastMs < t; });
        const Bucket* end = std::upper_bound(
            begin, buckets.data() + buckets.size(), toMs, [](int64_t t, const Bucket& b) { return t < b.startMs; });
        slices.push_back({begin, end});
        count += static_cast<size_t>(end - begin) * 3;
    }
    const TrendPoint* recentBegin = one.recent.data() + one.recentHead;
    const TrendPoint* recentEnd = one.recent.data() + one.recent.size();
    const TrendPoint* first
        = std::lower_bound(recentBegin, recentEnd, fromMs, [](const TrendPoint& p, int64_t t) { return p.timeMs < t; });
    // The sample before the span carries its line to the left edge; with a long run of one value
    // that sample may already sit in a bucket.
    bool carry = false;
    TrendPoint carried{0, 0};
    if (first != recentBegin && count == 0) {
        --first;
    } else if (count == 0) {
        for (const std::vector<Bucket>& buckets : one.levels) {
            if (carry || buckets.empty() || buckets.front().lastMs >= fromMs)
                continue;
            const Bucket* before = std::lower_bound(buckets.data(), buckets.data() + buckets.size(), fromMs,
                [](const Bucket& b, int64_t t) { return b.lastMs < t; });
            --before;
            carried = {before->lastMs, before->gap ? kNaN : before->last};
            carry = true;
        }
    }
    const TrendPoint* last
        = std::upper_bound(first, recentEnd, toMs, [](int64_t t, const TrendPoint& p) { return t < p.timeMs; });
    // So does the sample after it to the right edge: the end of a run may lie beyond the span.
    if (last != recentEnd)
        ++last;
    count += static_cast<size_t>(last - first) + (carry ? 1 : 0);
    const bool everything = columns == 0 || count <= 2 * columns;

    // Per column the lowest and highest value and a gap, in the order they occurred.
    const double slice = static_cast<double>(toMs - fromMs + 1) / static_cast<double>(std::max<size_t>(columns, 1));
    int64_t column = std::numeric_limits<int64_t>::min();
    TrendPoint low{0, 0};
    TrendPoint high{0, 0};
    TrendPoint gap{0, 0};
    bool hasValue = false;
    bool hasGap = false;
    auto flush = [&] {
        TrendPoint picked[3];
        size_t n = 0;
        if (hasValue) {
            picked[n++] = low;
            if (high.timeMs != low.timeMs || high.value != low.value)
                picked[n++] = high;
        }
        if (hasGap)
            picked[n++] = gap;
        std::sort(picked, picked + n, [](const TrendPoint& a, const TrendPoint& b) { return a.timeMs < b.timeMs; });
        out.insert(out.end(), picked, picked + n);
        hasValue = false;
        hasGap = false;
    };
    auto take = [&](const TrendPoint& p) {
        if (everything) {
            out.push_back(p);
            return;
        }
        const auto at = static_cast<int64_t>(std::floor(static_cast<double>(p.timeMs - fromMs) / slice));
        if (at != column) {
            flush();
            column = at;
        }
        if (std::isnan(p.value)) {
            hasGap = true;
            gap = p;
            return;
        }
        if (!hasValue || p.value < low.value)
            low = p;
        if (!hasValue || p.value > high.value)
            high = p;
        hasValue = true;
    };
    out.reserve(everything ? count : 3 * columns + 3);
    for (const Slice& part : slices) {
        for (const Bucket* b = part.begin; b != part.end; ++b) {
            if (!std::isnan(b->min)) {
                take({b->startMs, b->min});
                if (b->max != b->min)
                    take({std::max(b->startMs, b->lastMs - 1), b->max});
                if (b->last != b->max && b->last != b->min)
                    take({b->lastMs, b->last});
            }
            if (b->gap)
                take({b->lastMs, kNaN});
        }
    }
    if (carry)
        take(carried);
    for (const TrendPoint* p = first; p != last; ++p)
        take(*p);
    if (!everything)
        flush();
    return out;
}

bool TTrend::ValueAt(int row, int64_t timeMs, float& value) const
{
    if (row < 0 || row >= kRegisterCount)
        return false;
    const Series& one = series[static_cast<size_t>(row)];
    const auto first = one.recent.begin() + static_cast<std::ptrdiff_t>(one.recentHead);
    auto after = std::upper_bound(
        first, one.recent.end(), timeMs, [](int64_t t, const TrendPoint& p) { return t < p.timeMs; });
    if (after != first) {
        const float found = std::prev(after)->value;
        if (std::isnan(found))
            return false;
        value = found;
        return true;
    }
    for (const std::vector<Bucket>& buckets : one.levels) {
        auto bucket = std::upper_bound(
            buckets.begin(), buckets.end(), timeMs, [](int64_t t, const Bucket& b) { return t < b.startMs; });
        if (bucket == buckets.begin())
            continue;
        const Bucket& b = *std::prev(bucket);
        if (b.gap || std::isnan(b.last))
            return false;
        value = b.last;
        return true;
    }
    return false;
}

int64_t TTrend::StateAt(int row, int64_t timeMs) const
{
    auto after = std::upper_bound(
        events.begin(), events.end(), timeMs, [](int64_t t, const TrendEvent& e) { return t < e.timeMs; });
    while (after != events.begin()) {
        --after;
        if (after->row == row)
            return after->newValue;
    }
    return kTrendUnknown;
}

std::vector<int> TTrend::RowsSeen() const
{
    std::vector<int> rows;
    for (const TrendRow& row : TrendRows()) {
        if (series[static_cast<size_t>(row.entry->row)].seen)
            rows.push_back(row.entry->row);
    }
    return rows;
}

size_t TTrend::MemoryBytes() const
{
    size_t bytes = events.capacity() * sizeof(TrendEvent) + writes.capacity() * sizeof(TrendWrite)
        + series.capacity() * sizeof(Series);
    for (const Series& one : series) {
        bytes += one.recent.capacity() * sizeof(TrendPoint);
        for (const std::vector<Bucket>& buckets : one.levels)
            bytes += buckets.capacity() * sizeof(Bucket);
    }
    return bytes;
}

std::string TTrend::StateText(int row, int64_t code) const
{
    const CatalogEntry* entry = CatalogRow(row);
    if (entry == nullptr || code == kTrendUnknown)
        return kUnknownState;
    const std::string text = code > 0xFFFFFFFF ? std::string() : ValueText(*entry, static_cast<uint32_t>(code), basic);
    return text.empty() ? FillText(kUnknownValue, {std::to_string(code)}) : text;
}

std::string TTrend::ShownStateText(int row, int64_t code) const
{
    const CatalogEntry* entry = CatalogRow(row);
    if (entry == nullptr || code == kTrendUnknown)
        return TrText("TTrend", kUnknownState);
    const std::string text
        = code > 0xFFFFFFFF ? std::string() : ShownValueText(*entry, static_cast<uint32_t>(code), basic);
    return text.empty() ? FillText(TrText("TTrend", kUnknownValue), {std::to_string(code)}) : text;
}

std::string TTrend::ShownWriteText(const TrendWrite& write) const
{
    const CatalogEntry* entry = CatalogRow(write.row);
    if (entry == nullptr)
        return std::string();
    const char* command = CommandText(*entry);
    const std::string by = write.by == TrendWriter::Own ? TrText("TTrend", "geschrieben von diesem Programm")
                                                        : TrText("TTrend", "geschrieben von einem anderen Master");
    if (command != nullptr)
        return TrText("TTrend", command) + ", " + by;
    const TrendRow* trendRow = TrendRowOf(write.row);
    const auto text = [&](int64_t value) {
        if (value == kTrendUnknown)
            return TrText("TTrend", kUnknownState);
        if (trendRow != nullptr && !trendRow->numeric)
            return ShownStateText(write.row, value);
        if (value > entry->maximum || value < entry->minimum)
            return FillText(TrText("TTrend", kUnknownValue), {std::to_string(value)});
        return std::to_string(value);
    };
    return FillText(TrText("TTrend", "%1 %2 → %3, %4"),
        {ShownLabel(*entry, basic), text(write.oldValue), text(write.newValue), by});
}

TTrendFeed::TTrendFeed(TTrend& trend, const TRegister& registers, IFrameObserver* next, WallClock wallClock)
    : trend(trend)
    , registers(registers)
    , next(next)
    , wallClock(wallClock ? std::move(wallClock) : WallClock(WallClockMillis))
{ }

void TTrendFeed::OnFrame(const FrameRecord& frame)
{
    if (next != nullptr)
        next->OnFrame(frame);
    const auto job = static_cast<JobCode>(frame.tag.job);
    const int first = frame.tag.firstRow;
    const int end = frame.tag.lastRow;
    uint8_t slave = 0;
    if (frame.direction != FrameDirection::Answer || first < 0 || !registers.GetSlaveAddress(slave)
        || slave != frame.slave)
        return;
    if (frame.function == kWriteMultipleRegisters) {
        if (frame.outcome == FrameOutcome::Ok)
            Written(first, end);
        return;
    }
    // The bootloader's status rows are read again when a retry checks the block number.
    if (job != JobCode::ReadStatus && job != JobCode::ReadExtended && job != JobCode::CheckBlockNumber)
        return;
    const int64_t now = wallClock();
    const bool ok = frame.outcome == FrameOutcome::Ok;
    if (ok) {
        trend.SetBasic(registers.IsBasic());
        trend.Sample(registers, now, first, end);
    } else {
        trend.Gap(now);
    }
    if (cycles.Answer(registers, now, first, end, ok) && onCycle)
        onCycle(cycles.Cycle());
}

// The table holds what the write carried; the engine reports the answer after it was confirmed.
void TTrendFeed::Written(int firstRow, int lastRow)
{
    TrendCycle cycle;
    cycle.timeMs = wallClock();
    cycle.kind = TrendCycle::Kind::Written;
    uint8_t slave = 0;
    registers.GetSlaveAddress(slave);
    cycle.slave = slave;
    bool changed = false;
    trend.SetBasic(registers.IsBasic());
    // A command row is set just before its write and never read: it counts as written, not as valid.
    const RegisterTableType& table = RegisterTable();
    for (int row = firstRow; row <= lastRow; ++row) {
        const RegisterEntry& written = table[static_cast<size_t>(row)];
        if (written.size != 2 && written.size != 4)
            continue;
        const uint32_t value = written.size == 2 ? written.u16Value : written.u32Value;
        if (trend.AddWrite(row, cycle.timeMs, value, TrendWriter::Own)) {
            cycle.values[static_cast<size_t>(row)] = value;
            changed = true;
        }
    }
    if (changed && onWrite)
        onWrite(cycle);
}

bool TTrendCycles::Answer(const TRegister& registers, int64_t timeMs, int firstRow, int lastRow, bool ok)
{
    const bool status = firstRow <= kFirstStatusRow && lastRow >= kFirstStatusRow;
    // A cycle is stamped with its status answer, which holds the states and most of the numbers.
    if (status || !ok) {
        cycle = TrendCycle();
        cycle.timeMs = timeMs;
        uint8_t slave = 0;
        if (registers.GetSlaveAddress(slave))
            cycle.slave = slave;
    }
    if (!ok) {
        cycle.gap = true;
        cycle.kind = TrendCycle::Kind::Gap;
        return true;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const CatalogEntry* entry = CatalogRow(row);
        uint32_t value = 0;
        if (entry != nullptr && registers.IsValid(row) && RawValue(registers, *entry, value))
            cycle.values[static_cast<size_t>(row)] = value;
    }
    // The chain reads the extended block after the status only where the controller has one.
    const bool extendedFollows = ChainReadsExtended(registers);
    return !status || !extendedFollows;
}
