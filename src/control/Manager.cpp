#include "Manager.h"

#include "Convert.h"
#include "Text.h"

using enum JobCode;

namespace {

constexpr uint32_t kProbeTicksRtu = 20;
constexpr uint32_t kProbeTicksTcp = 100;
constexpr uint32_t kIdentityTicks = 100;
constexpr uint32_t kBlockTicks = 150; // block reads and bootloader writes
constexpr uint32_t kCommandTicks = 200; // settings and command writes

constexpr int kIdentityFirst = 0;
constexpr int kIdentityLast = 4;

constexpr const char* kNoAnswer = KMM_TEXT("TManager", "Keine oder fehlerhafte Antwort vom Gerät.");
constexpr const char* kUnfinished = KMM_TEXT("TManager",
    "Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. "
    "\"Auslesen\" und danach erneut \"Firmware-Update\" beendet das Update.");
constexpr const char* kReadFirst = KMM_TEXT("TManager",
    "Nichts gesendet: Die Einstellungen wurden seit dem Verbinden nicht von dieser Ladesteuerung gelesen. "
    "Bitte zuerst \"Auslesen\".");
// A step that could not even be sent waits this long before the link is brought back (ticks).
constexpr uint32_t kRelinkPauseTicks = 50;

using Mode = Transfer::Mode;
using Variant = Transfer::Variant;
using Direction = Transfer::Direction;

constexpr Transfer kTransfers[] = {
    {ReadStatus, Mode::Firmware, Variant::Any, Direction::Read, 5, 43, kBlockTicks, false, -1, 0},
    {ReadStatus, Mode::Bootloader, Variant::Any, Direction::Read, 72, 74, kBlockTicks, false, -1, 0},
    {ReadExtended, Mode::Firmware, Variant::StandardV4, Direction::Read, 47, 61, kBlockTicks, false, -1, 0},
    {ReadExtended, Mode::Firmware, Variant::Basic, Direction::Read, 50, 69, kBlockTicks, false, -1, 0},
    {WriteSettings, Mode::Firmware, Variant::Standard, Direction::Write, 18, 40, kCommandTicks, true, -1, 0},
    {WriteSettings, Mode::Firmware, Variant::Basic, Direction::Write, 24, 39, kCommandTicks, true, -1, 0},
    {WriteExtendedSettings, Mode::Firmware, Variant::StandardV4, Direction::Write, 51, 59, kCommandTicks, true, -1, 0},
    {WriteExtendedSettings, Mode::Firmware, Variant::Basic, Direction::Write, 51, 52, kCommandTicks, true, -1, 0},
    {ResetFault, Mode::Firmware, Variant::Any, Direction::Write, 45, 45, kCommandTicks, false, 45, 1},
    {SaveRs485, Mode::Firmware, Variant::Any, Direction::Write, 41, 44, kCommandTicks, true, 44, 1},
    {StartBootloader, Mode::Firmware, Variant::Any, Direction::Write, 46, 46, kCommandTicks, false, 46, 1},
    {BeginUpdate, Mode::Bootloader, Variant::Any, Direction::Write, 70, 70, kBlockTicks, false, 70, 1},
    {StartFirmware, Mode::Bootloader, Variant::Any, Direction::Write, 70, 70, kBlockTicks, false, 70, 2},
};

// What a valid answer to a job leads to, for the jobs whose successor does not depend
// on the controller's mode or on an attached image.
struct Successor {
    JobCode job;
    const char* status; // nullptr: the status line keeps its text
    JobCode next;
};

constexpr Successor kSuccessors[] = {
    {ReadStatus, nullptr, ReadExtended},
    {ReadExtended, nullptr, NoJob},
    {StartBootloader, KMM_TEXT("TManager", "Warte auf Antwort vom Bootloader..."), AwaitBootloader},
    {SendBlock, KMM_TEXT("TManager", "Sende Update-Pakete..."), SendBlock},
    {StartFirmware, KMM_TEXT("TManager", "Starte Firmware..."), ReadIdentity},
    {ResetFault, KMM_TEXT("TManager", "Fehler erfolgreich zurückgesetzt."), NoJob},
    {SaveRs485, KMM_TEXT("TManager", "RS485-Einstellungen gespeichert."), NoJob},
    {WriteSettings, nullptr, WriteExtendedSettings},
    {WriteExtendedSettings, nullptr, NoJob},
};

bool Applies(Variant variant, const TRegister& registers)
{
    switch (variant) {
    case Variant::Any:
        return true;
    case Variant::Standard:
        return !registers.IsBasic();
    case Variant::StandardV4:
        return !registers.IsBasic() && registers.VersionAtLeast(4);
    case Variant::Basic:
        return registers.IsBasic();
    }
    return false;
}

} // namespace

