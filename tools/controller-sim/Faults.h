#pragma once
#include <cstdint>

#include "ByteArray.h"

// Fault injection: decides for every response the simulator is about to send whether it
// stays silent, becomes an exception, or goes out corrupted. Responses are counted over
// all emulated controllers, starting with 1.
class TFaults {
public:
    struct Settings {
        int64_t silentAfter = -1; // stop answering after this many responses; -1 never
        uint32_t badCrcEvery = 0; // every Nth response corrupted; 0 never
        uint32_t exceptionEvery = 0; // every Nth response an exception; 0 never
        uint32_t delayMs = 0; // every response this late
        uint32_t splitMs = 0; // every response in two parts this far apart; 0 in one piece
        uint8_t answerAs = 0; // every response carries this slave address instead; 0 never
        uint32_t floodMs = 0; // from the first request on, stream random bytes this long; 0 never
        uint32_t muteEvery = 0; // every Nth request executed, its response swallowed; 0 never
        uint32_t dropEvery = 0; // every Nth request executed, then the TCP connection closed; 0 never
        uint32_t exceptionAt = 0; // the Nth response only an exception; 0 never
        uint32_t refuseWriteAt = 0; // the Nth write only refused with exception 04; 0 never
        int32_t skewRow = -1; // a write to this row stores the written value plus one; -1 never
    };
    struct Plan {
        bool silent = false;
        bool exception = false; // answer "device busy" instead of executing the request
        bool corrupt = false;
        bool mute = false; // execute the request, send nothing
        bool drop = false; // execute the request, then close the connection (TCP) or send nothing (RTU)
    };

    explicit TFaults(const Settings& settings);

    // The fate of the next response; a silent one is not counted.
    Plan Next();
    // Whether the next write (counted from 1 among the answered writes) is refused.
    bool RefuseNextWrite();
    // Changes the skewed row, where the write of `data` from byte address `start` covers it, to
    // the written value plus one (wrapping within the row); whether it did.
    bool Skew(uint16_t start, ByteArray& data) const;

    uint32_t DelayMs() const { return settings.delayMs; }
    uint32_t SplitMs() const { return settings.splitMs; }
    uint8_t AnswerAs() const { return settings.answerAs; }
    uint32_t FloodMs() const { return settings.floodMs; }

private:
    Settings settings;
    uint64_t responses = 0;
    uint64_t writes = 0;
};
