// The real window on its real links (Qt SerialPort on a socat pseudo-terminal, QTcpSocket on
// 127.0.0.1) against the controller simulator with its fault switches: what the technician
// sees after each fault (status line, TCP state, log lines), that the window still works
// afterwards, and that nothing reaches the controller that was not asked for.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "HeldAnswerRelay.h"
#include "LinkName.h"
#include "MainWindowDriver.h"
#include "Manager.h"
#include "Paket.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "StartOptions.h"
#include "Unit1.h"
#include "WriteRequests.h"

using enum JobCode;

// Readable failure messages for texts of the window.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Link = TSimHarness::Link;

const QString kNoAnswer = QString::fromUtf8(" 2 - Keine oder fehlerhafte Antwort vom Gerät.");
const QString kUnfinished = QString::fromUtf8(" 4 - Firmware-Update nicht beendet: Die Ladesteuerung wartet im "
                                              "Bootloader. \"Auslesen\" und danach erneut \"Firmware-Update\" "
                                              "beendet das Update.");
const QString kDamaged = QString::fromUtf8(" 4 - Firmware-Datei beschädigt.");
const QString kTooLarge = QString::fromUtf8(
    " 4 - Firmware-Datei zu groß: der Bootloader zählt höchstens 65535 Blöcke zu 64 Bytes (4194240 Bytes).");
const QString kWithFirmware = QStringLiteral("Verbunden mit Firmware.");

constexpr uint8_t kSlave = 2; // the simulator's controller
// The longest a test waits for something that must happen; a passing test never waits it out,
// and a loaded machine gets all the time it needs.
constexpr int kEventMs = 20000;
constexpr uint16_t kBlockAddress = 503; // row 71, the firmware block

// One request from the simulator's traffic log and what the simulator did with it.
struct Exchange {
    SimRequest request;
    bool answered = false;
    bool corrupted = false; // bad CRC (RTU) or unit identifier (TCP)
    bool exception = false;
};

bool IsIdentityRead(const SimRequest& r)
{
    return r.function == 3 && r.start == 1 && r.quantity == 12;
}

// Lets the test thread act as an unprivileged user towards the file system while it lives:
// the tests run as root, whom no file permission stops. (Run as another user, the call has
// no effect and the file is unreadable anyway.)
class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess()
        : previous(static_cast<uid_t>(setfsuid(kNobody)))
    { }
    ~UnprivilegedFileAccess() { setfsuid(previous); }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;
    static constexpr uid_t kNobody = 65534;

private:
    uid_t previous;
};