TManager::TManager(TLog& log, TFtdi& adapter, std::function<void(const std::string&)> appendDevice,
    TRegister& deviceRegisters, BinderHooks binder, std::function<void(const std::string&)> setStatus)
    : log(log)
    , adapter(adapter)
    , paket(this->adapter)
    , deviceRegisters(deviceRegisters)
    , binder(std::move(binder))
    , statusBar(std::move(setStatus))
    , deviceList(std::move(appendDevice))
{ }

void TManager::SetStatus(const std::string& text)
{
    if (statusBar)
        statusBar(text);
}

void TManager::Tick()
{
    paket.Tick();
    if (paket.IsBusy())
        return;
    switch (linkState) {
    case LinkState::ConnectPending:
        Disconnect();
        linkState = LinkState::Connected;
        job = NoJob;
        pendingJob = NoJob;
        slaveAddress = requestedAddress;
        deviceRegisters.SetSlaveAddress(slaveAddress);
        StartJob(ReadIdentity);
        break;
    case LinkState::Scanning:
        ScanStep();
        break;
    case LinkState::Connected:
        if (job != NoJob)
            EvaluateJob();
        if (job == NoJob)
            StartPendingJob();
        break;
    case LinkState::Idle:
        break;
    }
}

// Probes one address per step; the answer of the previous probe is judged first.
void TManager::ScanStep()
{
    SetStatus(TrText("TManager", "Scanne..."));
    uint8_t found = 0;
    if (paket.IsDone() && scanRegisters.IsKnownDevice() && scanRegisters.GetSlaveAddress(found) && deviceList)
        deviceList(std::to_string(found));
    if (scanNext > kScanLast) {
        SetStatus(TrText("TManager", "Scan beendet."));
        linkState = LinkState::Idle;
        return;
    }
    scanRegisters.InvalidateAll();
    scanRegisters.SetSlaveAddress(static_cast<uint8_t>(scanNext));
    ++scanNext;
    paket.ReadRange(
        &scanRegisters, paket.IsMbapActive() ? kProbeTicksTcp : kProbeTicksRtu, kIdentityFirst, kIdentityLast);
}

int TManager::ScanProbed() const
{
    return linkState == LinkState::Scanning ? static_cast<int>(scanNext - kScanFirst) : 0;
}

bool TManager::StartScan()
{
    Disconnect();
    scanNext = kScanFirst;
    linkState = LinkState::Scanning;
    return true;
}

bool TManager::Connect(uint8_t address)
{
    requestedAddress = address;
    linkState = LinkState::ConnectPending;
    return true;
}

void TManager::Disconnect()
{
    linkState = LinkState::Idle;
    job = NoJob;
    pendingJob = NoJob;
    paket.Reset();
    image = nullptr;
    readingBack = false;
    readRows.reset();
    readRowsTcp = paket.TcpChanges();
    SetStatus(TrText("TManager", "Getrennt."));
}

void TManager::RequestJob(JobCode code)
{
    pendingJob = code;
}

void TManager::StartPendingJob()
{
    if (pendingJob == NoJob)
        return;
    readingBack = false;
    StartJob(pendingJob);
    pendingJob = NoJob;
}

bool TManager::StartUpdate(TUpdate* update)
{
    if (image != nullptr)
        return false;
    image = update;
    retriesUsed = 0;
    counting = BlockCounting::Unknown;
    readingBack = false;
    updateBlocks = update != nullptr ? update->Size() / TUpdate::kBlockSize : 0;
    RequestJob(StartBootloader);
    return true;
}

// A text that is not a number ends the writing job, and with it its chain, before anything
// more is sent. The request that started the chain is already taken, so the same bad text is
// not tried again at every tick; a request the user made meanwhile is kept and runs next.
bool TManager::CollectEdits()
{
    if (!binder.collectEdits)
        return true;
    try {
        binder.collectEdits();
    } catch (const EConvertError& error) {
        Fail(JobFailure::Kind::BadInput, kLogWindow,
            FillText(TrText("TManager", "Ungültiger Wert: %1"), {error.Text()}));
        job = NoJob;
        return false;
    }
    return true;
}

