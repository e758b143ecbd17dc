#pragma once
#include <cstdint>
#include <limits>

// The progress and time limit of a firmware update, in 64-bit arithmetic so that neither an
// image's size nor a retry budget can overflow them.
namespace UpdateBudget {

// What kmm allows an update (ms): for the bootloader's and the firmware's start, per block, and per
// retry a block's time-out and a new TCP connection.
constexpr int64_t kBaseMs = 60000;
constexpr int64_t kBlockMs = 500;
constexpr int64_t kRetryMs = 4000;

// `done` of `total` as 0..100, rounded down; 0 for a total of 0 or less, 100 from the total on.
constexpr int64_t Percent(int64_t done, int64_t total)
{
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // Beyond this the product would overflow: the share of a hundredth is the same to the percent.
    constexpr int64_t kExact = std::numeric_limits<int64_t>::max() / 100;
    if (total > kExact)
        return done / (total / 100 + 1);
    return done * 100 / total;
}

// The whole update's time limit: `blocks` 64-byte blocks with up to `retries` retries.
constexpr int64_t TimeLimitMs(int64_t blocks, int64_t retries)
{
    return kBaseMs + blocks * kBlockMs + retries * kRetryMs;
}

} // namespace UpdateBudget
