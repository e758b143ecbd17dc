#include "ListenTrendFeed.h"

#include "ModbusPdu.h"

TListenTrendFeed::TListenTrendFeed(TTrendSources& trendSources, WallClock clock)
    : sources(trendSources)
    , wallClock(clock ? std::move(clock) : WallClock(WallClockMillis))
{ }

void TListenTrendFeed::OnHeard(const HeardFrame& frame)
{
    const RtuEvent& e = frame.event;
    const bool write = e.function == kWriteSingleRegister || e.function == kWriteMultipleRegisters;
    switch (e.type) {
    case RtuEventType::Request:
        if (write && e.slave != 0) {
            Pending& waiting = pending[e.slave];
            waiting.function = e.function;
            waiting.values.clear();
            for (const DecodedRow& row : frame.rows) {
                if (row.cover == DecodedRow::Cover::Whole && row.hasValue && row.entry != nullptr)
                    waiting.values.emplace_back(row.entry->row, row.value);
            }
        }
        return;
    case RtuEventType::Answer:
        if (!e.paired || e.exceptionCode != 0) {
            pending.erase(e.slave);
            return;
        }
        if (e.function == kReadHoldingRegisters) {
            Take(e.slave, frame.rows, false);
        } else if (write) {
            const auto found = pending.find(e.slave);
            if (found == pending.end() || found->second.function != e.function)
                return;
            std::vector<DecodedRow> rows;
            rows.reserve(found->second.values.size());
            for (const auto& [row, value] : found->second.values) {
                DecodedRow one;
                one.cover = DecodedRow::Cover::Whole;
                one.entry = CatalogRow(row);
                one.hasValue = true;
                one.value = value;
                rows.push_back(one);
            }
            pending.erase(found);
            Take(e.slave, rows, true);
        }
        return;
    case RtuEventType::NoAnswer:
        pending.erase(e.slave);
        return;
    default:
        return;
    }
}

void TListenTrendFeed::Take(uint8_t slave, const std::vector<DecodedRow>& rows, bool write)
{
    TrendCycle cycle;
    cycle.timeMs = wallClock();
    cycle.slave = slave;
    cycle.kind = write ? TrendCycle::Kind::WrittenByOther : TrendCycle::Kind::Heard;
    TTrend& trend = sources.Heard(slave);
    bool any = false;
    for (const DecodedRow& row : rows) {
        if (row.cover != DecodedRow::Cover::Whole || !row.hasValue || row.entry == nullptr)
            continue;
        const int index = row.entry->row;
        const TrendRow* trendRow = TrendRowOf(index);
        if (write) {
            if (!trend.AddWrite(index, cycle.timeMs, row.value, TrendWriter::Foreign))
                continue;
        } else if (trendRow == nullptr) {
            continue;
        } else if (trendRow->numeric) {
            trend.AddValue(index, cycle.timeMs, static_cast<float>(row.value));
        } else {
            trend.AddState(index, cycle.timeMs, row.value);
        }
        cycle.values[static_cast<size_t>(index)] = row.value;
        any = true;
    }
    if (any && onCycle)
        onCycle(cycle);
}
