#include "Trend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "JobCode.h"
#include "Manager.h"
#include "Text.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr const char* kUnknownState = KMM_TEXT("TTrend", "unbekannt");
constexpr int kFirstStatusRow = 5; // rows before it are the identity, read once per connection

bool IsTrendRow(const CatalogEntry& entry, bool& numeric)
{
    if (entry.row < kFirstStatusRow || IsSetting(entry) || (entry.modes & kCatalogFirmware) == 0)
        return false;
    if (entry.kind == ValueKind::Code) {
        numeric = false;
        return true;
    }
    numeric = true;
    return entry.kind == ValueKind::Number && !TrendUnit(entry, false).empty();
}

} // namespace

const std::vector<TrendRow>& TrendRows()
{
    static const std::vector<TrendRow> rows = [] {
        std::vector<TrendRow> list;
        for (const CatalogEntry& entry : Catalog()) {
            bool numeric = false;
            if (IsTrendRow(entry, numeric))
                list.push_back({&entry, numeric});
        }
        return list;
    }();
    return rows;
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
        if (row.entry->row < firstRow || row.entry->row > lastRow || !AppliesTo(*row.entry, basic, false) || !registers.IsValid(row.entry->row)
            || !RawValue(registers, *row.entry, value))
            continue;
        if (row.numeric)
            AddValue(row.entry->row, timeMs, static_cast<float>(value));
        else
            AddState(row.entry->row, timeMs, static_cast<int32_t>(value));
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
    one.recent.push_back({timeMs, value});
    Stretch(timeMs);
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

void TTrend::AddState(int row, int64_t timeMs, int32_t code)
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
    const TrendPoint* first = std::lower_bound(
        recentBegin, recentEnd, fromMs, [](const TrendPoint& p, int64_t t) { return p.timeMs < t; });
    // The sample before the span carries its line to the left edge.
    if (first != recentBegin && count == 0)
        --first;
    const TrendPoint* last = std::upper_bound(
        first, recentEnd, toMs, [](int64_t t, const TrendPoint& p) { return t < p.timeMs; });
    count += static_cast<size_t>(last - first);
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

int32_t TTrend::StateAt(int row, int64_t timeMs) const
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
    size_t bytes = events.capacity() * sizeof(TrendEvent) + series.capacity() * sizeof(Series);
    for (const Series& one : series) {
        bytes += one.recent.capacity() * sizeof(TrendPoint);
        for (const std::vector<Bucket>& buckets : one.levels)
            bytes += buckets.capacity() * sizeof(Bucket);
    }
    return bytes;
}

std::string TTrend::StateText(int row, int32_t code) const
{
    const CatalogEntry* entry = CatalogRow(row);
    if (entry == nullptr || code == kTrendUnknown)
        return kUnknownState;
    const std::string text = ValueText(*entry, static_cast<uint32_t>(code), basic);
    return text.empty() ? std::to_string(code) : text;
}

std::string TTrend::ShownStateText(int row, int32_t code) const
{
    const CatalogEntry* entry = CatalogRow(row);
    if (entry == nullptr || code == kTrendUnknown)
        return TrText("TTrend", kUnknownState);
    const std::string text = ShownValueText(*entry, static_cast<uint32_t>(code), basic);
    return text.empty() ? std::to_string(code) : text;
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
    if (frame.direction != FrameDirection::Answer || frame.function != kReadHoldingRegisters)
        return;
    uint16_t first = 0;
    uint16_t end = 0;
    if (!registers.IndexOfAddress(frame.start, first)
        || !registers.IndexOfEndAddress(static_cast<uint16_t>(frame.start + 2 * frame.quantity), end))
        return;
    const JobCode job = JobOfTransfer(false, first, end, 0);
    uint8_t slave = 0;
    if ((job != JobCode::ReadStatus && job != JobCode::ReadExtended) || !registers.GetSlaveAddress(slave)
        || slave != frame.slave)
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

bool TTrendCycles::Answer(const TRegister& registers, int64_t timeMs, int firstRow, int lastRow, bool ok)
{
    const bool status = firstRow <= kFirstStatusRow && lastRow >= kFirstStatusRow;
    // A cycle is stamped with its status answer, which holds the states and most of the numbers.
    if (status || !ok) {
        cycle = TrendCycle();
        cycle.timeMs = timeMs;
    }
    if (!ok) {
        cycle.gap = true;
        return true;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const CatalogEntry* entry = CatalogRow(row);
        uint32_t value = 0;
        if (entry != nullptr && registers.IsValid(row) && RawValue(registers, *entry, value))
            cycle.values[static_cast<size_t>(row)] = value;
    }
    // The chain reads the extended block after the status only where the controller has one.
    const bool extendedFollows = registers.IsBasic() || registers.VersionAtLeast(4);
    return !status || !extendedFollows;
}

int64_t WallClockMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}
