#include "Manager.h"

#include <algorithm>

#include "Convert.h"
#include "Text.h"

using enum JobCode;

namespace {

// An address that stays silent costs the whole timeout, so these values largely set how long a
// scan takes.
constexpr uint32_t kProbeTicksRtu = 20;
constexpr uint32_t kProbeTicksTcp = 100;
constexpr uint32_t kIdentityTicks = 100;
constexpr uint32_t kBlockTicks = 150; // block reads and bootloader writes
constexpr uint32_t kCommandTicks = 200; // settings and command writes

constexpr int kIdentityFirst = 0;
constexpr int kIdentityLast = 4;
constexpr uint32_t kTickMs = 10;
constexpr uint32_t kMaxScanWaitMs = 600000;
constexpr uint32_t kWaitStepMs = 100; // a raised probe wait is rounded up to this
constexpr uint8_t kMaxProbeRepeats = 3; // further probes of one address in one scan
constexpr const char* kLateAnswers
    = KMM_TEXT("TManager", "Antworten kommen verspätet (bis %1 ms): Gateway? Wartezeit beim Scan erhöhen (Optionen)");

// A gateway's exception for a unit nobody answers at: nothing there.
bool IsGatewayNothing(uint8_t exceptionCode)
{
    return exceptionCode == kGatewayPathUnavailable || exceptionCode == kGatewayTargetFailed;
}

constexpr const char* kNoAnswer = KMM_TEXT("TManager", "Keine oder fehlerhafte Antwort vom Gerät.");
constexpr const char* kUnfinished = KMM_TEXT("TManager",
    "Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. "
    "\"Auslesen\" und danach erneut \"Firmware-Update\" beendet das Update.");
constexpr const char* kReadFirst = KMM_TEXT("TManager",
    "Nichts gesendet: Die Einstellungen wurden seit dem Verbinden nicht von dieser Ladesteuerung gelesen. "
    "Bitte zuerst \"Auslesen\".");
using Mode = Transfer::Mode;
using Variant = Transfer::Variant;
using Direction = Transfer::Direction;

// Each row gives job, mode, variant and direction, then first and last row, timeout, whether edits
// are collected first, and a command row with its value, -1 for none. The first row that fits is
// taken. A job with no row for the present mode or variant ends quietly, and chains rely on that
// to stop.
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

// SendBlock follows itself; StartBlock leaves this loop when the image has no more blocks.
// BeginUpdate and the reads of identity and mode are decided in EvaluateJob.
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

FrameTag TagOf(JobCode job, int first, int last)
{
    FrameTag tag;
    tag.job = static_cast<int32_t>(job);
    tag.firstRow = static_cast<int16_t>(first);
    tag.lastRow = static_cast<int16_t>(last);
    return tag;
}

// Judges by the registers read so far, so identity has to be read before a transfer is chosen. A
// standard controller below version 4 fits Standard but not StandardV4.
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
    , retry(log)
{
    paket.SetLateAnswerListener([this](const LateAnswer& late) { OnLateAnswer(late); });
}

void TManager::SetStatus(const std::string& text)
{
    if (statusBar)
        statusBar(text);
}

// Nothing is judged or started while a transaction is running, so a request to connect or scan
// also waits for its end unless Disconnect resets the line.
void TManager::Tick()
{
    paket.Tick();
    if (paket.IsBusy())
        return;
    switch (linkState) {
    case LinkState::ConnectPending:
        // Disconnect sets the link to Idle and drops the image, so it has to come before the new
        // state is set. A job requested between Connect and this tick is dropped as well.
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
        // Not an else: a job that ended just now lets the waiting request start in the same tick.
        // As long as a chain has a successor, the request waits.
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
    if (probing != 0)
        JudgeProbe();
    uint8_t address = 0;
    if (!NextProbe(address)) {
        SetStatus(TrText("TManager", "Scan beendet."));
        linkState = LinkState::Idle;
        return;
    }
    probing = address;
    scanRegisters.InvalidateAll();
    scanRegisters.SetSlaveAddress(address);
    paket.TagNext(TagOf(ReadIdentity, kIdentityFirst, kIdentityLast));
    paket.ReadRange(&scanRegisters, ProbeTicks(), kIdentityFirst, kIdentityLast);
}

void TManager::JudgeProbe()
{
    ScanAddress& probed = scanAddresses[probing];
    uint8_t found = 0;
    if (paket.IsDone() && scanRegisters.IsKnownDevice() && scanRegisters.GetSlaveAddress(found)) {
        if (probed.result != Probed::Found && deviceList)
            deviceList(std::to_string(found));
        probed.result = Probed::Found;
    } else if (probed.result == Probed::Found) {
        return;
    } else if (paket.State() == PaketState::Invalid && IsGatewayNothing(paket.LastExceptionCode())) {
        probed.result = Probed::Absent;
    } else if (paket.State() == PaketState::TimedOut && probed.result != Probed::Absent) {
        probed.result = Probed::Silent;
        probed.waitMs = probeWaitMs;
    }
}

// The next address: one a late answer asks for, else the next in turn; at the end, following
// late answers, each silent one whose wait was shorter than the scan's wait has become.
bool TManager::NextProbe(uint8_t& address)
{
    if (followLate) {
        for (uint32_t a = kScanFirst; a <= scanLast; ++a) {
            ScanAddress& state = scanAddresses[a];
            if (!state.again)
                continue;
            state.again = false;
            if (state.result == Probed::Found || state.result == Probed::Absent)
                continue;
            ++state.repeats;
            address = static_cast<uint8_t>(a);
            return true;
        }
    }
    if (scanNext <= scanLast) {
        address = static_cast<uint8_t>(scanNext++);
        return true;
    }
    if (!followLate)
        return false;
    const uint32_t wait = std::max(raisedWaitMs, probeWaitMs);
    for (uint32_t a = kScanFirst; a <= scanLast; ++a) {
        ScanAddress& state = scanAddresses[a];
        if (state.result == Probed::Silent && state.waitMs < wait && state.repeats < kMaxProbeRepeats) {
            ++state.repeats;
            address = static_cast<uint8_t>(a);
            return true;
        }
    }
    return false;
}

// The probe's time-out in ticks: the chosen wait, or the window's, or what late answers raised it to.
uint32_t TManager::ProbeTicks()
{
    const bool tcp = paket.IsMbapActive();
    const uint32_t chosen = tcp ? scanWaitTcpMs : scanWaitRtuMs;
    probeWaitMs = chosen != 0 ? chosen : (tcp ? kProbeTicksTcp : kProbeTicksRtu) * kTickMs;
    if (followLate)
        probeWaitMs = std::max(probeWaitMs, raisedWaitMs);
    return (probeWaitMs + kTickMs - 1) / kTickMs;
}

void TManager::OnLateAnswer(const LateAnswer& late)
{
    if (linkState != LinkState::Scanning)
        return;
    const auto ms = static_cast<uint32_t>(std::min<int64_t>((late.roundTripUs + 999) / 1000, kMaxScanWaitMs));
    ++lateAnswers;
    longestLateMs = std::max(longestLateMs, ms);
    if (!followLate) {
        if (lateAnswers >= 2 && !lateLogged) {
            lateLogged = true;
            log.Write(kLogWindow, FillText(TrText("TManager", kLateAnswers), {std::to_string(longestLateMs)}));
        }
        return;
    }
    const uint32_t margin = ms + ms / 4;
    raisedWaitMs
        = std::max(raisedWaitMs, std::min(kMaxScanWaitMs, (margin + kWaitStepMs - 1) / kWaitStepMs * kWaitStepMs));
    if (late.slave < kScanFirst || late.slave > scanLast)
        return;
    ScanAddress& state = scanAddresses[late.slave];
    if (state.result == Probed::Found)
        return;
    if (IsGatewayNothing(late.exceptionCode)) {
        state.result = Probed::Absent;
        state.again = false;
    } else if (state.repeats < kMaxProbeRepeats) {
        state.again = true;
    }
}

// Counts the probes started, including the one under way: 1 after the first step, and 0 when no
// scan runs.
int TManager::ScanProbed() const
{
    return linkState == LinkState::Scanning ? static_cast<int>(scanNext - kScanFirst) : 0;
}

bool TManager::StartScan()
{
    Disconnect();
    scanNext = kScanFirst;
    scanAddresses.fill({});
    probing = 0;
    raisedWaitMs = 0;
    lateAnswers = 0;
    longestLateMs = 0;
    lateLogged = false;
    linkState = LinkState::Scanning;
    return true;
}

void TManager::SetScanWaitMs(uint32_t overRtu, uint32_t overTcp)
{
    scanWaitRtuMs = std::min(overRtu, kMaxScanWaitMs);
    scanWaitTcpMs = std::min(overTcp, kMaxScanWaitMs);
}

void TManager::SetScanLast(uint8_t last)
{
    scanLast = std::clamp<uint32_t>(last, kScanFirst, kScanLast);
}

// Only notes the wish. The address takes effect at the tick that handles it, so a second call
// before then replaces the first.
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
    retry.EndReadBack();
    readRows.reset();
    readRowsTcp = paket.TcpChanges();
    SetStatus(TrText("TManager", "Getrennt."));
}

// There is one place for a waiting job: a later request replaces an earlier one that has not
// started.
void TManager::RequestJob(JobCode code)
{
    pendingJob = code;
}

void TManager::StartPendingJob()
{
    if (pendingJob == NoJob)
        return;
    retry.EndReadBack();
    StartJob(pendingJob);
    pendingJob = NoJob;
}

bool TManager::StartUpdate(TUpdate* update)
{
    if (image != nullptr)
        return false;
    image = update;
    retry.Begin(update != nullptr ? update->Size() / TUpdate::kBlockSize : 0);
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
        // Has to come before the job is cleared, because Fail notes the current job in the
        // failure.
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
            retry.StartReadBack(image != nullptr);
            image = nullptr;
        }
        paket.TagNext(TagOf(code, kIdentityFirst, kIdentityLast));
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
        paket.TagNext(TagOf(t.job, t.first, t.last));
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
    FrameTag tag = TagOf(SendBlock, kFirmwareBlockRow, kFirmwareBlockRow);
    tag.block = static_cast<uint16_t>(image->Position() / TUpdate::kBlockSize);
    tag.blocks = static_cast<uint16_t>(image->Size() / TUpdate::kBlockSize);
    if (tag.blocks < tag.block)
        tag.block = tag.blocks = 0;
    paket.TagNext(tag);
    jobSent = paket.WriteRange(&deviceRegisters, kBlockTicks, kFirmwareBlockRow, kFirmwareBlockRow);
}

