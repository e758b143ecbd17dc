#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Update.h"
#include "UpdateRetry.h"

using enum JobCode;
namespace fs = std::filesystem;

namespace {

// The retry machine alone, on an image of three blocks; the manager's tests drive it on a bus.
class UpdateRetryTest : public ::testing::Test {
protected:
    UpdateRetryTest()
    {
        path = fs::path(::testing::TempDir()) / ("kmm-update-retry-" + std::to_string(::getpid()) + ".bin");
        std::ofstream out(path, std::ios::binary);
        const std::string bytes(3 * TUpdate::kBlockSize, '\x5A');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        EXPECT_TRUE(image.Load(path));
        retry.SetListener([this](const UpdateRetry& r) { reports.push_back(r); });
        retry.SetRelink([this](bool answered) { relinks.push_back(answered); });
    }
    ~UpdateRetryTest() override
    {
        image.Release();
        fs::remove(path);
    }

    // Sends blocks until `blocks` are out, as the manager does, confirming that the bootloader counts.
    void SendCountedBlocks(int blocks)
    {
        ASSERT_TRUE(retry.ChecksAfterBegin());
        ASSERT_EQ(retry.BlockChecked(true, 0, image), SendBlock);
        for (int i = 0; i < blocks; ++i) {
            ASSERT_TRUE(image.NextBlock(registers));
            if (retry.ChecksAfterBlock(image)) {
                ASSERT_EQ(retry.BlockChecked(true, 1, image), SendBlock);
            }
        }
    }

    std::vector<std::string> lines;
    TLog log{[this](const std::string& line) { lines.push_back(line); }};
    TUpdateRetry retry{log};
    TRegister registers;
    fs::path path;
    TUpdate image{ProgressSink{[](int64_t) {}, [](int64_t) {}}};
    std::vector<UpdateRetry> reports;
    std::vector<bool> relinks;
};

TEST_F(UpdateRetryTest, OnlyAnUnsentStepWaitsBeforeTheRelinkAndEachOutcomeNamesItsCause)
{
    using O = TUpdateRetry::Outcome;
    struct Case {
        O outcome;
        int pauseTicks; // ticks until the step is tried again
        bool answered; // as told to the relink
        std::string cause;
    };
    const Case cases[] = {
        {O::NotSent, 50, false, "nicht gesendet, Verbindung unterbrochen"},
        {O::TimedOut, 0, false, "keine Antwort"},
        {O::Invalid, 0, true, "fehlerhafte Antwort"},
        {O::Unfinished, 0, true, "keine oder fehlerhafte Antwort"},
    };
    retry.SetBudget(4);
    retry.Begin(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        reports.clear();
        relinks.clear();
        ASSERT_TRUE(retry.Take(StartBootloader, c.outcome, &image));
        int ticks = 0;
        while (retry.Pausing() && ticks < 1000) {
            retry.CountPause();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.pauseTicks);
        EXPECT_TRUE(relinks.empty()) << "the link is brought back only once the pause is over";
        EXPECT_EQ(retry.AfterPause(&image), ProbeMode);
        EXPECT_EQ(retry.ProbeFor(), StartBootloader);
        EXPECT_EQ(relinks, std::vector<bool>{c.answered});
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].cause, c.cause);
        EXPECT_EQ(reports[0].block, 0);
    }
}

TEST_F(UpdateRetryTest, StepsOutsideTheUpdateOrBeyondTheBudgetAreNotRetried)
{
    using O = TUpdateRetry::Outcome;
    struct Case {
        const char* what;
        int budget;
        bool withImage;
        bool readingBack;
        JobCode job;
        bool retried;
    };
    const Case cases[] = {
        {"no budget", 0, true, false, SendBlock, false},
        {"no update", 3, false, false, SendBlock, false},
        {"a settings write during an update", 3, true, false, WriteSettings, false},
        {"a status read before the firmware start", 3, true, false, ReadStatus, false},
        {"a status read after the firmware start", 3, false, true, ReadExtended, true},
        {"a block", 3, true, false, SendBlock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUpdateRetry fresh(log);
        fresh.SetBudget(c.budget);
        fresh.Begin(3);
        fresh.StartReadBack(c.readingBack);
        EXPECT_EQ(fresh.Take(c.job, O::Invalid, c.withImage ? &image : nullptr), c.retried);
        EXPECT_EQ(fresh.Used(), c.retried ? 1 : 0);
    }
    retry.SetBudget(1);
    retry.Begin(3);
    EXPECT_TRUE(retry.Take(BeginUpdate, O::Invalid, &image));
    EXPECT_FALSE(retry.Take(BeginUpdate, O::Invalid, &image)) << "the budget of one is used";
}

TEST_F(UpdateRetryTest, BlockNumberUnreadableAfterAFailedBlockBeginsTheUpdateAgain)
{
    retry.SetBudget(2);
    retry.Begin(3);
    SendCountedBlocks(2);
    ASSERT_TRUE(retry.Take(SendBlock, TUpdateRetry::Outcome::Invalid, &image));
    EXPECT_EQ(retry.AfterPause(&image), CheckBlockNumber);
    EXPECT_TRUE(reports.empty()) << "told once the block number is known";
    EXPECT_EQ(retry.BlockChecked(false, 2, image), BeginUpdate) << "an unread number says nothing";
    EXPECT_EQ(image.Position(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].block, 2);
    EXPECT_EQ(reports[0].action, "Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
        " 2 - Wiederholung 1 von 2: Block 2 von 3, fehlerhafte Antwort; "
        "Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1.");
}

} // namespace
