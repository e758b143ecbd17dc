#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Convert.h"
#include "Crc16.h"
#include "EnglishTexts.h"
#include "InMemoryController.h"
#include "Manager.h"
#include "TcpClient.h"
#include "Update.h"

using enum JobCode;

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kSlave = 7;

Request R(uint16_t start, uint16_t quantity, uint8_t slave = kSlave)
{
    return Request{slave, 3, start, quantity};
}

Request W(uint16_t start, uint16_t quantity, uint8_t slave = kSlave)
{
    return Request{slave, 16, start, quantity};
}

struct Identity {
    uint16_t mode;
    uint16_t type;
    uint16_t version;
};
constexpr Identity kStandard3{1, 1, 3};
constexpr Identity kStandard4{1, 1, 4};
constexpr Identity kBasic{1, 2, 3};
constexpr Identity kBootloader{0, 1, 4};

const std::string kNoAnswerLine = " 2 - Keine oder fehlerhafte Antwort vom Gerät.";
const std::string kUnfinishedLine = " 4 - Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. "
                                    "\"Auslesen\" und danach erneut \"Firmware-Update\" beendet das Update.";

class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() { adapter.Open(BusDriver::kSerial); }

    // One tick of the main timer; the controller's answers travel in between.
    void Tick()
    {
        ++ticks;
        manager.Tick();
        driver.Advance();
        tcp.Advance();
    }
    // Ticks until no job runs or waits; returns the ticks taken.
    int RunUntilSettled(int limit = 2000)
    {
        int n = 0;
        do {
            Tick();
            ++n;
        } while (n < limit && (manager.Job() != NoJob || manager.PendingJob() != NoJob || manager.GetPaket().IsBusy()));
        return n;
    }
    void ConnectTo(Identity identity)
    {
        controller.SetIdentity(identity.mode, identity.type, identity.version);
        manager.Connect(kSlave);
        RunUntilSettled();
    }
    void ForgetHistory()
    {
        controller.requests.clear();
        controller.payloads.clear();
        statuses.clear();
        refreshes = 0;
        driver.writeTicks.clear();
    }

    std::vector<std::string> logLines;
    TLog log{[this](const std::string& line) { logLines.push_back(line); }};
    InMemoryController controller{kSlave};
    Wire wire; // RS485 line
    Wire tcpWire; // TCP connection
    BusDriver driver{controller, &wire};
    TcpPeer tcp{controller, tcpWire};
    TFtdi adapter{log, driver};
    TRegister deviceRegisters;
    std::vector<std::string> devices;
    std::vector<std::string> statuses;
    int refreshes = 0;
    std::function<void()> collect;
    std::vector<std::pair<int, int>> writtenRows; // as told to the binder
    TManager manager{log, adapter, [this](const std::string& text) { devices.push_back(text); }, deviceRegisters,
        BinderHooks{[this] { ++refreshes; },
            [this] {
                if (collect)
                    collect();
            },
            [this](int first, int last) { writtenRows.emplace_back(first, last); }},
        [this](const std::string& text) { statuses.push_back(text); }};
    int ticks = 0;
};

// Keeps the tag of every frame the engine reports, with its direction and outcome.
struct TagLog : IFrameObserver {
    struct Seen {
        FrameDirection direction;
        FrameOutcome outcome;
        JobCode job;
        int first;
        int last;
        int block;
        int blocks;
        bool operator==(const Seen&) const = default;
    };
    void OnFrame(const FrameRecord& f) override
    {
        seen.push_back({f.direction, f.outcome, static_cast<JobCode>(f.tag.job), f.tag.firstRow, f.tag.lastRow,
            f.tag.block, f.tag.blocks});
    }
    std::vector<Seen> seen;
};

void PrintTo(const TagLog::Seen& s, std::ostream* os)
{
    *os << (s.direction == FrameDirection::Request ? "request" : "answer") << " outcome " << static_cast<int>(s.outcome)
        << " job " << s.job << " rows " << s.first << ".." << s.last << " block " << s.block << "/" << s.blocks;
}

constexpr auto kRequest = FrameDirection::Request;
constexpr auto kAnswer = FrameDirection::Answer;

// The manager names each transaction when it starts it; the request and its answer (or its
// time-out) carry that name, so that nobody has to guess the job back from the rows.
TEST_F(ManagerTest, EveryFrameOfATransactionCarriesTheTagOfTheJobThatStartedIt)
{
    TagLog tags;
    manager.GetPaket().SetFrameObserver(&tags);
    ConnectTo(kStandard4);
    using S = TagLog::Seen;
    const FrameOutcome sent = FrameOutcome::Sent;
    const FrameOutcome ok = FrameOutcome::Ok;
    EXPECT_EQ(tags.seen,
        (std::vector<S>{{kRequest, sent, ReadIdentity, 0, 4, 0, 0}, {kAnswer, ok, ReadIdentity, 0, 4, 0, 0},
            {kRequest, sent, ReadStatus, 5, 43, 0, 0}, {kAnswer, ok, ReadStatus, 5, 43, 0, 0},
            {kRequest, sent, ReadExtended, 47, 61, 0, 0}, {kAnswer, ok, ReadExtended, 47, 61, 0, 0}}));

    tags.seen.clear();
    controller.answer = InMemoryController::Answer::Silent;
    manager.RequestJob(ResetFault);
    RunUntilSettled();
    EXPECT_EQ(tags.seen,
        (std::vector<S>{
            {kRequest, sent, ResetFault, 45, 45, 0, 0}, {kAnswer, FrameOutcome::TimedOut, ResetFault, 45, 45, 0, 0}}));

    // A transaction started past the manager is untagged, not taken for the manager's last one.
    tags.seen.clear();
    controller.answer = InMemoryController::Answer::Normal;
    ASSERT_TRUE(manager.GetPaket().ReadRange(&deviceRegisters, 100, 5, 43));
    RunUntilSettled();
    ASSERT_EQ(tags.seen.size(), 2u);
    EXPECT_EQ(tags.seen[0].job, NoJob);
    EXPECT_EQ(tags.seen[1].job, NoJob);
    EXPECT_EQ(tags.seen[1].first, -1);
    manager.GetPaket().SetFrameObserver(nullptr);
}