void TManager::EvaluateJob()
{
    if (job == RetryPause) {
        retry.CountPause();
        if (!retry.Pausing())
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
        if (image != nullptr && retry.ChecksAfterBegin()) {
            StartBlockCheck();
        } else if (image != nullptr) {
            StartJob(SendBlock);
        } else {
            job = NoJob;
        }
        break;
    case CheckBlockNumber: {
        uint16_t number = 0;
        const bool known = deviceRegisters.GetU16(kBlockNumberRow, number);
        StartRetryJob(image != nullptr ? retry.BlockChecked(known, number, *image) : NoJob);
        break;
    }
    case ProbeMode:
        if (retry.ProbeFor() == StartFirmware && deviceRegisters.IsFirmwareMode()) {
            SetStatus(TrText("TManager", "Starte Firmware..."));
            StartJob(ReadIdentity);
        } else {
            StartJob(retry.ProbeFor());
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
        if (next == SendBlock && image != nullptr && retry.ChecksAfterBlock(*image)) {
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

// A failed step of a firmware update is tried again while the retry machine allows it; one that
// was not sent waits before the link is brought back.
bool TManager::RetryUpdateStep()
{
    using Outcome = TUpdateRetry::Outcome;
    const Outcome outcome = !jobSent            ? Outcome::NotSent
        : paket.State() == PaketState::TimedOut ? Outcome::TimedOut
        : paket.State() == PaketState::Invalid  ? Outcome::Invalid
                                                : Outcome::Unfinished;
    if (!retry.Take(job, outcome, image))
        return false;
    if (retry.Pausing()) {
        job = RetryPause;
        return true;
    }
    RetryAfterPause();
    return true;
}

void TManager::RetryAfterPause()
{
    job = NoJob;
    StartRetryJob(retry.AfterPause(image));
}

void TManager::StartRetryJob(JobCode next)
{
    if (next == CheckBlockNumber)
        StartBlockCheck();
    else if (next == NoJob)
        job = NoJob;
    else
        StartJob(next);
}

void TManager::StartBlockCheck()
{
    job = CheckBlockNumber;
    jobSent = false;
    paket.TagNext(TagOf(CheckBlockNumber, kBootloaderStateRow, kBlockNumberRow));
    jobSent = paket.ReadRange(&deviceRegisters, kBlockTicks, kBootloaderStateRow, kBlockNumberRow);
}

// Every failure is logged, but only the first is kept until ClearFailure, as later ones are mostly
// its result. Call it while job still names the failed job.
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
    // An adapter can fail without any job having failed; then the failure names no job.
    if (failure.kind == JobFailure::Kind::None && !adapter.Failure().empty())
        return JobFailure{JobFailure::Kind::Adapter, JobCode::NoJob, adapter.Failure()};
    return failure;
}

// Both have to be cleared, or Failure would go on reporting the adapter's old one.
void TManager::ClearFailure()
{
    failure = JobFailure{};
    adapter.ClearFailure();
}

std::span<const Transfer> Transfers()
{
    return kTransfers;
}

bool ChainReads(const TRegister& registers, int row)
{
    for (const Transfer& t : kTransfers) {
        if ((t.job == ReadStatus || t.job == ReadExtended) && t.mode == Mode::Firmware && row >= t.first
            && row <= t.last && Applies(t.variant, registers))
            return true;
    }
    return false;
}

bool ChainReadsExtended(const TRegister& registers)
{
    for (const Transfer& t : kTransfers) {
        if (t.job == ReadExtended && t.mode == Mode::Firmware && Applies(t.variant, registers))
            return true;
    }
    return false;
}
