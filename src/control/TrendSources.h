#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Trend.h"

// The trends one window shows: the own connection's, and one per slave heard while listening
// to a bus with a master of its own. A heard trend keeps full resolution for a shorter span, so
// that a day of eight busy slaves stays small.
class TTrendSources {
public:
    static TTrend::Limits HeardLimits();

    TTrendSources();
    explicit TTrendSources(TTrend::Limits heardLimits);
    TTrendSources(TTrend::Limits ownLimits, TTrend::Limits heardLimits);

    TTrend& Own() { return own; }
    const TTrend& Own() const { return own; }
    // The trend of a heard slave, made on first use.
    TTrend& Heard(uint8_t slave);
    const TTrend* FindHeard(uint8_t slave) const;
    // Slaves heard, in address order.
    std::vector<uint8_t> HeardSlaves() const;
    void ClearHeard() { heard.clear(); }
    size_t MemoryBytes() const;

private:
    TTrend::Limits heardLimits;
    TTrend own;
    std::map<uint8_t, std::unique_ptr<TTrend>> heard;
};
