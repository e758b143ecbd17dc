#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Listener.h"
#include "TrendSources.h"

// Feeds the trends of the slaves heard on a bus: the values of a controller's answers to the
// other master's reads, and the other master's writes once the controller confirmed them (a
// write also an event where it changed the value). A broadcast write is confirmed by nobody and
// is left out.
class TListenTrendFeed {
public:
    using WallClock = std::function<int64_t()>; // milliseconds since the epoch

    explicit TListenTrendFeed(TTrendSources& sources, WallClock wallClock = {});
    void OnHeard(const HeardFrame& frame);
    // A line for a recording, after the trend took it: Kind::Heard or Kind::WrittenByOther.
    std::function<void(const TrendCycle& cycle)> onCycle;

private:
    struct Pending {
        uint8_t function = 0;
        std::vector<std::pair<int, uint32_t>> values; // row, value
    };
    void Take(uint8_t slave, const std::vector<DecodedRow>& rows, bool write);

    TTrendSources& sources;
    WallClock wallClock;
    std::map<uint8_t, Pending> pending; // a write request per slave, until its answer
};