void TManager::StartJob(JobCode code)
{
    job = code;
    jobSent = false;
    transfer = nullptr;
    if (code == ReadIdentity || code == AwaitBootloader || code == ProbeMode) {
        if (code == ReadIdentity) {
            // The reads after the firmware start still belong to the update and its retries.
            readingBack = image != nullptr && retryBudget > 0;
            image = nullptr;
        }
        jobSent = paket.ReadRange(&deviceRegisters, kIdentityTicks, kIdentityFirst, kIdentityLast);
        return;
    }

    bool bootloader = false;
    if (!deviceRegisters.GetMode(bootloader)) {
        job = NoJob;
        return;
    }
    if (bootloader && code == StartBootloader && image != nullptr) {
        StartJob(BeginUpdate);
        return;
    }
    if (bootloader && code == SendBlock) {
        StartBlock();
        return;
    }
    if (!StartTransfer(code, bootloader))
        job = NoJob;
}

// Whether every row of the write but its command row came from the connected controller, over
// the TCP connection now in use.
bool TManager::ReadSinceConnect(const Transfer& t) const
{
    if (readRowsTcp != paket.TcpChanges())
        return false;
    for (int row = t.first; row <= t.last; ++row) {
        if (row != t.commandRow && !readRows.test(static_cast<size_t>(row)))
            return false;
    }
    return true;
}

// Starts the transaction of the table row that fits the job, the mode and the product
// variant; false when no row applies, when a write would carry rows not read from the connected
// controller, or when the edits could not be collected.
bool TManager::StartTransfer(JobCode code, bool bootloader)
{
    const Mode mode = bootloader ? Mode::Bootloader : Mode::Firmware;
    const Transfer* applying = nullptr;
    bool collects = false;
    for (const Transfer& t : kTransfers) {
        if (t.job != code || t.mode != mode)
            continue;
        collects = collects || t.collectEdits;
        if (applying == nullptr && Applies(t.variant, deviceRegisters))
            applying = &t;
    }
    if (applying != nullptr && applying->direction == Direction::Write && applying->collectEdits
        && !ReadSinceConnect(*applying)) {
        Fail(JobFailure::Kind::NotRead, kLogWindow, TrText("TManager", kReadFirst));
        return false;
    }
    if (collects && !CollectEdits())
        return false;

    if (applying != nullptr) {
        const Transfer& t = *applying;
        transfer = &t;
        if (t.commandRow >= 0)
            deviceRegisters.SetU16(t.commandRow, t.commandValue);
        jobSent = t.direction == Direction::Read ? paket.ReadRange(&deviceRegisters, t.timeout, t.first, t.last)
                                                 : paket.WriteRange(&deviceRegisters, t.timeout, t.first, t.last);
        return true;
    }
    return false;
}

// Hands the next image block to the controller, or starts the firmware when none is left.
void TManager::StartBlock()
{
    if (image == nullptr) {
        job = NoJob;
        return;
    }
    if (!image->HasMore()) {
        image->Release();
        StartJob(StartFirmware);
        return;
    }
    if (!image->NextBlock(deviceRegisters)) {
        job = NoJob;
        return;
    }
    jobSent = paket.WriteRange(&deviceRegisters, kBlockTicks, kFirmwareBlockRow, kFirmwareBlockRow);
}

void TManager::EvaluateJob()
{
    if (job == RetryPause) {
        if (pauseTicks > 0)
            --pauseTicks;
        if (pauseTicks == 0)
            RetryAfterPause();
        return;
    }
    if (!jobSent || !paket.IsDone()) {
        if (job == ReadIdentity || job == AwaitBootloader) {
            StartJob(job);
            return;
        }
        if (RetryUpdateStep())
            return;
        Fail(JobFailure::Kind::NoAnswer, kLogDevice, TrText("TManager", kNoAnswer));
        if (image != nullptr && deviceRegisters.IsBootloaderMode())
            log.Write(kLogWindow, TrText("TManager", kUnfinished));
        job = NoJob;
        return;
    }

    switch (job) {
    case ReadIdentity:
        if (deviceRegisters.IsBootloaderMode())
            SetStatus(TrText("TManager", "Verbunden mit Bootloader."));
        else if (deviceRegisters.IsFirmwareMode())
            SetStatus(TrText("TManager", "Verbunden mit Firmware."));
        StartJob(ReadStatus);
        break;
    case AwaitBootloader:
        if (deviceRegisters.IsBootloaderMode()) {
            SetStatus(TrText("TManager", "Bootloader aktiv."));
            StartJob(image != nullptr ? BeginUpdate : ReadStatus);
        } else {
            StartJob(AwaitBootloader);
        }
        break;
    case BeginUpdate:
        if (image != nullptr && retryBudget > 0) {
            checkPurpose = CheckPurpose::AfterBegin;
            StartBlockCheck();
        } else if (image != nullptr) {
            StartJob(SendBlock);
        } else {
            job = NoJob;
        }
        break;
    case CheckBlockNumber:
        EvaluateBlockCheck();
        break;
    case ProbeMode:
        if (probeFor == StartFirmware && deviceRegisters.IsFirmwareMode()) {
            SetStatus(TrText("TManager", "Starte Firmware..."));
            StartJob(ReadIdentity);
        } else {
            StartJob(probeFor);
        }
        break;
    default: {
        if (transfer != nullptr && transfer->direction == Direction::Read) {
            if (readRowsTcp != paket.TcpChanges()) {
                readRows.reset();
                readRowsTcp = paket.TcpChanges();
            }
            for (int row = transfer->first; row <= transfer->last; ++row)
                readRows.set(static_cast<size_t>(row));
        }
        if (transfer != nullptr && transfer->direction == Direction::Write && transfer->collectEdits && binder.written)
            binder.written(transfer->first, transfer->last);
        JobCode next = NoJob;
        for (const Successor& s : kSuccessors) {
            if (s.job != job)
                continue;
            if (s.status != nullptr)
                SetStatus(TrText("TManager", s.status));
            next = s.next;
        }
        if (next == SendBlock && counting == BlockCounting::ZeroAfterBegin && image != nullptr
            && image->Position() == TUpdate::kBlockSize) {
            checkPurpose = CheckPurpose::AfterFirstBlock;
            StartBlockCheck();
        } else if (next != NoJob) {
            StartJob(next);
        } else {
            job = NoJob;
        }
        break;
    }
    }

    // The successor's transaction is already under way; Acknowledge leaves it alone.
    paket.Acknowledge();
    if (binder.refresh)
        binder.refresh();
}