class FaultTest : public ::testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->chooseColour = [](QColor&) { return false; };
        form->chooseFile = [](QString&) { return false; };
    }

    void TearDown() override
    {
        if (HasFailure())
            DumpTraffic();
        relay.reset();
        form.reset();
        sim.Stop();
    }

    // A fresh window for the next case of a table; the old one goes first, as it takes
    // the program-wide log destination with it.
    void NewWindow()
    {
        if (HasFailure())
            DumpTraffic();
        relay.reset();
        form.reset();
        sim.Stop();
        errors.clear();
        SetUp();
    }

    void DumpTraffic() const
    {
        QFile file(sim.TrafficLogPath());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            std::cerr << "simulator traffic:\n" << file.readAll().right(6000).toStdString();
    }

    QString TcpState() { return W<QLabel>("Label83")->text(); }
    void SetAutoRefresh(bool on) { W<QCheckBox>("CheckBox1")->setChecked(on); }

    void RunFor(int ms)
    {
        WaitFor([] { return false; }, ms);
    }
    // Lets the window's tick timer fire `ticks` times, however late a loaded machine fires it
    // (the limit only ends a run whose timer has stopped).
    void RunForTicks(int ticks)
    {
        int fired = 0;
        const QMetaObject::Connection counting
            = QObject::connect(W<QTimer>("Timer1"), &QTimer::timeout, [&fired] { ++fired; });
        const bool done = WaitFor([&fired, ticks] { return fired >= ticks; }, std::max(kEventMs, ticks * 100));
        QObject::disconnect(counting);
        ASSERT_TRUE(done) << fired << " of " << ticks << " ticks";
    }

    void StartSim(Link onLink, const QStringList& options)
    {
        link = onLink;
        QString error;
        ASSERT_TRUE(sim.Start(link, options, error)) << error.toStdString();
    }

    // Puts a relay between the window and the simulator that holds the second half of each answer
    // for `heldTicks` of the window's ticks; OpenLink then goes through it.
    void HoldAnswerHalves(int heldTicks)
    {
        relay = std::make_unique<THeldAnswerRelay>(*W<QTimer>("Timer1"), heldTicks);
        QString error;
        const bool started = link == Link::Tcp ? relay->StartTcp(sim.Port(), error)
                                               : relay->StartRtu(sim.MasterDevice(), sim.FilePath("relay"), error);
        ASSERT_TRUE(started) << error.toStdString();
    }

    // Opens the link with the window's buttons: "3. Verbinden" over TCP, "4. Scan starten"
    // with the pseudo-terminal picked as adapter over RTU.
    void OpenLink()
    {
        if (link == Link::Tcp) {
            W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
            W<QLineEdit>("Edit15")->setText(QString::number(relay ? relay->Port() : sim.Port()));
            Click("SpeedButton12");
            ASSERT_EQ(TcpState(), QStringLiteral("Vebunden!"));
            Click("SpeedButton14");
        } else {
            auto* adapters = W<QListWidget>("ListBox2");
            adapters->clear();
            adapters->addItem(relay ? relay->MasterDevice() : sim.MasterDevice());
            adapters->setCurrentRow(0);
            Click("SpeedButton8");
        }
        ASSERT_EQ(Status(), QStringLiteral("Scanne..."));
    }

    // Scans until the controller at address 2 is listed (the first address probed), picks it
    // and clicks "6. Gerät verbinden", which ends the rest of the scan.
    void ConnectThroughScan()
    {
        ASSERT_NO_FATAL_FAILURE(OpenLink());
        auto* devices = W<QListWidget>("ListBox1");
        ASSERT_TRUE(WaitFor([devices] { return devices->count() > 0; }, kEventMs)) << "the scan found nothing";
        ASSERT_EQ(devices->item(0)->text(), QString::number(kSlave));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
        ASSERT_EQ(Status(), QStringLiteral("Verbunden."));
    }

    // Picks address 2 from a device list known from an earlier scan, without scanning again.
    void ConnectFromKnownList()
    {
        ASSERT_NO_FATAL_FAILURE(OpenLink());
        auto* devices = W<QListWidget>("ListBox1");
        devices->clear();
        devices->addItem(QString::number(kSlave));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice"); // takes over before the scan has sent anything
        ASSERT_EQ(Status(), QStringLiteral("Verbunden."));
    }

    // Waits for the end of the current chain (the automatic refresh must be off).
    void WaitForChainEnd(int timeoutMs = kEventMs)
    {
        ASSERT_TRUE(WaitFor([this] { return Idle(); }, timeoutMs)) << "job " << form->Manager().Job();
    }

    // "Auslesen" with the automatic refresh off: one read of identity, status and extended block.
    void ReadOnce()
    {
        const size_t before = Exchanges().size();
        Click("SpeedButton5");
        ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
        const std::vector<Exchange> all = Exchanges();
        ASSERT_EQ(all.size(), before + 3) << "identity, status and extended block";
        for (size_t k = before; k < all.size(); ++k) {
            EXPECT_EQ(all[k].request.function, 3);
            EXPECT_TRUE(all[k].answered && !all[k].corrupted && !all[k].exception);
        }
        EXPECT_EQ(Status(), kWithFirmware);
    }

    // Every request in the simulator's traffic log with its fate.
    std::vector<Exchange> Exchanges() const
    {
        std::vector<Exchange> exchanges;
        QFile file(sim.TrafficLogPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return exchanges;
        const size_t unit = link == Link::Tcp ? 6 : 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 3 || (words[1] != "RX" && words[1] != "TX"))
                continue;
            std::vector<uint8_t> frame;
            for (qsizetype k = 2; k < words.size() && words[k].trimmed().size() == 2; ++k)
                frame.push_back(static_cast<uint8_t>(words[k].trimmed().toUInt(nullptr, 16)));
            if (frame.size() < unit + 2)
                continue;
            if (words[1] == "RX") {
                if (frame.size() < unit + 6)
                    continue;
                Exchange exchange;
                exchange.request.slave = frame[unit];
                exchange.request.function = frame[unit + 1];
                exchange.request.start = static_cast<uint16_t>(frame[unit + 2] << 8 | frame[unit + 3]);
                exchange.request.quantity = static_cast<uint16_t>(frame[unit + 4] << 8 | frame[unit + 5]);
                exchanges.push_back(exchange);
            } else if (!exchanges.empty()) {
                Exchange& last = exchanges.back();
                last.answered = true;
                last.corrupted = line.contains(QStringLiteral("corrupted"));
                last.exception = (frame[unit + 1] & 0x80) != 0;
            }
        }
        return exchanges;
    }

    static size_t Writes(const std::vector<Exchange>& exchanges, size_t from = 0)
    {
        std::vector<SimRequest> requests;
        for (const Exchange& e : exchanges)
            requests.push_back(e.request);
        return WritesAmong(requests, from).size();
    }

    static std::string MakeFile(const std::string& path, size_t size)
    {
        std::ofstream(path, std::ios::binary) << std::string(size, '\x5A');
        return path;
    }

    Link link = Link::Tcp;
    TSimHarness sim;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<THeldAnswerRelay> relay;
    std::vector<QString> errors;
};

