// The device manager with the real engine and the real links (Qt SerialPort driver on a
// socat pseudo-terminal, QTcpSocket client on 127.0.0.1) against the controller simulator,
// ticked in real time: scan, connect, the writing commands and the firmware update.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Ftdi.h"
#include "LinkName.h"
#include "Log.h"
#include "Manager.h"
#include "QtApplication.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"
#include "Register.h"
#include "SimHarness.h"
#include "Update.h"

using enum JobCode;

namespace {

using Link = TSimHarness::Link;

constexpr const char* kNoAnswer = " 2 - Keine oder fehlerhafte Antwort vom Gerät.";
constexpr const char* kUnfinished = " 4 - Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. "
                                    "\"Auslesen\" und danach erneut \"Firmware-Update\" beendet das Update.";

// A request as the simulator saw it, without written data.
struct Range {
    uint8_t function;
    uint16_t start;
    uint16_t quantity;
    bool operator==(const Range&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Range& range)
{
    return out << "fn " << int(range.function) << " start " << range.start << " qty " << range.quantity;
}

std::vector<Range> Ranges(const std::vector<SimRequest>& requests, size_t from = 0)
{
    std::vector<Range> ranges;
    for (size_t k = from; k < requests.size(); ++k)
        ranges.push_back({requests[k].function, requests[k].start, requests[k].quantity});
    return ranges;
}

// The program's device logic as the window assembles it, on the real links, with the
// window's status line, device list, log list and binder replaced by plain recorders.
class TProgram {
public:
    std::vector<std::string> logLines;
    std::vector<std::string> devices;
    std::vector<std::string> statuses;
    std::function<void()> collectEdits = [] {};
    int refreshes = 0;
    int progressMaximum = -1;
    int progressPosition = -1;

    TLog log{[this](const std::string& line) { logLines.push_back(line); }};
    TQtSerialDriver driver;
    TFtdi adapter{log, driver};
    TRegister deviceRegisters;
    TManager manager{log, adapter, [this](const std::string& line) { devices.push_back(line); }, deviceRegisters,
        BinderHooks{[this] { ++refreshes; }, [this] { collectEdits(); }},
        [this](const std::string& text) { statuses.push_back(text); }};
    TUpdate update{ProgressSink{
        [this](int maximum) { progressMaximum = maximum; }, [this](int position) { progressPosition = position; }}};
    TQtTcpClient tcp;

    TProgram()
    {
        tcp.onConnected = [this] { manager.GetPaket().AttachTcp(&tcp); };
        tcp.onDisconnected = [this] { manager.GetPaket().DetachTcp(); };
    }

    ~TProgram()
    {
        tcp.onConnected = nullptr;
        tcp.onDisconnected = nullptr;
        TLog detach{TLog::LineSink{}};
    }

    // Opens the link to the simulator as the window's connect and scan buttons do.
    void Open(const TSimHarness& sim, Link link)
    {
        if (link == Link::Tcp) {
            tcp.Connect("127.0.0.1", sim.Port(), 2000);
            ASSERT_TRUE(manager.GetPaket().IsTcpActive());
            return;
        }
        ASSERT_TRUE(adapter.Open(sim.MasterDevice().toStdString()));
        SerialSettings settings;
        adapter.DefaultSettings(settings);
        settings.baudRate = 9600;
        ASSERT_TRUE(adapter.ApplySettings(settings));
    }

    // Ticks every `intervalMs` until `done` or `timeoutMs`.
    bool Run(const std::function<bool()>& done, int timeoutMs, int intervalMs = 10)
    {
        return RunTicks([this] { manager.Tick(); }, done, timeoutMs, intervalMs);
    }

    bool ChainEnded() const { return manager.IsConnected() && manager.Job() == NoJob && manager.PendingJob() == NoJob; }

    // Connects to `slave` and waits for the end of the identity, status and extended reads.
    void ConnectTo(uint8_t slave)
    {
        manager.Connect(slave);
        ASSERT_TRUE(Run([this] { return ChainEnded(); }, 10000)) << "job " << manager.Job();
        ASSERT_EQ(statuses.back(), "Verbunden mit Firmware.");
    }

    // Requests `job` and waits until it and its successors have ended.
    void RunJob(JobCode job)
    {
        manager.RequestJob(job);
        ASSERT_TRUE(Run([this] { return ChainEnded(); }, 10000)) << "job " << manager.Job();
    }

