#include "TrendSources.h"

TTrend::Limits TTrendSources::HeardLimits()
{
    TTrend::Limits limits;
    limits.recentMs = int64_t{10} * 60 * 1000;
    limits.bucketMs = {int64_t{10} * 1000, int64_t{10} * 60 * 1000};
    limits.bucketCount = {8640, 1008}; // a day of ten-second buckets, then a week of ten-minute ones
    limits.eventCount = 100000;
    return limits;
}

TTrendSources::TTrendSources()
    : TTrendSources(HeardLimits())
{ }

TTrendSources::TTrendSources(TTrend::Limits limits)
    : heardLimits(std::move(limits))
{ }

TTrendSources::TTrendSources(TTrend::Limits ownLimits, TTrend::Limits limits)
    : heardLimits(std::move(limits))
    , own(std::move(ownLimits))
{ }

TTrend& TTrendSources::Heard(uint8_t slave)
{
    std::unique_ptr<TTrend>& trend = heard[slave];
    if (trend == nullptr)
        trend = std::make_unique<TTrend>(heardLimits);
    return *trend;
}

const TTrend* TTrendSources::FindHeard(uint8_t slave) const
{
    const auto found = heard.find(slave);
    return found == heard.end() ? nullptr : found->second.get();
}

std::vector<uint8_t> TTrendSources::HeardSlaves() const
{
    std::vector<uint8_t> slaves;
    slaves.reserve(heard.size());
    for (const auto& [slave, trend] : heard)
        slaves.push_back(slave);
    return slaves;
}

size_t TTrendSources::MemoryBytes() const
{
    size_t bytes = own.MemoryBytes();
    for (const auto& [slave, trend] : heard)
        bytes += trend->MemoryBytes();
    return bytes;
}