class LinkFaultTest : public FaultTest, public testing::WithParamInterface<Link> { };

INSTANTIATE_TEST_SUITE_P(Links, LinkFaultTest, testing::Values(Link::Tcp, Link::Rtu), LinkName());

// Every third answer broken (bad CRC, or a busy exception) while the automatic refresh
// polls: each broken answer to a block read costs one log line and ends that chain,
// each broken identity answer is asked again silently, and polling goes on.
TEST_P(LinkFaultTest, EveryThirdAnswerBrokenWhilePollingLogsEachFailedBlockReadAndPollingGoesOn)
{
    // Every third answer falls on the chain's block reads, every fourth on its identity read.
    const QStringList faults[] = {{"--bad-crc-every", "3"}, {"--exception-every", "3"}, {"--bad-crc-every", "4"}};
    size_t brokenIdentityReads = 0;
    size_t brokenBlockReadsInAll = 0;
    for (const QStringList& fault : faults) {
        SCOPED_TRACE(fault.join(' ').toStdString());
        NewWindow();
        ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), fault));
        ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
        // Polls until enough faults and good reads have passed, however slowly the machine ticks.
        ASSERT_TRUE(WaitFor(
            [this] {
                size_t broken = 0;
                size_t goodBlockReads = 0;
                for (const Exchange& e : Exchanges()) {
                    const bool bad = e.corrupted || e.exception;
                    broken += bad;
                    goodBlockReads += !bad && e.request.slave == kSlave && !IsIdentityRead(e.request);
                }
                return broken >= 5 && goodBlockReads > 5;
            },
            kEventMs))
            << "polling stopped before five faults and six good block reads";
        SetAutoRefresh(false);
        ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());

        const std::vector<Exchange> exchanges = Exchanges();
        size_t broken = 0;
        size_t brokenBlockReads = 0;
        size_t goodBlockReads = 0;
        size_t askedAgain = 0;
        const size_t brokenIdentityReadsBefore = brokenIdentityReads;
        for (size_t k = 0; k < exchanges.size(); ++k) {
            const Exchange& e = exchanges[k];
            const bool bad = e.corrupted || e.exception;
            broken += bad;
            if (e.request.slave == kSlave && !IsIdentityRead(e.request)) {
                brokenBlockReads += bad;
                goodBlockReads += !bad;
            }
            // A broken identity answer is followed by the same read again.
            if (bad && IsIdentityRead(e.request)) {
                ++brokenIdentityReads;
                askedAgain += k + 1 < exchanges.size() && IsIdentityRead(exchanges[k + 1].request);
            }
        }
        EXPECT_EQ(askedAgain, brokenIdentityReads - brokenIdentityReadsBefore);
        brokenBlockReadsInAll += brokenBlockReads;
        EXPECT_GE(broken, 5u);
        EXPECT_GT(goodBlockReads, 5u) << "polling went on between the faults";
        EXPECT_EQ(LogLines(), QStringList(QList<QString>(static_cast<qsizetype>(brokenBlockReads), kNoAnswer)));
        EXPECT_EQ(Status(), kWithFirmware);
        EXPECT_TRUE(form->Manager().IsConnected());
        EXPECT_EQ(Writes(exchanges), 0u);
        EXPECT_TRUE(errors.empty());

        // With the refresh off nothing more goes out.
        RunFor(300);
        EXPECT_EQ(Exchanges().size(), exchanges.size());
    }
    EXPECT_GT(brokenIdentityReads, 0u) << "no identity answer was broken: asking again went untried";
    EXPECT_GT(brokenBlockReadsInAll, 0u);
}

