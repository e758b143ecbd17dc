#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Ftdi.h"
#include "JobCode.h"
#include "Log.h"
#include "Paket.h"
#include "Register.h"
#include "Update.h"
#include "UpdateRetry.h"

enum class LinkState : int32_t { Idle = 0, Scanning = 1, Connected = 2, ConnectPending = 3 };

struct BinderHooks { // the output binder's operations
    std::function<void()> refresh; // show the register table in the window
    std::function<void()> collectEdits; // copy edits into the table; may throw EConvertError (core/Convert.h)
    // Rows first..last, with the edits collected for them, were written and answered well.
    std::function<void(int first, int last)> written = nullptr;
};

// Why a job chain ended early: the first failure the manager or its adapter logged since
// TManager::ClearFailure, typed, with the text of its log line (without the level).
struct JobFailure {
    enum class Kind {
        None,
        Adapter, // a driver call of the adapter failed ("ERR: ...")
        NoAnswer, // the controller's answer was missing or broken
        BadInput, // an input held a value the register cannot take
        NotRead, // the rows to write were not read from this controller since its connect
    };
    Kind kind = Kind::None;
    JobCode job = JobCode::NoJob; // the job that failed (NoJob for an adapter failure outside one)
    std::string text;
};

struct Transfer;

// The device manager: owns the transaction engine and, tick by tick, runs the bus
// scan, opens a device connection or evaluates the current job and starts the next.
// Nothing here waits for the controller; the window only records requests.
class TManager {
public:
    TManager(TLog& log, TFtdi& adapter, std::function<void(const std::string&)> appendDevice,
        TRegister& deviceRegisters, BinderHooks binder, std::function<void(const std::string&)> setStatus);
    TManager(const TManager&) = delete;
    TManager& operator=(const TManager&) = delete;

    // One step per 10 ms tick. An ETcpError raised while a request is sent passes out.
    void Tick();
    bool StartScan();
    bool Connect(uint8_t slaveAddress);
    void Disconnect();
    void RequestJob(JobCode job);
    void StartPendingJob();
    // Fails while an image is attached; otherwise attaches image (may be null) and requests job 6.
    bool StartUpdate(TUpdate* image);
    bool IsConnected() const { return linkState == LinkState::Connected; }
    bool IsUpdating() const { return image != nullptr; }
    // An update with retries counts until the reads after its firmware start are done.
    bool IsUpdateRetrying() const { return retry.Active(image != nullptr); }
    // Up to `budget` retries in all for each firmware update started from now on; 0 (the default)
    // ends an update at its first failed step. A failed block is only resent or skipped on the
    // strength of the bootloader's block number after this update showed that it counts.
    void SetUpdateRetries(int budget) { retry.SetBudget(budget); }
    int UpdateRetries() const { return retry.Budget(); }
    int RetriesUsed() const { return retry.Used(); }
    // Told of every retry right after its log line.
    void SetRetryListener(std::function<void(const UpdateRetry&)> listener) { retry.SetListener(std::move(listener)); }
    // Asked to bring the link back before a step is tried again; `answered` is false when the
    // failed step could not be sent or got no answer at all.
    void SetRelink(std::function<void(bool answered)> hook) { retry.SetRelink(std::move(hook)); }
    TPaket& GetPaket() { return paket; }
    // The first failure since ClearFailure (Kind::None when none); the log has it as well.
    JobFailure Failure() const;
    void ClearFailure();

