#include "MetricsPoll.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ModbusPdu.h"
#include "Register.h"
#include "Text.h"

namespace {

// The status chain: identity once, then the status block, as the device logic reads them.
constexpr int kFirstIdentityRow = 0;
constexpr int kLastIdentityRow = kSerialNumberRow;
constexpr int kFirstStatusRow = 5;
constexpr int kLastStatusRow = 43;

uint16_t QuantityOf(int first, int last)
{
    return static_cast<uint16_t>((TRegister::EndAddressOf(last) - TRegister::AddressOf(first)) / 2);
}

// Whether a read of start/quantity covers rows first..last wholly.
bool Covers(uint16_t start, uint16_t quantity, int first, int last)
{
    const uint32_t end = static_cast<uint32_t>(start) + 2u * quantity;
    return start <= TRegister::AddressOf(first) && end >= TRegister::EndAddressOf(last);
}

} // namespace

TMetricsPoll::TMetricsPoll(std::vector<uint8_t> pollUnits, int64_t intervalUs)
    : units(std::move(pollUnits))
    , interval(intervalUs > 0 ? intervalUs : kDefaultIntervalUs)
{
    for (const uint8_t unit : units)
        watches[unit];
}

void TMetricsPoll::OnFrame(const FrameRecord& frame)
{
    if (frame.direction != FrameDirection::Answer || frame.outcome != FrameOutcome::Ok
        || frame.function != kReadHoldingRegisters)
        return;
    const auto found = watches.find(frame.slave);
    if (found == watches.end())
        return;
    if (Covers(frame.start, frame.quantity, kFirstStatusRow, kLastStatusRow))
        found->second.lastUs = std::max(found->second.lastUs, frame.timeUs);
    if (Covers(frame.start, frame.quantity, kFirstIdentityRow, kLastIdentityRow))
        found->second.identified = true;
}

std::vector<TMetricsPoll::Read> TMetricsPoll::Due(int64_t nowUs, size_t room)
{
    std::vector<Read> reads;
    for (const uint8_t unit : units) {
        Watch& watch = watches[unit];
        if (nowUs - watch.lastUs < interval)
            continue;
        if (reads.size() + (watch.identified ? 1 : 2) > room)
            break;
        watch.lastUs = nowUs;
        if (!watch.identified) {
            reads.push_back({unit, kReadHoldingRegisters, TRegister::AddressOf(kFirstIdentityRow),
                QuantityOf(kFirstIdentityRow, kLastIdentityRow)});
        }
        reads.push_back({unit, kReadHoldingRegisters, TRegister::AddressOf(kFirstStatusRow),
            QuantityOf(kFirstStatusRow, kLastStatusRow)});
    }
    return reads;
}

bool TMetricsPoll::ParseUnits(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> parsed;
    const auto number = [](std::string_view digits, int& value) {
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return !digits.empty() && result.ec == std::errc() && result.ptr == digits.data() + digits.size()
            && value >= kFirstSlaveAddress && value <= kLastSlaveAddress;
    };
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view item = text.substr(from, comma - from);
        const size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        const bool ok = dash == std::string_view::npos
            ? number(item, first) && (last = first, true)
            : number(item.substr(0, dash), first) && number(item.substr(dash + 1), last) && first <= last;
        if (!ok) {
            error = FillText(
                TrText("TMetricsPoll", "--poll: \"%1\" ist keine Adresse von 1 bis 247 und kein Bereich wie 5-8."),
                {std::string(item)});
            return false;
        }
        for (int unit = first; unit <= last; ++unit) {
            if (std::find(parsed.begin(), parsed.end(), unit) == parsed.end())
                parsed.push_back(static_cast<uint8_t>(unit));
        }
        from = comma + 1;
    }
    out = std::move(parsed);
    return true;
}

bool TMetricsPoll::ParseInterval(std::string_view text, int64_t& intervalUs, std::string& error)
{
    double seconds = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(seconds)
        || seconds < 1 || seconds > 86400) {
        error = FillText(TrText("TMetricsPoll", "--poll-interval: \"%1\" ist keine Zeit von 1 bis 86400 Sekunden."),
            {std::string(text)});
        return false;
    }
    intervalUs = static_cast<int64_t>(seconds * 1e6);
    return true;
}

std::string TMetricsPoll::IntervalText(int64_t intervalUs)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(intervalUs) / 1e6);
    return std::string(text, result.ptr);
}