// A command answered with an exception logs the failure once and leaves the status line;
// the next read and the next command then work.
TEST_P(LinkFaultTest, CommandAnsweredWithAnExceptionIsLoggedAndTheNextReadAndCommandWork)
{
    // Answers: 1 scan probe, 2 to 4 the connection's reads, 5 the first "Fehler zurücksetzen".
    ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), {"--exception-every", "5"}));
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    ASSERT_EQ(Status(), kWithFirmware);
    ASSERT_TRUE(LogLines().isEmpty());

    Click("SpeedButton3");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    std::vector<Exchange> exchanges = Exchanges();
    ASSERT_FALSE(exchanges.empty());
    EXPECT_EQ(exchanges.back().request.function, 16);
    EXPECT_TRUE(exchanges.back().exception);
    EXPECT_EQ(LogLines(), QStringList{kNoAnswer});
    EXPECT_EQ(Status(), kWithFirmware);

    ASSERT_NO_FATAL_FAILURE(ReadOnce());
    Click("SpeedButton3");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(Status(), QString::fromUtf8("Fehler erfolgreich zurückgesetzt."));
    EXPECT_EQ(LogLines(), QStringList{kNoAnswer});
    exchanges = Exchanges();
    EXPECT_EQ(Writes(exchanges), 2u) << "one write per click";
    EXPECT_TRUE(errors.empty());
}

// The controller falls silent in the middle of a firmware update: the block write times
// out, the update ends with one log line and stays attached, nothing more is written; a
// later "Auslesen" asks for the identity again and detaches the image.
TEST_P(LinkFaultTest, SilenceMidUpdateEndsTheUpdateWithOneLogLineAndWritesNothingMore)
{
    // Answers: 1 scan probe, 2 to 4 the connection's reads, then bootloader start, its
    // identity read(s), update start and the first blocks; silence after the 9th.
    ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), {"--silent-after", "9"}));
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());

    W<QLineEdit>("Edit1")->setText(QString::fromStdString(MakeFile(sim.FilePath("image.bin").toStdString(), 6 * 64)));
    Click("SpeedButton1");
    ASSERT_TRUE(form->Manager().IsUpdating());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());

    std::vector<Exchange> exchanges = Exchanges();
    ASSERT_FALSE(exchanges.empty());
    const Exchange& unanswered = exchanges.back();
    EXPECT_FALSE(unanswered.answered);
    EXPECT_EQ(unanswered.request.function, 16);
    EXPECT_EQ(unanswered.request.start, kBlockAddress) << "the silence began with a block";
    size_t blocksSent = 0;
    for (const Exchange& e : exchanges)
        blocksSent += e.request.function == 16 && e.request.start == kBlockAddress;
    EXPECT_EQ(LogLines(), (QStringList{kNoAnswer, kUnfinished}));
    EXPECT_EQ(Status(), QStringLiteral("Sende Update-Pakete..."));
    EXPECT_TRUE(form->Manager().IsUpdating()) << "the image stays attached until the next read";
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->value(), static_cast<int>(64 * blocksSent));
    EXPECT_FALSE(AutoRefreshOn());

    // Nothing goes out on its own, and a second "Firmware-Update" does nothing at all.
    Click("SpeedButton1");
    RunFor(500);
    EXPECT_EQ(Exchanges().size(), exchanges.size());
    EXPECT_EQ(LogLines().size(), 2);

    Click("SpeedButton5");
    ASSERT_TRUE(WaitFor([&] { return Exchanges().size() > exchanges.size(); }, kEventMs));
    EXPECT_FALSE(form->Manager().IsUpdating());
    ASSERT_NO_FATAL_FAILURE(
        RunForTicks(120)); // the identity read times out after 100 ticks and is asked again, silently
    const std::vector<Exchange> after = Exchanges();
    ASSERT_GE(after.size(), exchanges.size() + 2);
    for (size_t k = exchanges.size(); k < after.size(); ++k)
        EXPECT_TRUE(IsIdentityRead(after[k].request));
    EXPECT_EQ(LogLines().size(), 2);
    EXPECT_TRUE(errors.empty());
}