    uint16_t U16(int row) const
    {
        uint16_t value = 0xDEAD;
        EXPECT_TRUE(deviceRegisters.GetU16(row, value)) << "row " << row;
        return value;
    }
};

class ManagerLinkTest : public testing::TestWithParam<Link> {
protected:
    void StartSim(const QStringList& options)
    {
        QString error;
        ASSERT_TRUE(sim.Start(GetParam(), options, error)) << error.toStdString();
        program.Open(sim, GetParam());
    }

    TSimHarness sim;
    TProgram program;
};

INSTANTIATE_TEST_SUITE_P(Links, ManagerLinkTest, testing::Values(Link::Tcp, Link::Rtu), LinkName());

// The only full scan over TCP in the suite: 96 silent addresses at 100 ticks each. The engine
// counts ticks, not time, so over TCP the ticks come every 2 ms (a loopback answer still has
// 200 ms) and the scan takes a fifth of the window's 96 s.
TEST_P(ManagerLinkTest, ScanProbesEveryAddressOnceAndListsExactlyTheConfiguredControllers)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "17", "--slave", "3"}));
    program.manager.StartScan();
    const bool tcp = GetParam() == Link::Tcp;
    ASSERT_TRUE(program.Run([&] { return !program.statuses.empty() && program.statuses.back() == "Scan beendet."; },
        tcp ? 90000 : 45000, tcp ? 2 : 10));

    EXPECT_EQ(program.devices, (std::vector<std::string>{"3", "17"}));
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 98u);
    for (size_t k = 0; k < requests.size(); ++k) {
        EXPECT_EQ(requests[k].slave, k + 2);
        EXPECT_EQ((Range{requests[k].function, requests[k].start, requests[k].quantity}), (Range{3, 1, 12}));
    }
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

TEST_P(ManagerLinkTest, WriteSettingsSendsWhatWasPutInTheTableAndTheControllerKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "3"}));
    ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));
    ASSERT_EQ(program.U16(18), 16);
    ASSERT_EQ(program.U16(36), 6000);
    ASSERT_EQ(program.U16(51), 2);

    program.collectEdits = [&] {
        program.deviceRegisters.SetU16(18, 20);
        program.deviceRegisters.SetU16(36, 7000);
        program.deviceRegisters.SetU16(51, 3);
    };
    const size_t mark = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(program.RunJob(WriteSettings));

    // Rows 18 to 40 (address 51, 27 registers), then the extended rows 51 to 59.
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(Ranges(requests, mark), (std::vector<Range>{{16, 51, 27}, {16, 125, 9}}));
    EXPECT_EQ(requests[mark].data.size(), 54u);
    EXPECT_EQ(requests[mark].data[0], 0x00); // row 18 leads the write
    EXPECT_EQ(requests[mark].data[1], 20);
    EXPECT_EQ(requests[mark + 1].data[0], 0x00); // row 51 leads the extended write
    EXPECT_EQ(requests[mark + 1].data[1], 3);

    // Forget the values locally: a fresh read must bring them back from the controller.
    program.collectEdits = [] {};
    program.deviceRegisters.SetU16(18, 0);
    program.deviceRegisters.SetU16(36, 0);
    program.deviceRegisters.SetU16(51, 0);
    ASSERT_NO_FATAL_FAILURE(program.RunJob(ReadIdentity));
    EXPECT_EQ(program.U16(18), 20);
    EXPECT_EQ(program.U16(36), 7000);
    EXPECT_EQ(program.U16(51), 3);
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

TEST_P(ManagerLinkTest, SaveRs485WritesTheLineParametersWithTheSaveCommand)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "3"}));
    ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));
    program.collectEdits = [&] {
        program.deviceRegisters.SetU16(41, 4);
        program.deviceRegisters.SetU16(42, 3);
    };
    const size_t mark = sim.Requests().size();
    const qsizetype outputMark = sim.Output().size();
    ASSERT_NO_FATAL_FAILURE(program.RunJob(SaveRs485));

    EXPECT_EQ(program.statuses.back(), "RS485-Einstellungen gespeichert.");
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(Ranges(requests, mark), (std::vector<Range>{{16, 105, 4}}));
    EXPECT_EQ(requests[mark].data, (std::vector<uint8_t>{0x00, 0x04, 0x00, 0x03, 0x00, 0x03, 0x00, 0x01}));
    EXPECT_TRUE(sim.WaitForOutput(
        "slave 3: RS485 parameters saved (baud code 4, parity/stop code 3, address 3)", 2000, outputMark))
        << sim.Output().toStdString();
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