// A failed step of a firmware update is tried again while the budget lasts: a command or read
// as it was (a command after a look at the mode, so one already taken is not sent twice), a
// block after the bootloader's block number said whether it was taken.
bool TManager::RetryUpdateStep()
{
    if ((image == nullptr && !readingBack) || retriesUsed >= retryBudget)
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
    ++retriesUsed;
    failedCause = FailureCause();
    retryJob = job;
    retryAnswered = jobSent && paket.State() != PaketState::TimedOut;
    if (job == SendBlock) {
        failedBlock = image->Position() / TUpdate::kBlockSize - 1;
        blockCause = failedCause;
        checkFailures = 0;
    }
    if (!jobSent) {
        job = RetryPause;
        pauseTicks = kRelinkPauseTicks;
        return true;
    }
    RetryAfterPause();
    return true;
}

void TManager::RetryAfterPause()
{
    job = NoJob;
    if (relink)
        relink(retryAnswered);
    switch (retryJob) {
    case SendBlock:
        if (counting == BlockCounting::Counts) {
            checkPurpose = CheckPurpose::AfterFailedBlock;
            StartBlockCheck(); // reported once the block number tells what is done
            return;
        }
        ReportRetry(failedCause,
            TrText("TManager", "Blockzähler des Bootloaders nicht bestätigt, Update beginnt neu mit Block 1"));
        BeginAgain();
        return;
    case CheckBlockNumber:
        // After a failed block the line tells once what became of the block, and how many reads that took.
        if (checkPurpose == CheckPurpose::AfterFailedBlock)
            ++checkFailures;
        else
            ReportRetry(failedCause, TrText("TManager", "Bootloader-Block erneut gelesen"));
        StartBlockCheck();
        return;
    case BeginUpdate:
        ReportRetry(failedCause, TrText("TManager", "Update-Beginn erneut gesendet"));
        BeginAgain();
        return;
    case StartBootloader:
    case StartFirmware:
        probeFor = retryJob;
        ReportRetry(
            failedCause, TrText("TManager", "Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig"));
        StartJob(ProbeMode);
        return;
    case ProbeMode:
        ReportRetry(failedCause, TrText("TManager", "Betriebsart erneut gelesen"));
        StartJob(ProbeMode);
        return;
    case ReadStatus:
    case ReadExtended:
        ReportRetry(failedCause, TrText("TManager", "Lesen nach dem Firmware-Start wiederholt"));
        StartJob(retryJob);
        return;
    default:
        return;
    }
}

void TManager::StartBlockCheck()
{
    job = CheckBlockNumber;
    jobSent = false;
    jobSent = paket.ReadRange(&deviceRegisters, kBlockTicks, kBootloaderStateRow, kBlockNumberRow);
}

