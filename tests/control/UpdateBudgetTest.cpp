#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Update.h"
#include "UpdateBudget.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kGiB = int64_t{1} << 30;

// Counts beyond 32 bits (bytes of a 6 GiB file, a 65535-block image's bytes times 100) keep their share.
TEST(UpdateBudgetTest, PercentStaysWithinZeroToHundredAtAnyCount)
{
    const struct {
        int64_t done;
        int64_t total;
        int64_t percent;
    } cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {-1, 64, 0},
        {32, 64, 50},
        {64, 64, 100},
        {128, 64, 100},
        {TUpdate::kMaxBlocks * 64 - 64, TUpdate::kMaxBlocks * 64, 99},
        {TUpdate::kMaxBlocks * 32, TUpdate::kMaxBlocks * 64, 50},
        {int64_t{21474837}, int64_t{21474837} * 2, 50}, // done * 100 is past INT32_MAX
        {3 * kGiB, 6 * kGiB, 50},
        {6 * kGiB - 1, 6 * kGiB, 99},
        {kMax / 2, kMax, 49},
        {kMax - 1, kMax, 99},
        {kMax, kMax, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        EXPECT_EQ(UpdateBudget::Percent(c.done, c.total), c.percent);
    }
}

TEST(UpdateBudgetTest, TimeLimitGrowsByBlocksAndRetriesWithoutWrapping)
{
    EXPECT_EQ(UpdateBudget::TimeLimitMs(1, 0), 60000 + 500);
    EXPECT_EQ(UpdateBudget::TimeLimitMs(TUpdate::kMaxBlocks, 1000), 60000 + 65535 * int64_t{500} + 1000 * 4000);
    // Some 9 hours for the blocks alone; a 6 GiB image's 100 million blocks would have wrapped an int.
    const int64_t blocks = 6 * kGiB / TUpdate::kBlockSize;
    EXPECT_EQ(UpdateBudget::TimeLimitMs(blocks, 0), 60000 + blocks * 500);
    EXPECT_GT(UpdateBudget::TimeLimitMs(blocks, 0), int64_t{std::numeric_limits<int32_t>::max()});
}

} // namespace
