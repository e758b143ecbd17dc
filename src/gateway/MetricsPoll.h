#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FrameObserver.h"

// The gateway's own watch of an unattended site: the status chain of each listed controller is
// read when no answer brought it within the interval, whoever asked. It only reads; a unit that
// does not answer is asked again one interval later.
class TMetricsPoll : public IFrameObserver {
public:
    struct Read {
        uint8_t unit;
        uint8_t function;
        uint16_t start;
        uint16_t quantity;
    };
    static constexpr int64_t kDefaultIntervalUs = 10'000'000;

    TMetricsPoll(std::vector<uint8_t> units, int64_t intervalUs);

    void OnFrame(const FrameRecord& frame) override;
    // The reads due at nowUs, at most `room` of them (a unit's reads all or none), to be queued at
    // the lowest priority. A unit returned here is not due again before an interval has passed; one
    // left out for want of room stays due.
    std::vector<Read> Due(int64_t nowUs, size_t room = SIZE_MAX);
    const std::vector<uint8_t>& Units() const { return units; }

    // "1,2,5-8" into unit addresses 1..247, each once, in the order given; false with a German
    // line in `error` otherwise.
    static bool ParseUnits(std::string_view text, std::vector<uint8_t>& out, std::string& error);
    // Seconds, 1 to 86400, whole or with a fraction; false with a German line in `error`.
    static bool ParseInterval(std::string_view text, int64_t& intervalUs, std::string& error);
    // The interval as ParseInterval reads it: "10", "1.5".
    static std::string IntervalText(int64_t intervalUs);

private:
    struct Watch {
        int64_t lastUs = INT64_MIN / 2; // the last status answer, or the last time this poll asked
        bool identified = false;
    };
    std::vector<uint8_t> units;
    int64_t interval;
    std::map<uint8_t, Watch> watches;
};