// The block number is trusted only once this update saw it read 0 after the begin and 1 after
// the first block; any other number after a failed block begins the update again.
void TManager::EvaluateBlockCheck()
{
    uint16_t number = 0;
    const bool known = deviceRegisters.GetU16(kBlockNumberRow, number);
    const int64_t blocks = image->Size() / TUpdate::kBlockSize;
    switch (checkPurpose) {
    case CheckPurpose::AfterBegin:
        counting = known && number == 0 ? BlockCounting::ZeroAfterBegin : BlockCounting::DoesNotCount;
        StartJob(SendBlock);
        return;
    case CheckPurpose::AfterFirstBlock:
        counting = counting == BlockCounting::ZeroAfterBegin && known && number == 1 ? BlockCounting::Counts
                                                                                     : BlockCounting::DoesNotCount;
        StartJob(SendBlock);
        return;
    case CheckPurpose::AfterFailedBlock:
        if (checkFailures > 0)
            blockCause += ", "
                + FillText(TrText("TManager", "Bootloader-Block erst im %1. Versuch gelesen"),
                    {std::to_string(checkFailures + 1)});
        if (known && number == failedBlock && image->Rewind(failedBlock)) {
            ReportRetry(blockCause, TrText("TManager", "Block nicht übernommen, erneut gesendet"));
            StartJob(SendBlock);
        } else if (known && number == failedBlock + 1) {
            ReportRetry(blockCause,
                number < blocks ? FillText(
                    TrText("TManager", "Block übernommen, weiter mit Block %1"), {std::to_string(number + 1)})
                                : TrText("TManager", "Block übernommen, weiter mit dem Firmware-Start"));
            StartJob(SendBlock);
        } else {
            ReportRetry(blockCause,
                known ? FillText(TrText("TManager", "Bootloader-Block zeigt %1, Update beginnt neu mit Block 1"),
                    {std::to_string(number)})
                      : TrText("TManager", "Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1"));
            BeginAgain();
        }
        return;
    }
}

void TManager::BeginAgain()
{
    counting = BlockCounting::Unknown;
    if (!image->Rewind(0)) {
        job = NoJob;
        return;
    }
    StartJob(BeginUpdate);
}

std::string TManager::FailureCause() const
{
    if (!jobSent)
        return TrText("TManager", "nicht gesendet, Verbindung unterbrochen");
    switch (paket.State()) {
    case PaketState::TimedOut:
        return TrText("TManager", "keine Antwort");
    case PaketState::Invalid:
        return TrText("TManager", "fehlerhafte Antwort");
    default:
        return TrText("TManager", "keine oder fehlerhafte Antwort");
    }
}

void TManager::Fail(JobFailure::Kind kind, int level, const std::string& text)
{
    log.Write(level, text);
    if (failure.kind != JobFailure::Kind::None)
        return;
    // An adapter failure logged before this one is where the trouble began.
    failure = adapter.Failure().empty() ? JobFailure{kind, job, text}
                                        : JobFailure{JobFailure::Kind::Adapter, job, adapter.Failure()};
}

JobFailure TManager::Failure() const
{
    if (failure.kind == JobFailure::Kind::None && !adapter.Failure().empty())
        return JobFailure{JobFailure::Kind::Adapter, JobCode::NoJob, adapter.Failure()};
    return failure;
}

void TManager::ClearFailure()
{
    failure = JobFailure{};
    adapter.ClearFailure();
}

int64_t TManager::BlockNow() const
{
    if (retryJob == SendBlock || (retryJob == CheckBlockNumber && checkPurpose == CheckPurpose::AfterFailedBlock))
        return failedBlock + 1;
    return image != nullptr ? image->Position() / TUpdate::kBlockSize : updateBlocks;
}

void TManager::ReportRetry(const std::string& cause, const std::string& action)
{
    const UpdateRetry retry{BlockNow(), updateBlocks, retriesUsed, retryBudget, cause, action};
    log.Write(kLogDevice,
        FillText(TrText("TManager", "Wiederholung %1 von %2: Block %3 von %4, %5; %6."),
            {std::to_string(retry.used), std::to_string(retry.budget), std::to_string(retry.block),
                std::to_string(retry.blocks), cause, action}));
    if (retryListener)
        retryListener(retry);
}

std::span<const Transfer> Transfers()
{
    return kTransfers;
}

JobCode JobOfTransfer(bool write, int first, int last, uint16_t command)
{
    if (!write && first == kIdentityFirst && last == kIdentityLast)
        return ReadIdentity;
    if (write && first == kFirmwareBlockRow && last == kFirmwareBlockRow)
        return SendBlock;
    const Direction direction = write ? Direction::Write : Direction::Read;
    for (const Transfer& t : kTransfers) {
        if (t.direction == direction && t.first == first && t.last == last
            && (t.commandRow < 0 || t.commandValue == command))
            return t.job;
    }
    return NoJob;
}
