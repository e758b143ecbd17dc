#include "MonitorFeed.h"

#include <algorithm>

TMonitorFeed::TMonitorFeed(std::size_t capacity)
    : ring(std::max<std::size_t>(capacity, 1))
{ }

TMonitorFeed::ClientId TMonitorFeed::Add()
{
    const ClientId id = nextId++;
    positions[id] = head;
    return id;
}

void TMonitorFeed::Remove(ClientId id)
{
    positions.erase(id);
}

void TMonitorFeed::Feed(const uint8_t* data, std::size_t n)
{
    // Only the last ring's worth can still be due to anyone.
    if (n > ring.size()) {
        head += n - ring.size();
        data += n - ring.size();
        n = ring.size();
    }
    while (n > 0) {
        const std::size_t at = static_cast<std::size_t>(head % ring.size());
        const std::size_t piece = std::min(n, ring.size() - at);
        std::copy_n(data, piece, ring.begin() + static_cast<std::ptrdiff_t>(at));
        head += piece;
        data += piece;
        n -= piece;
    }
}

std::span<const uint8_t> TMonitorFeed::Due(ClientId id, std::size_t most) const
{
    const auto it = positions.find(id);
    if (it == positions.end() || Overrun(id))
        return {};
    const uint64_t position = it->second;
    const std::size_t at = static_cast<std::size_t>(position % ring.size());
    const std::size_t piece = std::min({static_cast<std::size_t>(head - position), ring.size() - at, most});
    return {ring.data() + at, piece};
}

void TMonitorFeed::Sent(ClientId id, std::size_t n)
{
    const auto it = positions.find(id);
    if (it != positions.end())
        it->second = std::min(head, it->second + n);
}

uint64_t TMonitorFeed::Backlog(ClientId id) const
{
    const auto it = positions.find(id);
    return it == positions.end() ? 0 : head - it->second;
}

bool TMonitorFeed::Overrun(ClientId id) const
{
    return Backlog(id) > ring.size();
}