// Answers that arrive in two parts: a gap shorter than the 3 quiet ticks joins them, a
// longer gap cuts the answer, which then fails its check and the identity read is asked
// again without a log line. The short gap is 10 ms from the simulator (late ticks only join
// more); the long one is counted in the window's own ticks by a relay that holds the second
// half for 6 of them, as late ticks on a busy machine would stretch any gap in milliseconds.
TEST_P(LinkFaultTest, AnswerSplitByAShortGapIsReadAndByALongGapIsAskedAgainSilently)
{
    struct Case {
        const char* name;
        QStringList simOptions;
        int heldTicks; // 0: no relay
        bool joined;
    };
    const Case cases[] = {{"gap 10 ms", {"--split-ms", "10"}, 0, true}, {"gap 6 ticks", {}, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), c.simOptions));
        if (c.heldTicks > 0) {
            ASSERT_NO_FATAL_FAILURE(HoldAnswerHalves(c.heldTicks));
        }
        SetAutoRefresh(false);
        ASSERT_NO_FATAL_FAILURE(ConnectFromKnownList());
        const QString identityLabel = W<QLabel>("Label52")->text();
        if (c.joined)
            ASSERT_TRUE(WaitFor([this] { return Idle(); }, kEventMs));
        else
            ASSERT_TRUE(WaitFor([this] { return Exchanges().size() >= 5; }, kEventMs));
        const std::vector<Exchange> exchanges = Exchanges();
        if (c.joined) {
            EXPECT_TRUE(Idle());
            EXPECT_EQ(Status(), kWithFirmware);
            EXPECT_EQ(exchanges.size(), 3u) << "identity, status, extended block, once each";
            EXPECT_NE(W<QLabel>("Label52")->text(), identityLabel);
        } else {
            EXPECT_EQ(Status(), QStringLiteral("Getrennt.")) << "the identity was never read";
            EXPECT_EQ(form->Manager().Job(), ReadIdentity);
            EXPECT_GE(exchanges.size(), 5u);
            EXPECT_GE(static_cast<size_t>(relay->Split()) + 1, exchanges.size())
                << "each answer split, the last perhaps not yet";
            for (const Exchange& e : exchanges)
                EXPECT_TRUE(IsIdentityRead(e.request));
            EXPECT_EQ(W<QLabel>("Label52")->text(), identityLabel) << "a cut answer must not be shown";
        }
        EXPECT_TRUE(LogLines().isEmpty());
        EXPECT_TRUE(errors.empty());
    }
}

// A controller that answers under another slave address is never taken for the one asked:
// nothing is shown, the identity read is asked again, and a scan does not list it.
TEST_P(LinkFaultTest, AnswerFromAnotherSlaveAddressIsNeverTakenAndNotListedByTheScan)
{
    ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), {"--answer-as", "7"}));
    ASSERT_NO_FATAL_FAILURE(ConnectFromKnownList());
    const QString identityLabel = W<QLabel>("Label52")->text();
    ASSERT_TRUE(WaitFor([this] { return Exchanges().size() >= 5; }, kEventMs));
    std::vector<Exchange> exchanges = Exchanges();
    for (const Exchange& e : exchanges) {
        EXPECT_TRUE(IsIdentityRead(e.request));
        EXPECT_EQ(e.request.slave, kSlave);
        EXPECT_TRUE(e.answered);
    }
    EXPECT_EQ(Status(), QStringLiteral("Getrennt.")) << "the identity was never read";
    EXPECT_EQ(W<QLabel>("Label52")->text(), identityLabel);
    EXPECT_TRUE(LogLines().isEmpty());

    // The scan moves on past address 2 without listing it.
    Click(GetParam() == Link::Tcp ? "SpeedButton14" : "SpeedButton8");
    const size_t before = exchanges.size();
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<Exchange> now = Exchanges();
            return now.size() > before + 1 && now.back().request.slave == kSlave + 1;
        },
        kEventMs));
    EXPECT_EQ(W<QListWidget>("ListBox1")->count(), 0);
    EXPECT_EQ(Writes(Exchanges()), 0u);
    EXPECT_TRUE(errors.empty());
}

