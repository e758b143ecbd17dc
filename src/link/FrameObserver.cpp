/*
 * Supplies monotonic microseconds, meaningful as differences between readings, not as time of day.
 */
#include "FrameObserver.h"

#include <chrono>

int64_t SteadyClockMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