    LinkState LinkStateNow() const { return linkState; }
    JobCode Job() const { return job; }
    JobCode PendingJob() const { return pendingJob; }
    uint8_t SlaveAddress() const { return slaveAddress; }
    // How far the bus scan is: the addresses probed so far (the probe in progress included)
    // out of ScanAddresses(); 0 when no scan runs.
    int ScanProbed() const;
    int ScanAddresses() const { return static_cast<int>(scanLast - kScanFirst + 1); }
    // The bus scan's wait for each probe in ms over RTU (RTU over TCP too) and over Modbus TCP;
    // 0 keeps the window's 20 and 100 ticks. Taken by the next scan.
    void SetScanWaitMs(uint32_t overRtu, uint32_t overTcp);
    uint32_t ScanWaitMs(bool overTcp) const { return overTcp ? scanWaitTcpMs : scanWaitRtuMs; }
    // The last address the bus scan probes, 2 to 99 (default 99).
    void SetScanLast(uint8_t last);
    // Off (the window's way): a late Modbus TCP answer to a probe is only counted, and the log
    // says so once a scan has seen two. On: its lateness (a quarter more) becomes the probe
    // wait, the address is probed again unless the answer was a gateway's "nothing there"
    // (exception 0A or 0B), and so is each silent one probed with a shorter wait than the last.
    void SetScanFollowsLateAnswers(bool on) { followLate = on; }
    // What the last scan saw of late answers and the probe wait it ended with, in ms.
    struct ScanLateness {
        uint32_t answers = 0;
        uint32_t longestMs = 0;
        uint32_t waitMs = 0;
    };
    ScanLateness ScanLate() const { return {lateAnswers, longestLateMs, probeWaitMs}; }

private:
    void ScanStep();
    void JudgeProbe();
    bool NextProbe(uint8_t& address);
    uint32_t ProbeTicks();
    void OnLateAnswer(const LateAnswer& late);
    void StartJob(JobCode code);
    void EvaluateJob();
    bool StartTransfer(JobCode code, bool bootloader);
    void StartBlock();
    bool CollectEdits();
    bool ReadSinceConnect(const Transfer& t) const;
    void SetStatus(const std::string& text);
    bool RetryUpdateStep();
    void RetryAfterPause();
    // Starts the job the retry machine named: CheckBlockNumber reads the block number, NoJob ends.
    void StartRetryJob(JobCode next);
    void StartBlockCheck();
    // Logs a failure of the current job and keeps it, unless an earlier one is kept.
    void Fail(JobFailure::Kind kind, int level, const std::string& text);

    TLog& log;
    TFtdi& adapter;
    TPaket paket;
    TRegister scanRegisters;
    TRegister& deviceRegisters;
    BinderHooks binder;
    TUpdate* image = nullptr;
    std::function<void(const std::string&)> statusBar;
    LinkState linkState = LinkState::Idle;
    JobCode job = JobCode::NoJob;
    JobCode pendingJob = JobCode::NoJob;
    uint8_t slaveAddress = 0;
    static constexpr uint32_t kScanFirst = 2; // the addresses a bus scan probes
    static constexpr uint32_t kScanLast = 99;
    uint32_t scanNext = kScanFirst;
    uint32_t scanLast = kScanLast;
    uint32_t scanWaitRtuMs = 0;
    uint32_t scanWaitTcpMs = 0;
    bool followLate = false;
    // What the scan knows of each address, for probing one again after a late answer.
    enum class Probed : uint8_t { Not, Found, Absent, Silent };
    struct ScanAddress {
        Probed result = Probed::Not;
        uint32_t waitMs = 0; // the wait a silent probe of it had
        uint8_t repeats = 0;
        bool again = false; // a late answer asks for another probe
    };
    std::array<ScanAddress, kScanLast + 1> scanAddresses{};
    uint8_t probing = 0; // the address of the probe in progress, 0 before the first
    uint32_t probeWaitMs = 0;
    uint32_t raisedWaitMs = 0;
    uint32_t lateAnswers = 0;
    uint32_t longestLateMs = 0;
    bool lateLogged = false;
    uint8_t requestedAddress = 0;
    std::function<void(const std::string&)> deviceList;
    // True once the current job's request went out; a Done left over from the
    // previous step never counts for a job whose request was not sent.
    bool jobSent = false;
    const Transfer* transfer = nullptr; // the table row of the current job's transaction
    // Rows answered by the connected controller since its connect: the shared table may still
    // hold another controller's values in the rest, which a write must never carry.
    std::bitset<kRegisterCount> readRows;
    uint32_t readRowsTcp = 0; // the engine's TcpChanges() when readRows was begun

    TUpdateRetry retry;
    JobFailure failure;
};

// One transaction of a job: in which mode and for which product variant it applies, which
// rows it moves, whether the window's edits are collected first and which command value is
// set just before the write (row -1: none).
struct Transfer {
    enum class Mode { Firmware, Bootloader };
    enum class Variant { Any, Standard, StandardV4, Basic };
    enum class Direction { Read, Write };

    JobCode job;
    Mode mode;
    Variant variant;
    Direction direction;
    int first;
    int last;
    uint32_t timeout;
    bool collectEdits;
    int commandRow;
    uint16_t commandValue;
};

// The manager's table of transactions, one row per job, mode and variant.
std::span<const Transfer> Transfers();

// Whether the read chain reads `row` of this controller in firmware mode: the status block, and
// the extended block where the controller has one (ChainReadsExtended).
bool ChainReads(const TRegister& registers, int row);
bool ChainReadsExtended(const TRegister& registers);