// The firmware files the window must refuse before anything is sent: damaged ones with the
// log line, ones of more blocks than the bootloader counts with theirs, ones that cannot be
// opened with the error box. Nothing is attached or written, and a read afterwards works.
TEST_F(FaultTest, FirmwareFilesThatCannotBeSentAreRefusedWithoutWritingAndTheWindowReadsOn)
{
    enum class Outcome { DamagedLine, TooLargeLine, ErrorBox };
    struct Case {
        const char* name;
        Outcome outcome;
    };
    const Case cases[] = {
        {"100 bytes", Outcome::DamagedLine},
        {"0 bytes", Outcome::DamagedLine},
        {"65536 blocks", Outcome::TooLargeLine},
        {"6 GiB, sparse", Outcome::TooLargeLine},
        {"a directory", Outcome::ErrorBox},
        {"no read permission", Outcome::ErrorBox},
    };
    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Tcp, {}));
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());

    // A folder everyone may enter, so that only the file's own permission stops the reader.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    ASSERT_EQ(chmod(files.path().toLocal8Bit().constData(), 0755), 0);
    const std::string folder = files.path().toStdString();
    const std::string readable = MakeFile(folder + "/readable.bin", 128);
    const std::string locked = MakeFile(folder + "/locked.bin", 128);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    {
        UnprivilegedFileAccess nobody;
        const int fd = open(readable.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0) << "the folder must be open to everyone";
        if (fd >= 0)
            close(fd);
        ASSERT_LT(open(locked.c_str(), O_RDONLY), 0) << "the locked file must not be readable";
    }
    const std::string huge = folder + "/huge.bin";
    MakeFile(huge, 0);
    std::filesystem::resize_file(huge, uintmax_t{6} << 30);
    const std::string paths[] = {MakeFile(folder + "/short.bin", 100), MakeFile(folder + "/empty.bin", 0),
        MakeFile(folder + "/65536.bin", 65536 * 64), huge, folder, locked};

    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const Case& c = cases[k];
        SetAutoRefresh(true);
        Click("SpeedButton9"); // "Log löschen"
        errors.clear();
        const size_t before = Exchanges().size();
        W<QLineEdit>("Edit1")->setText(QString::fromStdString(paths[k]));
        {
            std::unique_ptr<UnprivilegedFileAccess> nobody;
            if (c.outcome == Outcome::ErrorBox && paths[k] == locked)
                nobody = std::make_unique<UnprivilegedFileAccess>();
            Click("SpeedButton1");
        }
        if (c.outcome == Outcome::DamagedLine || c.outcome == Outcome::TooLargeLine) {
            EXPECT_EQ(LogLines(), QStringList{c.outcome == Outcome::DamagedLine ? kDamaged : kTooLarge});
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_TRUE(LogLines().isEmpty());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].contains(QString::fromStdString(paths[k]))) << errors[0].toStdString();
        }
        EXPECT_FALSE(form->Manager().IsUpdating());
        EXPECT_FALSE(AutoRefreshOn());
        ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
        RunFor(200);
        EXPECT_EQ(Writes(Exchanges(), before), 0u);
        ASSERT_NO_FATAL_FAILURE(ReadOnce());
    }
}

