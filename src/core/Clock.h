#pragma once
#include <cstdint>
#include <string>

// The program's clocks and time stamps, read and written in one place (no Qt).

// Monotonic time in microseconds, for durations and frame times.
int64_t SteadyClockMicros();
// Wall-clock time since 1970-01-01 UTC, in microseconds and in milliseconds.
int64_t WallClockMicros();
int64_t WallClockMillis();

// The local time of day of a wall-clock time, "13:05:00.250".
std::string LocalTimeOfDay(int64_t wallUs);
// "2026-12-16T13:05:00.250Z"
std::string IsoTimeUtc(int64_t timeMs);
// Accepts "Z" or an offset "+01:00"; false for anything else.
bool ParseIsoTime(const std::string& text, int64_t& timeMs);
