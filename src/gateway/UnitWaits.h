#pragma once
#include <array>
#include <cstdint>

// How long the gateway waits for each unit's answer, learned from its answers: a few times the
// slowest of its recent answers, bounded by the configured maximum. A unit never heard gets a short
// wait, so absent units cost no more than a scan's silent address on the bus; writes and
// device identification always get the maximum, since a unit may take its time to store.
class TUnitWaits {
public:
    // A controller answers a read in a few ms; with the 0x0B's own completion a scan through the
    // gateway stays within the 200 ms a silent address costs on the bus, and a later answer raises it.
    static constexpr int64_t kUnheardWaitUs = 150000;
    static constexpr int64_t kLeastWaitUs = 100000;

    explicit TUnitWaits(uint32_t maxWaitMs);
    // The wait for the first byte of `unit`'s answer to a request of `function`, in microseconds.
    int64_t WaitUs(uint8_t unit, uint8_t function) const;
    // `unit` answered after `answerUs` (also a late answer, which raises its wait).
    void Answered(uint8_t unit, int64_t answerUs);
    int64_t MaxWaitUs() const { return maxUs; }

private:
    static constexpr int kRecent = 8;
    struct Unit {
        std::array<int64_t, kRecent> recent{};
        int count = 0;
        int next = 0;
    };

    int64_t maxUs;
    std::array<Unit, 256> units{};
};