// A port that cannot be opened: for lack of permission (the test acts as an unprivileged
// user), because another program holds it, or because it is not there. The log keeps the
// adapter's ERR line and adds one line naming the port and what helps; no error box, and
// the window scans and reads once the port can be opened.
TEST_F(FaultTest, PortThatCannotBeOpenedIsExplainedInTheLogAndTheWindowWorksAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Rtu, {}));
    const QString path = sim.MasterDevice();
    const QString missing = sim.FilePath(QStringLiteral("unplugged"));
    const QString err = QStringLiteral(" 0 - ERR: Connect FT_OpenEx");
    struct Case {
        const char* name;
        QString port;
        QString hint;
    } cases[] = {
        {"no permission", path,
            QStringLiteral(" 4 - Keine Berechtigung für %1: Benutzer in die Gruppe dialout aufnehmen und neu anmelden, "
                           "oder die udev-Regel des Programms installieren.")
                .arg(path)},
        {"held by another program", path,
            QStringLiteral(
                " 4 - %1 wird von einem anderen Programm benutzt: dieses Programm beenden und erneut versuchen.")
                .arg(path)},
        {"not there", missing,
            QStringLiteral(" 4 - %1 ist nicht vorhanden: Adapter einstecken und \"1. Aktualisieren\" klicken.")
                .arg(missing)},
    };
    TStartOptions options;
    options.ports = {path, missing};
    form->ApplyStartOptions(options);
    SetAutoRefresh(false);
    Click("SpeedButton7");
    auto* adapters = W<QListWidget>("ListBox2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click("SpeedButton9"); // "Log löschen"
        const QList<QListWidgetItem*> items = adapters->findItems(c.port, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        adapters->setCurrentItem(items[0]);
        QSerialPort holder(c.port);
        if (std::string(c.name) == "held by another program") {
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
        }
        if (std::string(c.name) == "no permission") {
            UnprivilegedFileAccess nobody;
            Click("SpeedButton8");
        } else {
            Click("SpeedButton8");
        }
        EXPECT_EQ(LogLines(), (QStringList{err, c.hint}));
        EXPECT_TRUE(errors.empty());
        EXPECT_NE(Status(), QStringLiteral("Scanne..."));
    }

    adapters->setCurrentItem(adapters->findItems(path, Qt::MatchExactly).first());
    Click("SpeedButton9"); // "Log löschen"
    Click("SpeedButton8");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(WaitFor([devices] { return devices->count() > 0; }, kEventMs));
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Writes(Exchanges()), 0u);
}

// Resident memory of this process in KiB, from /proc.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Turns the event loop for ms and returns the longest time a 20 ms timer waited beyond its
// interval: how long a click would have waited.
int LongestStallMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last - 20);
        last = clock.elapsed();
    });
    probe.start(20);
    RunTicks([] {}, [] { return false; }, ms);
    return static_cast<int>(longest);
}

// A peer that streams random bytes for 3 s from the first request on, first during a scan,
// then while the automatic refresh polls: the window's memory stays bounded, it stays
// responsive, it writes nothing, and once the stream stops the controller is found and read.
TEST_P(LinkFaultTest, PeerFloodingTheLinkLeavesMemoryBoundedWritesNothingAndReadsWorkAfterwards)
{
    constexpr long kMaxGrowthKiB = 40 * 1024;
    constexpr int kFloodMs = 3000;
    // A window that read until the stream ended would stall for nearly all of it; a loaded
    // machine alone does not stall the event loop for half of it.
    constexpr int kMaxStallMs = kFloodMs / 2;
    const QStringList flood = {"--flood-ms", QString::number(kFloodMs)};
    auto* devices = W<QListWidget>("ListBox1");

    SCOPED_TRACE("during a scan");
    ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), flood));
    const long resting = ResidentKiB();
    ASSERT_NO_FATAL_FAILURE(OpenLink());
    ASSERT_TRUE(WaitFor([this] { return sim.Output().contains(QStringLiteral("flooding the master")); }, kEventMs));
    EXPECT_LT(LongestStallMs(kFloodMs + 200), kMaxStallMs);
    EXPECT_LT(ResidentKiB() - resting, kMaxGrowthKiB);
    ASSERT_TRUE(WaitFor([this] { return sim.Output().contains(QStringLiteral("flood over")); }, kEventMs));
    // What the line still holds of the stream (socat's buffer and the pseudo-terminals' over
    // RTU) may spoil the first probes after it; the scan started then reads it away.
    const char* scan = GetParam() == Link::Tcp ? "SpeedButton14" : "SpeedButton8";
    Click(scan);
    RunFor(1000);
    devices->clear();
    Click(scan);
    ASSERT_TRUE(WaitFor([devices] { return devices->count() > 0; }, kEventMs)) << "no controller after the flood";
    ASSERT_EQ(devices->item(0)->text(), QString::number(kSlave));
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_EQ(Writes(Exchanges()), 0u);
    EXPECT_TRUE(errors.empty());

    SCOPED_TRACE("while polling");
    NewWindow();
    ASSERT_NO_FATAL_FAILURE(StartSim(GetParam(), flood));
    const long polling = ResidentKiB();
    ASSERT_NO_FATAL_FAILURE(ConnectFromKnownList());
    ASSERT_TRUE(AutoRefreshOn());
    ASSERT_TRUE(WaitFor([this] { return sim.Output().contains(QStringLiteral("flooding the master")); }, kEventMs));
    EXPECT_LT(LongestStallMs(kFloodMs + 200), kMaxStallMs);
    EXPECT_LT(ResidentKiB() - polling, kMaxGrowthKiB);
    ASSERT_TRUE(WaitFor([this] { return sim.Output().contains(QStringLiteral("flood over")); }, kEventMs));
    const size_t afterFlood = Exchanges().size();
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<Exchange> all = Exchanges();
            size_t answered = 0;
            for (size_t k = afterFlood; k < all.size(); ++k)
                answered += all[k].answered;
            return answered >= 6;
        },
        kEventMs))
        << "polling did not read again after the flood";
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_EQ(Writes(Exchanges()), 0u);
    EXPECT_TRUE(errors.empty());
}

