#include "UpdateRetry.h"

#include "Text.h"
#include "Update.h"

using enum JobCode;

// The retry's texts keep the manager's context: they are its log lines, translated as such.
namespace {

// A step that could not even be sent waits this long before the link is brought back (ticks).
constexpr uint32_t kRelinkPauseTicks = 50;

std::string CauseText(TUpdateRetry::Outcome outcome)
{
    switch (outcome) {
    case TUpdateRetry::Outcome::NotSent:
        return TrText("TManager", "nicht gesendet, Verbindung unterbrochen");
    case TUpdateRetry::Outcome::TimedOut:
        return TrText("TManager", "keine Antwort");
    case TUpdateRetry::Outcome::Invalid:
        return TrText("TManager", "fehlerhafte Antwort");
    case TUpdateRetry::Outcome::Unfinished:
        break;
    }
    return TrText("TManager", "keine oder fehlerhafte Antwort");
}

} // namespace

TUpdateRetry::TUpdateRetry(TLog& log)
    : log(log)
{ }

void TUpdateRetry::Begin(int64_t blocks)
{
    used = 0;
    counting = BlockCounting::Unknown;
    readingBack = false;
    updateBlocks = blocks;
}

// A command or read is tried as it was (a command after a look at the mode, so one already taken
// is not sent twice), a block after the bootloader's block number said whether it was taken.
bool TUpdateRetry::Take(JobCode job, Outcome outcome, const TUpdate* image)
{
    if ((image == nullptr && !readingBack) || used >= budget)
        return false;
    switch (job) {
    case ReadStatus:
    case ReadExtended:
        if (!readingBack)
            return false;
        break;
    case StartBootloader:
    case BeginUpdate:
    case SendBlock:
    case StartFirmware:
    case CheckBlockNumber:
    case ProbeMode:
        break;
    default:
        return false;
    }
    ++used;
    failedCause = CauseText(outcome);
    retryJob = job;
    answered = outcome != Outcome::NotSent && outcome != Outcome::TimedOut;
    if (job == SendBlock && image != nullptr) {
        failedBlock = image->Position() / TUpdate::kBlockSize - 1;
        blockCause = failedCause;
        checkFailures = 0;
    }
    pauseTicks = outcome == Outcome::NotSent ? kRelinkPauseTicks : 0;
    return true;
}

void TUpdateRetry::CountPause()
{
    if (pauseTicks > 0)
        --pauseTicks;
}

JobCode TUpdateRetry::AfterPause(TUpdate* image)
{
    if (relink)
        relink(answered);
    switch (retryJob) {
    case SendBlock:
        if (counting == BlockCounting::Counts) {
            checkPurpose = CheckPurpose::AfterFailedBlock;
            return CheckBlockNumber; // reported once the block number tells what is done
        }
        Report(image, failedCause,
            TrText("TManager", "Blockzähler des Bootloaders nicht bestätigt, Update beginnt neu mit Block 1"));
        return BeginAgain(image);
    case CheckBlockNumber:
        // After a failed block the line tells once what became of the block, and how many reads that took.
        if (checkPurpose == CheckPurpose::AfterFailedBlock)
            ++checkFailures;
        else
            Report(image, failedCause, TrText("TManager", "Bootloader-Block erneut gelesen"));
        return CheckBlockNumber;
    case BeginUpdate:
        Report(image, failedCause, TrText("TManager", "Update-Beginn erneut gesendet"));
        return BeginAgain(image);
    case StartBootloader:
    case StartFirmware:
        probeFor = retryJob;
        Report(image, failedCause,
            TrText("TManager", "Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig"));
        return ProbeMode;
    case ProbeMode:
        Report(image, failedCause, TrText("TManager", "Betriebsart erneut gelesen"));
        return ProbeMode;
    case ReadStatus:
    case ReadExtended:
        Report(image, failedCause, TrText("TManager", "Lesen nach dem Firmware-Start wiederholt"));
        return retryJob;
    default:
        return NoJob;
    }
}

bool TUpdateRetry::ChecksAfterBegin()
{
    if (budget <= 0)
        return false;
    checkPurpose = CheckPurpose::AfterBegin;
    return true;
}

bool TUpdateRetry::ChecksAfterBlock(const TUpdate& image)
{
    if (counting != BlockCounting::ZeroAfterBegin || image.Position() != TUpdate::kBlockSize)
        return false;
    checkPurpose = CheckPurpose::AfterFirstBlock;
    return true;
}

// Any number but the failed block's own or the next after a failed block begins the update again.
JobCode TUpdateRetry::BlockChecked(bool known, uint16_t number, TUpdate& image)
{
    const int64_t blocks = image.Size() / TUpdate::kBlockSize;
    switch (checkPurpose) {
    case CheckPurpose::AfterBegin:
        counting = known && number == 0 ? BlockCounting::ZeroAfterBegin : BlockCounting::DoesNotCount;
        return SendBlock;
    case CheckPurpose::AfterFirstBlock:
        counting = counting == BlockCounting::ZeroAfterBegin && known && number == 1 ? BlockCounting::Counts
                                                                                     : BlockCounting::DoesNotCount;
        return SendBlock;
    case CheckPurpose::AfterFailedBlock:
        break;
    }
    if (checkFailures > 0)
        blockCause += ", "
            + FillText(TrText("TManager", "Bootloader-Block erst im %1. Versuch gelesen"),
                {std::to_string(checkFailures + 1)});
    if (known && number == failedBlock && image.Rewind(failedBlock)) {
        Report(&image, blockCause, TrText("TManager", "Block nicht übernommen, erneut gesendet"));
        return SendBlock;
    }
    if (known && number == failedBlock + 1) {
        Report(&image, blockCause,
            number < blocks
                ? FillText(TrText("TManager", "Block übernommen, weiter mit Block %1"), {std::to_string(number + 1)})
                : TrText("TManager", "Block übernommen, weiter mit dem Firmware-Start"));
        return SendBlock;
    }
    Report(&image, blockCause,
        known ? FillText(
            TrText("TManager", "Bootloader-Block zeigt %1, Update beginnt neu mit Block 1"), {std::to_string(number)})
              : TrText("TManager", "Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1"));
    return BeginAgain(&image);
}

JobCode TUpdateRetry::BeginAgain(TUpdate* image)
{
    counting = BlockCounting::Unknown;
    if (image == nullptr || !image->Rewind(0))
        return NoJob;
    return BeginUpdate;
}

int64_t TUpdateRetry::BlockNow(const TUpdate* image) const
{
    if (retryJob == SendBlock || (retryJob == CheckBlockNumber && checkPurpose == CheckPurpose::AfterFailedBlock))
        return failedBlock + 1;
    return image != nullptr ? image->Position() / TUpdate::kBlockSize : updateBlocks;
}

void TUpdateRetry::Report(const TUpdate* image, const std::string& cause, const std::string& action)
{
    const UpdateRetry retry{BlockNow(image), updateBlocks, used, budget, cause, action};
    log.Write(kLogDevice,
        FillText(TrText("TManager", "Wiederholung %1 von %2: Block %3 von %4, %5; %6."),
            {std::to_string(retry.used), std::to_string(retry.budget), std::to_string(retry.block),
                std::to_string(retry.blocks), cause, action}));
    if (listener)
        listener(retry);
}
