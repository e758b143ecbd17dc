#include "UnitWaits.h"

#include <algorithm>

#include "ModbusPdu.h"

namespace {
constexpr int64_t kUsPerMs = 1000;
constexpr int64_t kLearnFactor = 4;
constexpr int64_t kLearnMarginUs = 20000;
} // namespace

TUnitWaits::TUnitWaits(uint32_t maxWaitMs)
    : maxUs(static_cast<int64_t>(maxWaitMs) * kUsPerMs)
{ }

int64_t TUnitWaits::WaitUs(uint8_t unit, uint8_t function) const
{
    if (!IsRead(function))
        return maxUs;
    const Unit& known = units[unit];
    if (known.count == 0)
        return std::min(maxUs, kUnheardWaitUs);
    const int64_t slowest = *std::max_element(known.recent.begin(), known.recent.begin() + known.count);
    return std::clamp(kLearnFactor * slowest + kLearnMarginUs, std::min(kLeastWaitUs, maxUs), maxUs);
}

void TUnitWaits::Answered(uint8_t unit, int64_t answerUs)
{
    Unit& known = units[unit];
    known.recent[static_cast<size_t>(known.next)] = std::max<int64_t>(answerUs, 0);
    known.next = (known.next + 1) % kRecent;
    known.count = std::min(known.count + 1, kRecent);
}