TEST_P(ManagerLinkTest, ResetFaultClearsTheControllersFault)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "3"}));
    ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));
    ASSERT_EQ(program.U16(5), 2);
    ASSERT_EQ(program.U16(8), 5);

    const size_t mark = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(program.RunJob(ResetFault));
    EXPECT_EQ(program.statuses.back(), "Fehler erfolgreich zurückgesetzt.");
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(Ranges(requests, mark), (std::vector<Range>{{16, 113, 1}}));
    EXPECT_EQ(requests[mark].data, (std::vector<uint8_t>{0x00, 0x01}));

    ASSERT_NO_FATAL_FAILURE(program.RunJob(ReadIdentity));
    EXPECT_EQ(program.U16(5), 0);
    EXPECT_EQ(program.U16(8), 0);
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

TEST_P(ManagerLinkTest, FirmwareUpdateDeliversTheImageByteForByteAndTheControllerRunsItsFirmwareAgain)
{
    const QString imageOut = sim.FilePath("received.bin");
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "3", "--image-out", imageOut}));
    ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));

    QByteArray image(4096, '\0');
    for (int k = 0; k < image.size(); ++k)
        image[k] = static_cast<char>((k * 31 + k / 64) & 0xFF);
    const QString imagePath = sim.FilePath("firmware.bin");
    QFile file(imagePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(image), image.size());
    file.close();
    ASSERT_TRUE(program.update.Load(imagePath.toStdString()));
    EXPECT_EQ(program.progressMaximum, 4096);

    const size_t mark = sim.Requests().size();
    program.statuses.clear();
    ASSERT_TRUE(program.manager.StartUpdate(&program.update));
    ASSERT_TRUE(program.Run([&] { return !program.manager.IsUpdating() && program.ChainEnded(); }, 30000))
        << "job " << program.manager.Job();

    QFile received(imageOut);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << sim.Output().toStdString();
    EXPECT_TRUE(received.readAll() == image);
    EXPECT_TRUE(program.deviceRegisters.IsFirmwareMode());
    EXPECT_EQ(program.progressPosition, 0);
    EXPECT_FALSE(program.update.IsHeld());

    // Bootloader start, its first identity read, update begin, 64 blocks, firmware start,
    // then the identity, status and extended reads of the firmware.
    std::vector<Range> expected{{16, 115, 1}, {3, 1, 12}, {16, 501, 1}};
    expected.insert(expected.end(), 64, Range{16, 503, 32});
    expected.insert(expected.end(), {{16, 501, 1}, {3, 1, 12}, {3, 25, 43}, {3, 117, 15}});
    const std::vector<SimRequest> requests = sim.Requests();
    EXPECT_EQ(Ranges(requests, mark), expected);
    for (size_t block = 0; block < 64 && mark + 3 + block < requests.size(); ++block) {
        const std::vector<uint8_t>& data = requests[mark + 3 + block].data;
        ASSERT_EQ(data.size(), 64u);
        EXPECT_EQ(std::memcmp(data.data(), image.constData() + 64 * block, 64), 0) << "block " << block;
    }
    const std::vector<std::string> chain{"Warte auf Antwort vom Bootloader...", "Bootloader aktiv.",
        "Sende Update-Pakete...", "Starte Firmware...", "Verbunden mit Firmware."};
    auto at = program.statuses.begin();
    for (const std::string& status : chain) {
        at = std::find(at, program.statuses.end(), status);
        EXPECT_NE(at, program.statuses.end()) << status;
    }
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

TEST_P(ManagerLinkTest, SimulatorFallingSilentMidUpdateEndsTheUpdateWithTheLogLineAndTheManagerGoesOn)
{
    // Answered: identity, status and extended read, bootloader start, one identity read in
    // the bootloader, update begin, then 10 blocks.
    ASSERT_NO_FATAL_FAILURE(StartSim({"--slave", "3", "--silent-after", "16"}));
    ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));
    const QString imagePath = sim.FilePath("firmware.bin");
    QFile file(imagePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(4096, '\x5A')), 4096);
    file.close();
    ASSERT_TRUE(program.update.Load(imagePath.toStdString()));

    ASSERT_TRUE(program.manager.StartUpdate(&program.update));
    ASSERT_TRUE(program.Run([&] { return program.ChainEnded(); }, 20000)) << "job " << program.manager.Job();
    EXPECT_EQ(program.logLines, (std::vector<std::string>{kNoAnswer, kUnfinished}));
    EXPECT_EQ(program.progressPosition, 11 * 64); // the unanswered block was handed over too
    EXPECT_TRUE(program.manager.IsUpdating());

    // A refresh is still taken: it detaches the image and asks again after every time-out,
    // without further log lines.
    const size_t mark = sim.Requests().size();
    program.manager.RequestJob(ReadIdentity);
    program.Run([] { return false; }, 2500);
    EXPECT_FALSE(program.manager.IsUpdating());
    EXPECT_EQ(program.manager.Job(), ReadIdentity);
    const std::vector<Range> reads = Ranges(sim.Requests(), mark);
    EXPECT_GE(reads.size(), 2u);
    for (const Range& read : reads)
        EXPECT_EQ(read, (Range{3, 1, 12}));
    EXPECT_EQ(program.logLines, (std::vector<std::string>{kNoAnswer, kUnfinished}));
}

