#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "JobCode.h"
#include "Log.h"

class TUpdate;

// One retry of a firmware update, as told to the retry listener (texts in German).
struct UpdateRetry {
    int64_t block; // 1-based block the update stood at; 0 before the first block
    int64_t blocks;
    int used; // retries used so far, this one included
    int budget;
    std::string cause;
    std::string action;
};

// The retries of a firmware update beside TManager: told how a step failed and what the
// bootloader's block number read, it says which job comes next, and logs and reports each retry.
// A failed block is only resent or skipped on the strength of the block number after this
// update showed that it counts (0 after the begin, 1 after the first block).
class TUpdateRetry {
public:
    // How the failed step went: not sent, sent and unanswered, answered badly, or none of these.
    enum class Outcome { NotSent, TimedOut, Invalid, Unfinished };

    explicit TUpdateRetry(TLog& log);

    // Up to `budget` retries in all for each update begun from now on; 0 ends an update at its
    // first failed step.
    void SetBudget(int budget) { this->budget = budget < 0 ? 0 : budget; }
    int Budget() const { return budget; }
    int Used() const { return used; }
    void SetListener(std::function<void(const UpdateRetry&)> listener) { this->listener = std::move(listener); }
    // Called before a step is tried again; `answered` is false when it was not sent or got no answer.
    void SetRelink(std::function<void(bool answered)> hook) { relink = std::move(hook); }

    // A new update of `blocks` blocks.
    void Begin(int64_t blocks);
    // The identity read after the firmware start begins: with `updating` the reads that follow
    // still belong to the update and may be retried.
    void StartReadBack(bool updating) { readingBack = updating && budget > 0; }
    void EndReadBack() { readingBack = false; }
    // Whether retries count for the update (`updating`: an image is attached) or its read-back.
    bool Active(bool updating) const { return budget > 0 && (updating || readingBack); }

    // Counts a retry of the failed step `job`; false when it is not retried (no budget left, no
    // update, or a step that is never retried): it then fails as without retries.
    bool Take(JobCode job, Outcome outcome, const TUpdate* image);
    // A step that was not sent waits before it is tried again: true while that pause lasts.
    bool Pausing() const { return pauseTicks > 0; }
    // One tick of the pause.
    void CountPause();
    // Brings the link back, reports the retry where its fate is already known, and says the job
    // that tries the step again: CheckBlockNumber for a read of the block number, NoJob to end.
    JobCode AfterPause(TUpdate* image);

    // Whether the block number is read after the update's begin was answered.
    bool ChecksAfterBegin();
    // Whether the block number is read before the next block, once the first one was taken.
    bool ChecksAfterBlock(const TUpdate& image);
    // The block number read (`known`: its row was answered) judged: the job that comes next.
    JobCode BlockChecked(bool known, uint16_t number, TUpdate& image);
    // The command a mode read after a lost start command decides about.
    JobCode ProbeFor() const { return probeFor; }

private:
    enum class BlockCounting { Unknown, ZeroAfterBegin, Counts, DoesNotCount };
    enum class CheckPurpose { AfterBegin, AfterFirstBlock, AfterFailedBlock };

    JobCode BeginAgain(TUpdate* image);
    int64_t BlockNow(const TUpdate* image) const;
    void Report(const TUpdate* image, const std::string& cause, const std::string& action);

    TLog& log;
    int budget = 0;
    int used = 0;
    BlockCounting counting = BlockCounting::Unknown;
    CheckPurpose checkPurpose = CheckPurpose::AfterBegin;
    int64_t failedBlock = 0; // 0-based block whose transaction failed
    std::string failedCause;
    std::string blockCause; // why the failed block failed, told once its fate is known
    int checkFailures = 0; // failed reads of the block number since the block failed
    bool readingBack = false; // the reads after the firmware start of an update with retries
    int64_t updateBlocks = 0;
    JobCode retryJob = JobCode::NoJob; // the step that failed
    JobCode probeFor = JobCode::NoJob; // the command a mode probe decides about
    bool answered = true;
    uint32_t pauseTicks = 0;
    std::function<void(const UpdateRetry&)> listener;
    std::function<void(bool)> relink;
};