constexpr auto kBootloaderStartWithoutImage = static_cast<JobCode>(-1); // StartUpdate without an image

struct MemoryValue {
    uint16_t address;
    uint16_t value;
};

struct ChainCase {
    const char* name;
    Identity identity;
    JobCode job; // NoJob: the connection's own chain
    std::vector<Request> requests;
    std::vector<std::string> statuses;
    int refreshes;
    std::vector<MemoryValue> written; // controller memory after the chain
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManagerChainTest : public ManagerTest, public ::testing::WithParamInterface<ChainCase> { };

TEST_P(ManagerChainTest, SendsTheChainOfRequestsWithItsStatusTexts)
{
    const ChainCase& c = GetParam();
    controller.readsBeforeBoot = 1;
    // The window's edits as CollectEdits copies them: Modbus charging current and RS485 baud code.
    collect = [this] {
        deviceRegisters.SetU16(35, 1234);
        deviceRegisters.SetU16(41, 5);
    };
    if (c.job == NoJob) {
        controller.SetIdentity(c.identity.mode, c.identity.type, c.identity.version);
        manager.Connect(kSlave);
        Tick();
        EXPECT_TRUE(manager.IsConnected());
        RunUntilSettled();
    } else {
        ConnectTo(c.identity);
        ForgetHistory();
        if (c.job == kBootloaderStartWithoutImage)
            ASSERT_TRUE(manager.StartUpdate(nullptr));
        else
            manager.RequestJob(c.job);
        Tick();
        EXPECT_EQ(manager.PendingJob(), NoJob);
        RunUntilSettled();
    }
    EXPECT_EQ(controller.requests, c.requests);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(manager.Job(), NoJob);
    for (const MemoryValue& m : c.written)
        EXPECT_EQ(controller.U16(m.address), m.value) << "address " << m.address;
}

const std::string kGetrennt = "Getrennt.";
const std::string kFirmware = "Verbunden mit Firmware.";

INSTANTIATE_TEST_SUITE_P(Chains, ManagerChainTest,
    ::testing::Values(
        ChainCase{"RefreshStandardVersion3", kStandard3, NoJob, {R(1, 12), R(25, 43)}, {kGetrennt, kFirmware}, 2, {}},
        ChainCase{"RefreshStandardVersion4", kStandard4, NoJob, {R(1, 12), R(25, 43), R(117, 15)},
            {kGetrennt, kFirmware}, 3, {}},
        ChainCase{"RefreshBasic", kBasic, NoJob, {R(1, 12), R(25, 43), R(123, 20)}, {kGetrennt, kFirmware}, 3, {}},
        ChainCase{"RefreshBootloader", kBootloader, NoJob, {R(1, 12), R(567, 3)},
            {kGetrennt, "Verbunden mit Bootloader."}, 2, {}},
        ChainCase{
            "WriteSettingsStandardVersion4", kStandard4, WriteSettings, {W(51, 27), W(125, 9)}, {}, 2, {{93, 1234}}},
        ChainCase{"WriteSettingsStandardVersion3", kStandard3, WriteSettings, {W(51, 27)}, {}, 1, {{93, 1234}}},
        ChainCase{"WriteSettingsBasic", kBasic, WriteSettings, {W(63, 20), W(125, 2)}, {}, 2, {{93, 1234}}},
        ChainCase{"SaveRs485", kStandard4, SaveRs485, {W(105, 4)}, {"RS485-Einstellungen gespeichert."}, 1,
            {{105, 5}, {111, 1}}},
        ChainCase{
            "ResetFault", kStandard4, ResetFault, {W(113, 1)}, {"Fehler erfolgreich zurückgesetzt."}, 1, {{113, 1}}},
        ChainCase{"StartFirmwareInFirmwareModeSendsNothing", kStandard4, StartFirmware, {}, {}, 0, {}},
        ChainCase{"StartFirmwareFromBootloader", kBootloader, StartFirmware,
            {W(501, 1), R(1, 12), R(25, 43), R(117, 15)}, {"Starte Firmware...", kFirmware}, 4, {{501, 2}}},
        ChainCase{"BootloaderStartWithoutImage", kStandard4, kBootloaderStartWithoutImage,
            {W(115, 1), R(1, 12), R(1, 12), R(567, 3)}, {"Warte auf Antwort vom Bootloader...", "Bootloader aktiv."}, 4,
            {{115, 1}, {1, 0}}},
        ChainCase{"BootloaderStartWithoutImageInBootloaderSendsNothing", kBootloader, kBootloaderStartWithoutImage, {},
            {}, 0, {}},
        ChainCase{"ResetFaultInBootloaderSendsNothing", kBootloader, ResetFault, {}, {}, 0, {}},
        ChainCase{"SaveRs485InBootloaderSendsNothing", kBootloader, SaveRs485, {}, {}, 0, {}},
        ChainCase{"WriteSettingsInBootloaderSendsNothing", kBootloader, WriteSettings, {}, {}, 0, {}},
        ChainCase{"WriteExtendedSettingsInBootloaderSendsNothing", kBootloader, WriteExtendedSettings, {}, {}, 0, {}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, ChainRunsWithoutPauseBetweenItsJobs)
{
    wire.delays = {1};
    controller.SetIdentity(1, 1, 4);
    manager.Connect(kSlave);
    RunUntilSettled();
    // Answer after 1 tick, 3 quiet ticks: each successor goes out in the tick its predecessor ends.
    EXPECT_EQ(driver.writeTicks, (std::vector<int>{1, 5, 9}));
}

TEST_F(ManagerTest, UnansweredIdentityReadIsRepeatedAfterEachTimeOutWithoutLogLine)
{
    controller.answer = InMemoryController::Answer::Silent;
    manager.Connect(kSlave);
    Tick();
    EXPECT_TRUE(manager.IsConnected());
    while (ticks < 250)
        Tick();
    EXPECT_EQ(driver.writeTicks, (std::vector<int>{1, 101, 201}));
    EXPECT_EQ(statuses, std::vector<std::string>{kGetrennt});
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(manager.Job(), ReadIdentity);
}

// Each kind of transaction waits its own time-out, to the tick, before a silent controller
// counts as failed: 150 ticks for block reads and bootloader writes, 200 for settings and
// command writes (measured like the identity read's 100 above: from the tick that sends).
TEST_F(ManagerTest, SilentControllerFailsEachJobAfterItsOwnTimeOutToTheTick)
{
    struct Case {
        const char* what;
        Identity identity;
        JobCode job;
        int timeout;
    };
    const Case cases[] = {
        {"status block read", kStandard4, ReadStatus, 150},
        {"extended block read", kStandard4, ReadExtended, 150},
        {"settings write", kStandard4, WriteSettings, 200},
        {"fault reset", kStandard4, ResetFault, 200},
        {"RS485 save", kStandard4, SaveRs485, 200},
        {"bootloader start", kStandard4, StartBootloader, 200},
        {"firmware start in the bootloader", kBootloader, StartFirmware, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.answer = InMemoryController::Answer::Normal;
        ConnectTo(c.identity);
        ForgetHistory();
        logLines.clear();
        controller.answer = InMemoryController::Answer::Silent;
        manager.RequestJob(c.job);
        Tick();
        ASSERT_FALSE(driver.writeTicks.empty());
        const int sent = driver.writeTicks.back();
        while (logLines.empty() && ticks < sent + 400)
            Tick();
        EXPECT_EQ(ticks - sent, c.timeout);
        EXPECT_EQ(logLines, std::vector<std::string>{kNoAnswerLine});
        EXPECT_EQ(manager.Job(), NoJob);
    }
}

TEST_F(ManagerTest, FailedTransactionEndsTheChainWithOneLogLine)
{
    for (InMemoryController::Answer answer :
        {InMemoryController::Answer::Silent, InMemoryController::Answer::Corrupt}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ConnectTo(kStandard4);
        ForgetHistory();
        logLines.clear();
        manager.ClearFailure();
        controller.answer = answer;
        manager.RequestJob(WriteSettings);
        RunUntilSettled();
        controller.answer = InMemoryController::Answer::Normal;
        EXPECT_EQ(controller.requests, std::vector<Request>{W(51, 27)});
        EXPECT_EQ(logLines, std::vector<std::string>{kNoAnswerLine});
        // The same failure, typed, for a caller that must not read it back out of the log.
        EXPECT_EQ(manager.Failure().kind, JobFailure::Kind::NoAnswer);
        EXPECT_EQ(manager.Failure().job, WriteSettings);
        EXPECT_EQ(" 2 - " + manager.Failure().text, kNoAnswerLine);
        manager.ClearFailure();
        EXPECT_EQ(manager.Failure().kind, JobFailure::Kind::None);
        EXPECT_TRUE(manager.Failure().text.empty());
        EXPECT_TRUE(statuses.empty());
        EXPECT_EQ(refreshes, 0);
    }
}

// The table still holds the values of the previous connection where a read of this one failed:
// a write that would carry any of them sends nothing and says to read first; a command, which
// carries only its own value, still goes out.
TEST_F(ManagerTest, WriteOfRowsNotReadSinceTheConnectSendsNothing)
{
    const std::string readFirst = " 4 - Nichts gesendet: Die Einstellungen wurden seit dem Verbinden nicht von "
                                  "dieser Ladesteuerung gelesen. Bitte zuerst \"Auslesen\".";
    struct Case {
        const char* what;
        uint16_t failingRead; // start address of the block read that fails on the new connection
        JobCode job;
        std::vector<Request> sent;
        JobCode refused; // NoJob: nothing refused
    };
    const Case cases[] = {
        {"settings, status block unread", 25, WriteSettings, {}, WriteSettings},
        {"settings, extended block unread", 117, WriteSettings, {W(51, 27)}, WriteExtendedSettings},
        {"RS485, status block unread", 25, SaveRs485, {}, SaveRs485},
        {"RS485, extended block unread", 117, SaveRs485, {W(105, 4)}, NoJob},
        {"fault reset, status block unread", 25, ResetFault, {W(113, 1)}, NoJob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.policy = nullptr;
        ConnectTo(kStandard4);
        controller.policy = [&c](const Request& r, size_t) {
            return r.function == 3 && r.start == c.failingRead ? InMemoryController::Answer::Busy
                                                               : InMemoryController::Answer::Normal;
        };
        manager.Connect(kSlave);
        RunUntilSettled();
        ForgetHistory();
        logLines.clear();
        manager.ClearFailure();
        manager.RequestJob(c.job);
        RunUntilSettled();
        EXPECT_EQ(controller.requests, c.sent);
        if (c.refused == NoJob) {
            EXPECT_TRUE(logLines.empty());
            continue;
        }
        EXPECT_EQ(logLines, std::vector<std::string>{readFirst});
        EXPECT_EQ(manager.Failure().kind, JobFailure::Kind::NotRead);
        EXPECT_EQ(manager.Failure().job, c.refused);
        EXPECT_TRUE(manager.IsConnected());
    }
}

// The binder hears which rows of collected edits were written, so that it shows the table there
// again; only after the controller answered the write, and never for a write of no edits.
TEST_F(ManagerTest, WrittenEditsAreToldPerAnsweredWriteThatCollectedThem)
{
    using Rows = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        Identity identity;
        JobCode job;
        InMemoryController::Answer answer;
        Rows told;
    };
    const Case cases[] = {
        {"settings, standard 4", kStandard4, WriteSettings, InMemoryController::Answer::Normal, {{18, 40}, {51, 59}}},
        {"settings, basic", kBasic, WriteSettings, InMemoryController::Answer::Normal, {{24, 39}, {51, 52}}},
        {"settings, standard 3", kStandard3, WriteSettings, InMemoryController::Answer::Normal, {{18, 40}}},
        {"RS485 save", kStandard4, SaveRs485, InMemoryController::Answer::Normal, {{41, 44}}},
        {"fault reset writes no edits", kStandard4, ResetFault, InMemoryController::Answer::Normal, {}},
        {"a read", kStandard4, ReadIdentity, InMemoryController::Answer::Normal, {}},
        {"settings unanswered", kStandard4, WriteSettings, InMemoryController::Answer::Silent, {}},
        {"settings answered wrongly", kStandard4, WriteSettings, InMemoryController::Answer::Corrupt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.answer = InMemoryController::Answer::Normal;
        ConnectTo(c.identity);
        writtenRows.clear();
        controller.answer = c.answer;
        manager.RequestJob(c.job);
        RunUntilSettled();
        EXPECT_EQ(writtenRows, c.told);
    }
    controller.answer = InMemoryController::Answer::Normal;
}

TEST_F(ManagerTest, RefreshOfTheWindowFollowsAnAwaitReadStillShowingFirmware)
{
    controller.readsBeforeBoot = 2;
    ConnectTo(kStandard4);
    ForgetHistory();
    manager.StartUpdate(nullptr);
    RunUntilSettled();
    EXPECT_EQ(controller.requests, (std::vector<Request>{W(115, 1), R(1, 12), R(1, 12), R(1, 12), R(567, 3)}));
    EXPECT_EQ(refreshes, 5);
}

TEST_F(ManagerTest, ConversionErrorEndsTheWritingJobOnceWithoutSending)
{
    struct Case {
        const char* what;
        JobCode job;
        int failingCollect; // the call of CollectEdits that throws, from 0
        std::string text;
        JobCode requestedMeanwhile; // asked for while the chain runs; kept, it runs once the chain has ended
        std::vector<Request> requests;
    };
    const Case cases[] = {
        {"RS485 save", SaveRs485, 0, "12a", NoJob, {}},
        {"settings, empty edit", WriteSettings, 0, "", NoJob, {}},
        {"extended settings after the settings", WriteSettings, 1, "x", ResetFault, {W(51, 27), W(113, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectTo(kStandard4);
        ForgetHistory();
        logLines.clear();
        int calls = 0;
        collect = [&] {
            if (calls++ == c.failingCollect)
                throw EConvertError(c.text);
        };
        manager.RequestJob(c.job);
        Tick();
        if (c.requestedMeanwhile != NoJob)
            manager.RequestJob(c.requestedMeanwhile);
        RunUntilSettled();
        for (int i = 0; i < 300; ++i)
            Tick();
        EXPECT_EQ(controller.requests, c.requests);
        EXPECT_EQ(logLines, std::vector<std::string>{" 4 - Ungültiger Wert: " + c.text});
        EXPECT_EQ(manager.Failure().kind, JobFailure::Kind::BadInput);
        EXPECT_EQ(manager.Failure().text, "Ungültiger Wert: " + c.text);
        manager.ClearFailure();
        EXPECT_EQ(manager.Job(), NoJob);
        EXPECT_EQ(manager.PendingJob(), NoJob);
        EXPECT_EQ(calls, c.failingCollect + 1);
        collect = nullptr;
    }
}

TEST_F(ManagerTest, SuccessorRefusedByTheEngineFailsAtTheNextTick)
{
    controller.SetIdentity(1, 1, 4);
    driver.failWriteNumber = 1; // the status read of job 3
    manager.Connect(kSlave);
    RunUntilSettled();
    EXPECT_EQ(controller.requests, std::vector<Request>{R(1, 12)});
    EXPECT_EQ(logLines, (std::vector<std::string>{" 0 - ERR: Send FT_Write", kNoAnswerLine}));
    // The adapter's failure came first, so it is the one told.
    EXPECT_EQ(manager.Failure().kind, JobFailure::Kind::Adapter);
    EXPECT_EQ(manager.Failure().job, ReadStatus);
    EXPECT_EQ(manager.Failure().text, "ERR: Send FT_Write");
    EXPECT_EQ(manager.GetPaket().State(), PaketState::Idle);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ManagerTest, TcpErrorWhileSendingPassesOutOfTickAndTheJobCountsAsFailed)
{
    manager.GetPaket().AttachTcp(&tcp);
    tcp.throwOnWrite = 1; // the status read of job 3
    controller.SetIdentity(1, 1, 4);
    manager.Connect(kSlave);
    bool thrown = false;
    for (int i = 0; i < 20 && !thrown; ++i) {
        try {
            Tick();
        } catch (const ETcpError&) {
            thrown = true;
        }
    }
    ASSERT_TRUE(thrown);
    EXPECT_EQ(manager.Job(), ReadStatus);
    EXPECT_TRUE(logLines.empty());
    // The Done of the identity read is still in the engine; it must not count for job 3.
    Tick();
    EXPECT_EQ(logLines, std::vector<std::string>{kNoAnswerLine});
    RunUntilSettled();
    EXPECT_EQ(controller.requests, std::vector<Request>{R(1, 12)});
    EXPECT_EQ(manager.Job(), NoJob);
}

TEST_F(ManagerTest, OnlyTheLastRequestMadeDuringAChainStartsWhenItEnds)
{
    ConnectTo(kStandard4);
    ForgetHistory();
    manager.RequestJob(ReadIdentity);
    Tick();
    manager.RequestJob(ResetFault);
    manager.RequestJob(SaveRs485);
    EXPECT_EQ(manager.Job(), ReadIdentity);
    RunUntilSettled();
    EXPECT_EQ(controller.requests, (std::vector<Request>{R(1, 12), R(25, 43), R(117, 15), W(105, 4)}));

    ForgetHistory();
    manager.RequestJob(ReadIdentity);
    Tick();
    manager.RequestJob(ResetFault);
    manager.RequestJob(NoJob);
    RunUntilSettled();
    EXPECT_EQ(controller.requests, (std::vector<Request>{R(1, 12), R(25, 43), R(117, 15)}));
}

TEST_F(ManagerTest, StartUpdateFailsWhileAnImageIsAttached)
{
    TUpdate image(ProgressSink{});
    ConnectTo(kStandard4);
    EXPECT_TRUE(manager.StartUpdate(nullptr));
    EXPECT_FALSE(manager.IsUpdating());
    EXPECT_EQ(manager.PendingJob(), StartBootloader);
    manager.RequestJob(NoJob);

    ASSERT_TRUE(manager.StartUpdate(&image));
    EXPECT_TRUE(manager.IsUpdating());
    manager.RequestJob(ResetFault);
    EXPECT_FALSE(manager.StartUpdate(&image));
    EXPECT_FALSE(manager.StartUpdate(nullptr));
    EXPECT_TRUE(manager.IsUpdating());
    EXPECT_EQ(manager.PendingJob(), ResetFault);
}

TEST_F(ManagerTest, StartScanEndsTheConnectionAndDropsJobsAndImage)
{
    TUpdate image(ProgressSink{});
    ConnectTo(kStandard4);
    manager.RequestJob(ReadIdentity);
    Tick();
    ASSERT_TRUE(manager.StartUpdate(&image));
    ASSERT_TRUE(manager.GetPaket().IsBusy());
    statuses.clear();

    EXPECT_TRUE(manager.StartScan());
    EXPECT_EQ(statuses, std::vector<std::string>{kGetrennt});
    EXPECT_FALSE(manager.IsConnected());
    EXPECT_FALSE(manager.IsUpdating());
    EXPECT_EQ(manager.Job(), NoJob);
    EXPECT_EQ(manager.PendingJob(), NoJob);
    EXPECT_FALSE(manager.GetPaket().IsBusy());
}

class ManagerUpdateTest : public ManagerTest {
protected:
    ManagerUpdateTest()
    {
        for (size_t i = 0; i < file.size(); ++i)
            file[i] = static_cast<uint8_t>(0xA0 ^ (i * 13));
        path = fs::path(::testing::TempDir()) / ("kmm-manager-" + std::to_string(::getpid()) + ".bin");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // The image holds its file open, and Windows deletes no open file: let it go first.
    ~ManagerUpdateTest() override
    {
        image.Release();
        fs::remove(path);
    }

    ByteArray file = ByteArray(128);
    fs::path path;
    std::vector<int> progress;
    TUpdate image{ProgressSink{[](int) {}, [this](int v) { progress.push_back(v); }}};
};

TEST_F(ManagerUpdateTest, UpdateSendsTheImageInTwoBlocksAndStartsTheFirmware)
{
    struct Case {
        const char* what;
        Identity identity;
        std::vector<Request> prefix; // until the controller runs its bootloader
        std::vector<std::string> statuses;
    };
    const Case cases[] = {
        {"from the firmware", kStandard4, {W(115, 1), R(1, 12)},
            {"Warte auf Antwort vom Bootloader...", "Bootloader aktiv."}},
        {"from the bootloader", kBootloader, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectTo(c.identity);
        ForgetHistory();
        progress.clear();
        ASSERT_TRUE(image.Load(path));
        ASSERT_TRUE(manager.StartUpdate(&image));
        Tick();
        // A refresh asked for during the update waits for the end of its chain.
        manager.RequestJob(ReadIdentity);
        RunUntilSettled();

        std::vector<Request> expected = c.prefix;
        for (const Request& r : {W(501, 1), W(503, 32), W(503, 32), W(501, 1), R(1, 12), R(25, 43), R(117, 15),
                 R(1, 12), R(25, 43), R(117, 15)})
            expected.push_back(r);
        EXPECT_EQ(controller.requests, expected);
        const size_t firstBlock = c.prefix.size() + 1;
        ASSERT_GE(controller.payloads.size(), firstBlock + 3);
        EXPECT_EQ(controller.payloads[firstBlock - 1], (ByteArray{0x00, 0x01}));
        EXPECT_EQ(controller.payloads[firstBlock], ByteArray(file.begin(), file.begin() + 64));
        EXPECT_EQ(controller.payloads[firstBlock + 1], ByteArray(file.begin() + 64, file.end()));
        EXPECT_EQ(controller.payloads[firstBlock + 2], (ByteArray{0x00, 0x02}));

        std::vector<std::string> expectedStatuses = c.statuses;
        for (const char* s : {"Sende Update-Pakete...", "Sende Update-Pakete...", "Starte Firmware...",
                 "Verbunden mit Firmware.", "Verbunden mit Firmware."})
            expectedStatuses.push_back(s);
        EXPECT_EQ(statuses, expectedStatuses);
        EXPECT_EQ(progress, (std::vector<int>{0, 64, 128, 0}));
        EXPECT_FALSE(image.IsHeld());
        EXPECT_FALSE(manager.IsUpdating());
        EXPECT_TRUE(logLines.empty());
    }
}

TEST_F(ManagerUpdateTest, FailedBlockWriteEndsTheUpdateAndKeepsTheImageAttached)
{
    ConnectTo(kBootloader);
    ForgetHistory();
    controller.policy = [](const Request& r, size_t) {
        return r.start == 503 ? InMemoryController::Answer::Silent : InMemoryController::Answer::Normal;
    };
    ASSERT_TRUE(image.Load(path));
    ASSERT_TRUE(manager.StartUpdate(&image));
    RunUntilSettled();

    EXPECT_EQ(controller.requests, (std::vector<Request>{W(501, 1), W(503, 32)}));
    EXPECT_EQ(logLines, (std::vector<std::string>{kNoAnswerLine, kUnfinishedLine}));
    EXPECT_EQ(statuses, std::vector<std::string>{});
    EXPECT_TRUE(manager.IsUpdating());
    EXPECT_TRUE(image.IsHeld());
    EXPECT_EQ(progress, (std::vector<int>{0, 64}));
    EXPECT_FALSE(manager.StartUpdate(&image));

    manager.RequestJob(ReadIdentity);
    Tick();
    EXPECT_FALSE(manager.IsUpdating());
}

TEST_F(ManagerTest, ScanListsTheControllersFoundInAddressOrder)
{
    controller.slaves = {17, 5};
    controller.SetIdentity(1, 1, 4);
    ASSERT_TRUE(manager.StartScan());
    for (int i = 0; i < 5000 && manager.LinkStateNow() == LinkState::Scanning; ++i)
        Tick();

    EXPECT_EQ(devices, (std::vector<std::string>{"5", "17"}));
    std::vector<Request> probes;
    for (uint8_t address = 2; address <= 99; ++address)
        probes.push_back(R(1, 12, address));
    EXPECT_EQ(controller.requests, probes);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), kGetrennt);
    EXPECT_EQ(statuses.back(), "Scan beendet.");
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], "Scanne...") << i;
    EXPECT_EQ(manager.LinkStateNow(), LinkState::Idle);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ManagerTest, ScanWithoutLinkEndsOnThe99thTick)
{
    adapter.Close();
    manager.StartScan();
    for (int tick = 1; tick <= 98; ++tick) {
        Tick();
        ASSERT_EQ(statuses.back(), "Scanne...") << tick;
    }
    Tick();
    EXPECT_EQ(statuses.back(), "Scan beendet.");
    EXPECT_EQ(statuses.size(), 1u + 99u + 1u);
    EXPECT_EQ(manager.LinkStateNow(), LinkState::Idle);
    EXPECT_EQ(driver.writes, 0u);
    EXPECT_TRUE(devices.empty());
}

TEST_F(ManagerTest, ScanProbeTimeOutFollowsTheActiveLink)
{
    struct Case {
        const char* what;
        bool tcp;
        int expectedGap;
    };
    for (const Case& c : {Case{"RS485", false, 20}, Case{"TCP", true, 100}}) {
        SCOPED_TRACE(c.what);
        controller.answer = InMemoryController::Answer::Silent;
        controller.requests.clear();
        if (c.tcp)
            manager.GetPaket().AttachTcp(&tcp);
        manager.StartScan();
        std::vector<int> probeTicks;
        int tick = 0;
        while (controller.requests.size() < 3) {
            const size_t before = controller.requests.size();
            Tick();
            ++tick;
            if (controller.requests.size() > before)
                probeTicks.push_back(tick);
        }
        EXPECT_EQ(probeTicks, (std::vector<int>{1, 1 + c.expectedGap, 1 + 2 * c.expectedGap}));
        manager.GetPaket().DetachTcp();
    }
}

TEST_F(ManagerTest, ConnectDuringAProbeTakesEffectWhenTheProbeEnds)
{
    controller.slaves = {5, kSlave};
    controller.SetIdentity(1, 1, 4);
    wire.delays = {1};
    manager.StartScan();
    while (controller.requests.empty() || controller.requests.back().slave != 5)
        Tick();
    const int probeTick = ticks;
    manager.Connect(kSlave);
    Tick();
    EXPECT_EQ(manager.LinkStateNow(), LinkState::ConnectPending);
    RunUntilSettled();

    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(std::vector<Request>(controller.requests.end() - 4, controller.requests.end()),
        (std::vector<Request>{R(1, 12, 5), R(1, 12), R(25, 43), R(117, 15)}));
    EXPECT_EQ(driver.writeTicks[driver.writeTicks.size() - 3], probeTick + 4);
    EXPECT_TRUE(manager.IsConnected());
    EXPECT_EQ(statuses.back(), kFirmware);
}

// Retries: an image of six blocks, each block telling its number, against a bootloader that
// counts (or does not count) the blocks it took in row 74.
class ManagerRetryTest : public ManagerUpdateTest {
protected:
    ManagerRetryTest()
    {
        file = ByteArray(6 * 64);
        for (size_t i = 0; i < file.size(); ++i)
            file[i] = static_cast<uint8_t>(i / 64 * 16 + i % 7);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        manager.SetRetryListener([this](const UpdateRetry& retry) { retries.push_back(retry); });
    }

    // Runs an update with `budget` retries, from the bootloader unless `from` says otherwise; `fault`
    // decides the answer to the nth block write (from 1) and to the other requests by their start address.
    void Update(int budget, std::function<InMemoryController::Answer(const Request&, int block)> fault,
        Identity from = kBootloader)
    {
        controller.policy = nullptr;
        ConnectTo(from);
        ForgetHistory();
        logLines.clear();
        controller.policy = [this, fault](const Request& r, size_t) {
            blocksSeen += r.start == 503;
            return fault(r, r.start == 503 ? blocksSeen : 0);
        };
        manager.SetUpdateRetries(budget);
        ASSERT_TRUE(image.Load(path));
        ASSERT_TRUE(manager.StartUpdate(&image));
        RunUntilSettled(20000);
    }
    size_t BlockWrites() const
    {
        return static_cast<size_t>(std::count_if(controller.requests.begin(), controller.requests.end(),
            [](const Request& r) { return r.function == 16 && r.start == 503; }));
    }
    size_t StartCommands() const
    {
        size_t n = 0;
        for (size_t i = 0; i < controller.requests.size(); ++i) {
            const Request& r = controller.requests[i];
            n += r.function == 16
                && (r.start == 115 || (r.start == 501 && controller.payloads[i] == ByteArray{0x00, 0x02}));
        }
        return n;
    }

    int blocksSeen = 0;
    std::vector<UpdateRetry> retries;
};

TEST_F(ManagerRetryTest, WithoutRetriesNoBlockNumberIsReadAndTheFirstFailureEndsTheUpdate)
{
    Update(0, [](const Request&, int block) {
        return block == 3 ? InMemoryController::Answer::Corrupt : InMemoryController::Answer::Normal;
    });
    EXPECT_EQ(controller.requests, (std::vector<Request>{W(501, 1), W(503, 32), W(503, 32), W(503, 32)}));
    EXPECT_EQ(logLines, (std::vector<std::string>{kNoAnswerLine, kUnfinishedLine}));
    EXPECT_TRUE(retries.empty());
    EXPECT_TRUE(manager.IsUpdating());
}

TEST_F(ManagerRetryTest, FailedStepsAreRetriedAndTheImageArrivesWholeAndOnce)
{
    using A = InMemoryController::Answer;
    struct Retry {
        int block;
        std::string cause;
        std::string action;
    };
    struct Case {
        const char* what;
        bool counts;
        Identity from;
        std::function<A(const Request&, int)> fault;
        size_t blockWrites; // every block write the controller saw, taken or not
        size_t starts; // bootloader and firmware start commands the controller saw
        int used; // retries used, also those told only inside a later retry's cause
        std::vector<Retry> retries; // as reported, in order
    };
    // The nth request (from 1) to one start address gets its answer; every other request a normal one.
    struct Fault {
        uint16_t start;
        int nth;
        A answer;
    };
    const auto script = [](std::vector<Fault> faults) {
        return [faults, seen = std::make_shared<std::map<uint16_t, int>>()](const Request& r, int) {
            const int n = ++(*seen)[r.start];
            for (const Fault& f : faults) {
                if (f.start == r.start && f.nth == n)
                    return f.answer;
            }
            return A::Normal;
        };
    };
    constexpr uint16_t kBlock = 503;
    constexpr uint16_t kBlockCheck = 567;
    constexpr uint16_t kCommand = 501; // the update's begin, then the firmware start
    constexpr uint16_t kBootloaderStart = 115;
    constexpr uint16_t kIdentityRead = 1;
    const std::string lost = "fehlerhafte Antwort";
    const std::string silent = "keine Antwort";
    const std::string restart = "Blockzähler des Bootloaders nicht bestätigt, Update beginnt neu mit Block 1";
    const std::string probe = "Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig";
    const Case cases[] = {
        {"answer lost after block 3 was taken", true, kBootloader, script({{kBlock, 3, A::Corrupt}}), 6, 1, 1,
            {{3, lost, "Block übernommen, weiter mit Block 4"}}},
        {"last block taken, answer lost", true, kBootloader, script({{kBlock, 6, A::Corrupt}}), 6, 1, 1,
            {{6, lost, "Block übernommen, weiter mit dem Firmware-Start"}}},
        {"block 3 refused as busy", true, kBootloader, script({{kBlock, 3, A::Busy}}), 7, 1, 1,
            {{3, lost, "Block nicht übernommen, erneut gesendet"}}},
        {"block 3 unanswered and not taken", true, kBootloader, script({{kBlock, 3, A::Silent}}), 7, 1, 1,
            {{3, silent, "Block nicht übernommen, erneut gesendet"}}},
        {"block number does not count: begin again", false, kBootloader, script({{kBlock, 3, A::Corrupt}}), 9, 1, 1,
            {{3, lost, restart}}},
        {"first block fails before the count is confirmed", true, kBootloader, script({{kBlock, 1, A::Corrupt}}), 7, 1,
            1, {{1, lost, restart}}},
        {"begin answered busy", true, kBootloader, script({{kCommand, 1, A::Busy}}), 6, 1, 1,
            {{0, lost, "Update-Beginn erneut gesendet"}}},
        {"status read after the firmware start answered busy", true, kBootloader, script({{25, 1, A::Busy}}), 6, 1, 1,
            {{6, lost, "Lesen nach dem Firmware-Start wiederholt"}}},
        // The bootloader restarted while block 3 arrived: it lost the blocks it had and counts from 0.
        {"block number fell back to 0: begin again", true, kBootloader,
            [this](const Request&, int block) {
                if (block != 3)
                    return A::Normal;
                controller.image.clear();
                controller.SetU16(571, 0);
                return A::Silent;
            },
            9, 1, 1, {{3, silent, "Bootloader-Block zeigt 0, Update beginnt neu mit Block 1"}}},
        {"block number ran ahead of the blocks sent: begin again", true, kBootloader,
            [this](const Request&, int block) {
                if (block != 3)
                    return A::Normal;
                controller.SetU16(571, 4);
                return A::Corrupt;
            },
            9, 1, 1, {{3, lost, "Bootloader-Block zeigt 5, Update beginnt neu mit Block 1"}}},
        {"block number read in the third attempt after block 3", true, kBootloader,
            script({{kBlock, 3, A::Corrupt}, {kBlockCheck, 3, A::Busy}, {kBlockCheck, 4, A::Silent}}), 6, 1, 3,
            {{3, lost + ", Bootloader-Block erst im 3. Versuch gelesen", "Block übernommen, weiter mit Block 4"}}},
        {"block check after the begin answered busy, then block 3's answer lost", true, kBootloader,
            script({{kBlockCheck, 1, A::Busy}, {kBlock, 3, A::Corrupt}}), 6, 1, 2,
            {{0, lost, "Bootloader-Block erneut gelesen"}, {3, lost, "Block übernommen, weiter mit Block 4"}}},
        {"block check after the first block answered busy, then block 3's answer lost", true, kBootloader,
            script({{kBlockCheck, 2, A::Busy}, {kBlock, 3, A::Corrupt}}), 6, 1, 2,
            {{1, lost, "Bootloader-Block erneut gelesen"}, {3, lost, "Block übernommen, weiter mit Block 4"}}},
        {"mode read after a lost firmware start answered busy", true, kBootloader,
            script({{kCommand, 2, A::Corrupt}, {kIdentityRead, 1, A::Busy}}), 6, 1, 2,
            {{6, lost, probe}, {6, lost, "Betriebsart erneut gelesen"}}},
        {"mode read after a lost bootloader start answered busy", true, kStandard4,
            script({{kBootloaderStart, 1, A::Corrupt}, {kIdentityRead, 1, A::Busy}}), 6, 2, 2,
            {{0, lost, probe}, {0, lost, "Betriebsart erneut gelesen"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        retries.clear();
        blocksSeen = 0;
        controller.countsBlocks = c.counts;
        controller.image.clear();
        Update(3, c.fault, c.from);
        EXPECT_EQ(controller.image, file) << "the image the bootloader took";
        EXPECT_EQ(BlockWrites(), c.blockWrites);
        EXPECT_EQ(StartCommands(), c.starts);
        // No ASSERT here: one failing row must not hide the rows after it.
        EXPECT_EQ(retries.size(), c.retries.size());
        for (size_t i = 0; i < std::min(retries.size(), c.retries.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(retries[i].block, c.retries[i].block);
            EXPECT_EQ(retries[i].blocks, 6);
            EXPECT_EQ(retries[i].cause, c.retries[i].cause);
            EXPECT_EQ(retries[i].action, c.retries[i].action);
            EXPECT_EQ(retries[i].budget, 3);
        }
        if (!retries.empty()) {
            EXPECT_EQ(retries.back().used, c.used);
        }
        EXPECT_EQ(manager.RetriesUsed(), c.used);
        EXPECT_FALSE(manager.IsUpdating()) << "the firmware started and was read";
        EXPECT_TRUE(controller.U16(1) == 1);
        EXPECT_EQ(logLines.size(), c.retries.size());
        controller.SetU16(1, 0);
    }
}

TEST_F(ManagerRetryTest, CountIsConfirmedByReadingRow74AfterTheBeginAndAfterTheFirstBlock)
{
    controller.countsBlocks = true;
    Update(2, [](const Request&, int) { return InMemoryController::Answer::Normal; });
    const std::vector<Request> head(controller.requests.begin(), controller.requests.begin() + 5);
    EXPECT_EQ(head, (std::vector<Request>{W(501, 1), R(567, 3), W(503, 32), R(567, 3), W(503, 32)}));
    EXPECT_EQ(controller.image, file);
    EXPECT_TRUE(retries.empty());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ManagerRetryTest, CommandsWhoseAnswerWasLostAreNotSentTwice)
{
    using A = InMemoryController::Answer;
    struct Case {
        const char* what;
        uint16_t start; // the command's address
        uint16_t value; // its value
        Identity from;
    };
    for (const Case& c : {Case{"firmware start", 501, 2, kBootloader}, Case{"bootloader start", 115, 1, kStandard4}}) {
        SCOPED_TRACE(c.what);
        retries.clear();
        controller.countsBlocks = true;
        controller.policy = nullptr;
        ConnectTo(c.from);
        ForgetHistory();
        int commands = 0;
        controller.policy = [&](const Request& r, size_t n) {
            const bool command = r.function == 16 && r.start == c.start && controller.payloads[n].size() == 2
                && controller.payloads[n][1] == c.value;
            commands += command;
            return command && commands == 1 ? A::Corrupt : A::Normal;
        };
        manager.SetUpdateRetries(2);
        ASSERT_TRUE(image.Load(path));
        ASSERT_TRUE(manager.StartUpdate(&image));
        RunUntilSettled(20000);
        EXPECT_EQ(commands, 1) << "the command was taken the first time";
        EXPECT_EQ(controller.image, file);
        ASSERT_EQ(retries.size(), 1u);
        EXPECT_EQ(retries[0].action, "Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig");
        EXPECT_FALSE(manager.IsUpdating());
        EXPECT_EQ(controller.U16(1), 1);
    }
}

TEST_F(ManagerRetryTest, ExhaustedBudgetEndsTheUpdateSayingTheControllerWaitsInItsBootloader)
{
    controller.countsBlocks = true;
    Update(3, [](const Request&, int block) {
        return block >= 4 ? InMemoryController::Answer::Silent : InMemoryController::Answer::Normal;
    });
    EXPECT_EQ(manager.RetriesUsed(), 3);
    EXPECT_EQ(retries.size(), 3u);
    for (const UpdateRetry& r : retries) {
        EXPECT_EQ(r.block, 4);
        EXPECT_EQ(r.blocks, 6);
        EXPECT_EQ(r.cause, "keine Antwort");
    }
    ASSERT_EQ(logLines.size(), 5u);
    EXPECT_EQ(logLines[0],
        " 2 - Wiederholung 1 von 3: Block 4 von 6, keine Antwort; "
        "Block nicht übernommen, erneut gesendet.");
    EXPECT_EQ(logLines[3], kNoAnswerLine);
    EXPECT_EQ(logLines[4], kUnfinishedLine);
    EXPECT_TRUE(manager.IsUpdating());
    EXPECT_EQ(controller.image, ByteArray(file.begin(), file.begin() + 3 * 64));
    EXPECT_EQ(manager.Job(), NoJob);
}

TEST_F(ManagerRetryTest, LogLinesStatusAndRetryCauseComeInTheInstalledLanguageWithTheirNumbers)
{
    const EnglishTexts english{
        {"TManager", "Wiederholung %1 von %2: Block %3 von %4, %5; %6.", "Retry %1 of %2: block %3 of %4, %5; %6."},
        {"TManager", "keine Antwort", "no response"},
        {"TManager", "Block nicht übernommen, erneut gesendet", "block not taken, sent again"},
        {"TManager", "Keine oder fehlerhafte Antwort vom Gerät.", "No or faulty response from the device."},
        {"TManager", "Sende Update-Pakete...", "Sending update packets..."},
    };
    controller.countsBlocks = true;
    Update(3, [](const Request&, int block) {
        return block >= 4 ? InMemoryController::Answer::Silent : InMemoryController::Answer::Normal;
    });
    ASSERT_EQ(logLines.size(), 5u);
    EXPECT_EQ(logLines[0], " 2 - Retry 1 of 3: block 4 of 6, no response; block not taken, sent again.");
    EXPECT_EQ(logLines[2], " 2 - Retry 3 of 3: block 4 of 6, no response; block not taken, sent again.");
    EXPECT_EQ(logLines[3], " 2 - No or faulty response from the device.");
    EXPECT_EQ(logLines[4], kUnfinishedLine) << "a text the translator does not know stays German";
    ASSERT_EQ(retries.size(), 3u);
    EXPECT_EQ(retries[0].cause, "no response");
    EXPECT_EQ(retries[0].action, "block not taken, sent again");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Sending update packets..."), statuses.end());
    EXPECT_EQ(manager.Failure().text, "No or faulty response from the device.");
}

TEST_F(ManagerUpdateTest, EachBlockIsTaggedWithItsNumberOfTheImagesBlocks)
{
    ConnectTo(kBootloader);
    TagLog tags;
    manager.GetPaket().SetFrameObserver(&tags);
    ASSERT_TRUE(image.Load(path));
    ASSERT_TRUE(manager.StartUpdate(&image));
    RunUntilSettled();
    manager.GetPaket().SetFrameObserver(nullptr);
    std::vector<std::pair<int, int>> blocks;
    for (const TagLog::Seen& s : tags.seen) {
        if (s.job == SendBlock) {
            EXPECT_EQ(s.first, kFirmwareBlockRow);
            blocks.emplace_back(s.block, s.blocks);
        }
    }
    // The image's two blocks, each told by its request and its answer.
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}, {2, 2}, {2, 2}}));
}

} // namespace