// Controllers of the family: standard version 4 and 3, and BASIC; over both links.
struct Variant {
    const char* name;
    QStringList options;
    uint16_t productType;
    uint16_t version;
    std::vector<Range> reads; // identity, status and the extended block where it applies
    std::vector<Range> writes; // "Änderungen übernehmen": settings, extended settings where they apply
};

const Variant kVariants[] = {
    {"StandardVersion4", {}, 1, 4, {{3, 1, 12}, {3, 25, 43}, {3, 117, 15}}, {{16, 51, 27}, {16, 125, 9}}},
    {"StandardVersion3", {"--version", "3"}, 1, 3, {{3, 1, 12}, {3, 25, 43}}, {{16, 51, 27}}},
    {"Basic", {"--basic"}, 2, 4, {{3, 1, 12}, {3, 25, 43}, {3, 123, 20}}, {{16, 63, 20}, {16, 125, 2}}},
};

class ManagerConnectTest : public testing::TestWithParam<std::tuple<Variant, Link>> {
protected:
    void SetUp() override
    {
        const auto& [variant, link] = GetParam();
        QString error;
        ASSERT_TRUE(sim.Start(link, QStringList{"--slave", "3"} + variant.options, error)) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(program.Open(sim, link));
        ASSERT_NO_FATAL_FAILURE(program.ConnectTo(3));
    }

    TSimHarness sim;
    TProgram program;
};

INSTANTIATE_TEST_SUITE_P(Variants, ManagerConnectTest,
    testing::Combine(testing::ValuesIn(kVariants), testing::Values(Link::Tcp, Link::Rtu)),
    [](const testing::TestParamInfo<std::tuple<Variant, Link>>& info) {
        return std::string(std::get<0>(info.param).name) + LinkName::Of(std::get<1>(info.param));
    });

TEST_P(ManagerConnectTest, ConnectReadsIdentityStatusAndTheExtendedBlockOfTheVariant)
{
    const Variant& variant = std::get<0>(GetParam());
    EXPECT_EQ(Ranges(sim.Requests()), variant.reads);
    EXPECT_EQ(program.refreshes, static_cast<int>(variant.reads.size()));
    EXPECT_EQ(program.U16(0), 1);
    EXPECT_EQ(program.U16(1), 0xA7C9);
    EXPECT_EQ(program.U16(2), variant.productType);
    EXPECT_EQ(program.U16(3), variant.version);
    const uint8_t* serial = nullptr;
    uint16_t length = 0;
    ASSERT_TRUE(program.deviceRegisters.GetBytes(4, serial, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(serial), length), "EVA-SIM-00000003");
    EXPECT_EQ(program.U16(5), 2);
    EXPECT_EQ(program.U16(10), 31);
    EXPECT_EQ(program.U16(14), 16000);
    uint32_t led = 0;
    EXPECT_TRUE(program.deviceRegisters.GetU32(30, led));
    EXPECT_EQ(led, 0x80000000u);
    EXPECT_EQ(program.U16(43), 3);

    const bool standard4 = variant.productType == 1 && variant.version >= 4;
    const bool basic = variant.productType == 2;
    EXPECT_EQ(program.deviceRegisters.IsValid(47), standard4);
    EXPECT_EQ(program.deviceRegisters.IsValid(50), standard4 || basic);
    EXPECT_EQ(program.deviceRegisters.IsValid(69), basic);
    if (standard4) {
        EXPECT_EQ(program.U16(49), 3);
        EXPECT_EQ(program.U16(58), 2);
    }
    if (basic) {
        EXPECT_EQ(program.U16(62), 13000);
        EXPECT_EQ(program.U16(65), 20000);
        EXPECT_EQ(program.U16(69), 2);
    }
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

// The controller refuses writes outside its writable rows, so a wrong range fails here too.
TEST_P(ManagerConnectTest, WriteSettingsWritesTheRowsOfTheVariant)
{
    const Variant& variant = std::get<0>(GetParam());
    const size_t mark = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(program.RunJob(WriteSettings));
    EXPECT_EQ(Ranges(sim.Requests(), mark), variant.writes);
    EXPECT_EQ(program.logLines, std::vector<std::string>{});
}

} // namespace