// The controller's TCP connection closes while a read awaits its answer: the window shows
// "Verbindung getrennt.", detaches the client without an error box and, once connected to
// the controller again, reads on by itself.
TEST_F(FaultTest, TcpPeerClosingMidTransactionDetachesTheClientAndAReconnectReadsOn)
{
    // Answers: 1 scan probe, 2 to 4 the connection's reads; "Auslesen" then waits for good.
    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Tcp, {"--silent-after", "4"}));
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    const size_t before = Exchanges().size();

    Click("SpeedButton5");
    ASSERT_TRUE(WaitFor([&] { return Exchanges().size() > before; }, kEventMs));
    ASSERT_FALSE(Exchanges().back().answered);
    sim.Stop();
    ASSERT_TRUE(WaitFor([this] { return TcpState() == QStringLiteral("Verbindung getrennt."); }, kEventMs));
    EXPECT_FALSE(form->Manager().GetPaket().IsTcpActive());
    ASSERT_NO_FATAL_FAILURE(RunForTicks(120)); // past the identity read's time-out, with no link to go to
    EXPECT_EQ(form->Manager().Job(), ReadIdentity);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Status(), kWithFirmware);

    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Tcp, {}));
    W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
    Click("SpeedButton12");
    ASSERT_EQ(TcpState(), QStringLiteral("Vebunden!"));
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    const std::vector<Exchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_TRUE(IsIdentityRead(exchanges[0].request));
    for (const Exchange& e : exchanges)
        EXPECT_TRUE(e.answered && !e.exception);
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(errors.empty());
}

// The pseudo-terminal disappears while a read awaits its answer (the adapter is pulled):
// one "ERR: " line at level 0, the adapter closed (no further error lines); after the
// adapter is back a new scan finds the controller and reads work.
TEST_F(FaultTest, PseudoTerminalClosedMidTransactionLogsOneAdapterErrorAndANewScanReadsOn)
{
    // Answers: the connection's 3 reads; "Auslesen" then waits for good.
    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Rtu, {"--silent-after", "3"}));
    SetAutoRefresh(false);
    ASSERT_NO_FATAL_FAILURE(ConnectFromKnownList());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    ASSERT_EQ(Status(), kWithFirmware);
    const size_t before = Exchanges().size();

    Click("SpeedButton5");
    ASSERT_TRUE(WaitFor([&] { return Exchanges().size() > before; }, kEventMs));
    sim.Stop();
    ASSERT_TRUE(WaitFor([this] { return !LogLines().isEmpty(); }, kEventMs)) << "no adapter error logged";
    ASSERT_NO_FATAL_FAILURE(RunForTicks(150)); // past the read's time-out
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(" 0 - ERR: RecvBufCount FT_GetQueueStatus"));
    EXPECT_EQ(form->Manager().Job(), ReadIdentity);
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_TRUE(errors.empty());

    ASSERT_NO_FATAL_FAILURE(StartSim(Link::Rtu, {}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(Status(), kWithFirmware);
    EXPECT_EQ(LogLines().size(), 1);
    EXPECT_EQ(Writes(Exchanges()), 0u);
    EXPECT_TRUE(errors.empty());
}

} // namespace
