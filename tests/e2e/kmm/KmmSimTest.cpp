// kmm run as a process against the controller simulator: what it reads, writes and refuses, as
// the simulator's traffic log records it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <sstream>
#include <sys/resource.h>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "LinkName.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "TrendCsv.h"
#include "WriteRequests.h"

namespace {

using Link = TSimHarness::Link;

std::vector<SimRequest> Writes(const TSimHarness& sim, size_t from = 0)
{
    return WritesAmong(sim.Requests(), from);
}

std::vector<uint16_t> StartsOf(const std::vector<SimRequest>& requests)
{
    std::vector<uint16_t> starts;
    for (const SimRequest& r : requests)
        starts.push_back(r.start);
    return starts;
}

// The "settings" object of a backup file.
QJsonObject SettingsOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("settings")).toObject();
}

// One CSV row of "read --csv" by its key: the fields after the key.
QStringList CsvRow(const QString& csv, const QString& key)
{
    for (const QString& line : csv.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(',')))
            return line.split(QLatin1Char(','));
    }
    return {};
}

class KmmSimTest : public testing::TestWithParam<Link> {
protected:
    void StartSim(TSimHarness& sim, const QStringList& options = {})
    {
        QString error;
        ASSERT_TRUE(sim.Start(GetParam(), options, error)) << error.toStdString();
    }
    QStringList Args(const TSimHarness& sim, const QStringList& command) { return sim.KmmLink() + command; }
};

TEST_P(KmmSimTest, ReadShowsTheSimulatorsPresetValues)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim));
    const KmmRun run = Kmm(Args(sim, {"read", "--csv"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const struct {
        const char* key;
        const char* raw;
        const char* text;
    } expected[] = {
        {"identification", "42953", "A7C9"},
        {"product_type", "1", "EV Ampliva Ladesteuerung"},
        {"serial_number", "4556412D53494D2D3030303030303032", "4556412D53494D2D3030303030303032"}, // EVA-SIM-00000002
        {"fault_state", "2", "Fehler CP-Control"},
        {"modbus_address", "2", "2"},
        {"rs485_baud", "2", "9600 Baud"},
        {"modbus_current_phases", "2", "3-Phasig (dominant)"},
    };
    for (const auto& e : expected) {
        const QStringList row = CsvRow(run.out, QString::fromLatin1(e.key));
        ASSERT_EQ(row.size(), 4) << e.key << "\n" << run.out.toStdString();
        EXPECT_EQ(row[2], QString::fromLatin1(e.raw)) << e.key;
        EXPECT_EQ(row[3], QString::fromUtf8(e.text)) << e.key;
    }
    EXPECT_TRUE(CsvRow(run.out, "relay_state").isEmpty()); // a BASIC row on a standard controller
    EXPECT_TRUE(Writes(sim).empty());
}

TEST_P(KmmSimTest, SetChangesTheNamedSettingAndNothingElse)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim));
    const QString before = sim.FilePath("before.json");
    const QString after = sim.FilePath("after.json");
    ASSERT_EQ(Kmm(Args(sim, {"backup", before})).exitCode, 0);
    const KmmRun set = Kmm(Args(sim, {"set", "backup_current=7000"}));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    ASSERT_EQ(Kmm(Args(sim, {"backup", after})).exitCode, 0);

    QJsonObject expected = SettingsOf(before);
    QJsonObject changed = expected.value("backup_current").toObject();
    ASSERT_EQ(changed.value("value").toInt(), 6000);
    changed["value"] = 7000;
    changed["text"] = "7000";
    expected["backup_current"] = changed;
    EXPECT_EQ(SettingsOf(after), expected);
    // Through the window's chain: the settings write, then the extended settings write.
    EXPECT_EQ(StartsOf(Writes(sim)), (std::vector<uint16_t>{51, 125}));
}

TEST_P(KmmSimTest, RestoreOntoASecondControllerWritesOnlyWhatDiffersAndMatchesTheFirst)
{
    TSimHarness first;
    TSimHarness second;
    ASSERT_NO_FATAL_FAILURE(StartSim(first));
    ASSERT_NO_FATAL_FAILURE(StartSim(second));
    ASSERT_EQ(Kmm(Args(second, {"set", "wake_trigger=5"})).exitCode, 0);
    const QString saved = first.FilePath("first.json");
    ASSERT_EQ(Kmm(Args(first, {"backup", saved})).exitCode, 0);

    const size_t mark = second.Requests().size();
    const KmmRun dry = Kmm(Args(second, {"restore", saved, "--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("wake_trigger: 5 -> 2")) << dry.out.toStdString();
    EXPECT_TRUE(Writes(second, mark).empty());

    const KmmRun restore = Kmm(Args(second, {"restore", saved}));
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // Only the extended settings differ: their write alone, no settings write, no RS485 save.
    EXPECT_EQ(StartsOf(Writes(second, mark)), (std::vector<uint16_t>{125}));

    const QString copy = second.FilePath("second.json");
    ASSERT_EQ(Kmm(Args(second, {"backup", copy})).exitCode, 0);
    EXPECT_EQ(SettingsOf(copy), SettingsOf(saved));

    const size_t again = second.Requests().size();
    EXPECT_EQ(Kmm(Args(second, {"restore", saved})).exitCode, 0);
    EXPECT_TRUE(Writes(second, again).empty());
}

// An update brings the image byte for byte, as fast as the line allows and paced by the window's
// ticks alike.
TEST_P(KmmSimTest, UpdateArrivesByteIdenticalInEitherPacing)
{
    const struct {
        const char* pacing;
        QStringList options;
        int blocks;
    } cases[] = {
        {"by the line", {}, 256},
        {"by the window's ticks", {"--paced"}, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pacing);
        TSimHarness sim;
        TSimHarness probe; // only for a path in a temporary folder that outlives the simulator's start
        const QString received = probe.FilePath("received.bin");
        ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--image-out", received}));
        const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), c.blocks);
        ASSERT_FALSE(image.isEmpty());
        const KmmRun run = Kmm(Args(sim, c.options + QStringList{"update", sim.FilePath("fw.bin"), "--json"}), 120000);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("\"percent\": 100")) << run.out.toStdString();
        QFile arrived(received);
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly)) << received.toStdString();
        EXPECT_TRUE(arrived.readAll() == image);
    }
}

// A controller found waiting in its bootloader (an update broken off earlier) gets the whole image
// without a bootloader start, and runs the new firmware afterwards.
TEST_P(KmmSimTest, UpdateOfAControllerWaitingInItsBootloaderFinishesIt)
{
    TSimHarness sim;
    TSimHarness probe; // only for a path in a temporary folder that outlives the simulator's start
    const QString received = probe.FilePath("received.bin");
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--bootloader", "--image-out", received}));
    ASSERT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "active_software").value(2), "0");
    const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), 16);
    ASSERT_FALSE(image.isEmpty());
    const KmmRun run = Kmm(Args(sim, {"update", sim.FilePath("fw.bin")}), 120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Firmware-Update abgeschlossen (16 Blöcke).")))
        << run.err.toStdString();
    const std::vector<uint16_t> starts = StartsOf(Writes(sim));
    ASSERT_EQ(starts.size(), 18u);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), 503), 16); // the blocks, row 71
    EXPECT_EQ(starts.front(), 501); // begin (row 70 = 1): no bootloader start at 115
    EXPECT_EQ(starts.back(), 501); // firmware start (row 70 = 2)
    QFile arrived(received);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly)) << received.toStdString();
    EXPECT_TRUE(arrived.readAll() == image);
    EXPECT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "active_software").value(2), "1");
}

TEST(KmmScanTest, ScanOverRtuListsTheSlavesThatAnswer)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Rtu, {"--slave", "3", "--slave", "17"}, error)) << error.toStdString();
    const KmmRun run = Kmm({"--port", sim.MasterDevice(), "--baud", "9600", "scan"}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "3\n17\n");
    EXPECT_TRUE(Writes(sim).empty());
}

// Through a device server the scan probes each silent address with the RTU time-out (200 ms), not
// Modbus TCP's 1000 ms, which would take the 60 s given here and more.
TEST(KmmScanTest, ScanThroughADeviceServerFindsTheSlavesWithTheRtuTimeOuts)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::DeviceServer, {"--slave", "3", "--slave", "17"}, error)) << error.toStdString();
    const KmmRun run = Kmm(sim.KmmLink() + QStringList{"scan"}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "3\n17\n");
    EXPECT_TRUE(Writes(sim).empty());
}

// A device server's faults end as the same faults on a serial port do: the same exit code and
// message, nothing written. One that is not there is named with the reason.
TEST(KmmDeviceServerTest, FaultsEndAsOnASerialPort)
{
    const struct {
        const char* what;
        QStringList options;
    } cases[] = {
        {"accepts the connection but answers nothing", {"--silent-after", "0"}},
        {"closes the connection after each request", {"--drop-every", "1"}},
        {"garbage, as from a wrong line rate set in it", {"--flood-ms", "8000"}},
        {"broken CRCs", {"--bad-crc-every", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KmmRun runs[2];
        for (const Link link : {Link::Rtu, Link::RtuOverTcp}) {
            TSimHarness sim;
            QString error;
            ASSERT_TRUE(sim.Start(link, c.options, error)) << error.toStdString();
            const KmmRun run = Kmm(sim.KmmLink() + QStringList{"set", "backup_current=7000"}, 60000);
            EXPECT_TRUE(Writes(sim).empty());
            runs[link == Link::Rtu ? 0 : 1] = run;
        }
        EXPECT_EQ(runs[0].exitCode, 1);
        EXPECT_EQ(runs[1].exitCode, runs[0].exitCode);
        EXPECT_EQ(runs[1].err, runs[0].err);
        EXPECT_TRUE(runs[1].out.isEmpty());
    }
    const KmmRun refused = Kmm({"--rtu-tcp", "127.0.0.1:1", "read"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("Keine Verbindung zu 127.0.0.1:1:")) << refused.err.toStdString();
    const KmmRun noPort = Kmm({"--rtu-tcp", "127.0.0.1", "read"});
    EXPECT_EQ(noPort.exitCode, 2);
    EXPECT_EQ(noPort.err, "Bitte den Port angeben: --rtu-tcp HOST:PORT.\n");
}

// A short time-out for silent addresses still finds every slave, in either pacing.
TEST(KmmScanTest, ShortScanTimeOutStillFindsEverySlave)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Rtu, {"--slave", "5", "--slave", "98"}, error)) << error.toStdString();
    for (const QStringList& pacing : {QStringList{}, QStringList{"--paced"}}) {
        const KmmRun run = Kmm(QStringList{"--port", sim.MasterDevice(), "--baud", "9600", "--scan-timeout-ms", "60"}
                + pacing + QStringList{"scan"},
            60000);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "5\n98\n") << pacing.join(' ').toStdString();
    }
    EXPECT_TRUE(Writes(sim).empty());
}

TEST(KmmHelpTest, EveryCommandHasItsHelpAndTheProgramItsVersion)
{
    for (const char* command : {"ports", "scan", "read", "set", "backup", "restore", "reset-fault", "update"}) {
        const KmmRun run = Kmm({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Aufruf: kmm [Optionen] %1").arg(command)))
            << run.out.toStdString();
    }
    const KmmRun help = Kmm({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("restore")) << help.out.toStdString();
    const KmmRun english = Kmm({"--lang", "en", "read", "--help"});
    EXPECT_EQ(english.exitCode, 0);
    EXPECT_TRUE(english.out.startsWith("Usage: kmm [options] read")) << english.out.toStdString();
    EXPECT_TRUE(english.out.contains("Reads identity, status and settings.")) << english.out.toStdString();
    EXPECT_TRUE(Kmm({"--help"}, 30000, "en").out.contains("Commands:"));
    const KmmRun version = Kmm({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("kmm ")) << version.out.toStdString();
}

// Each bad input ends with one line on stderr and its exit code, and the controller sees no write.
TEST(KmmBadInputTest, EveryBadInputIsRefusedWithOneLineAndWritesNothing)
{
    TSimHarness sim;
    TSimHarness silent;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    ASSERT_TRUE(silent.Start(Link::Tcp, {"--silent-after", "0"}, error)) << error.toStdString();
    const QString tcp = QStringLiteral("127.0.0.1:%1").arg(sim.Port());

    const auto write = [&sim](const char* name, const QByteArray& content) {
        QFile file(sim.FilePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return sim.FilePath(name);
    };
    const QString good = sim.FilePath("good.json");
    ASSERT_EQ(Kmm({"--tcp", tcp, "backup", good}).exitCode, 0);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodJson = goodFile.readAll();
    const QString malformed = write("malformed.json", goodJson.left(goodJson.size() / 2));
    const QString foreign = write("foreign.json",
        QByteArray(goodJson)
            .replace("\"product_type\": 1", "\"product_type\": 2")
            .replace("\"standard\"", "\"basic\""));
    const QString basicFile = write("basic.json", R"({"format": "korvante-settings", "version": 1,
        "device": {"product_type": 2, "variant": "basic"}, "settings": {"modbus_current": {"value": 9000}}})");
    const QString otherFormat = write("other.json", QByteArray(goodJson).replace("korvante-settings", "korvante-log"));
    const QString unknownKey = write("unknown.json", QByteArray(goodJson).replace("\"standby\"", "\"sleep\""));
    const QString outOfRange
        = write("range.json", QByteArray(goodJson).replace("\"value\": 16000", "\"value\": 70000"));
    const QString damaged = write("damaged.bin", QByteArray(100, '\x5A'));

    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--tcp", tcp, "frobnicate"}, 2, "Unbekannter Befehl"},
        {{"--tcp", tcp}, 2, "Kein Befehl"},
        {{"--tcp", tcp, "read", "--bogus"}, 2, "bogus"},
        {{"--tcp", tcp, "set", "no_such_key=1"}, 2, "Unbekannte Einstellung \"no_such_key\""},
        {{"--tcp", tcp, "set", "fault_state=0"}, 2, "Unbekannte Einstellung \"fault_state\""},
        {{"--tcp", tcp, "set", "modbus_current"}, 2, "keine Zuweisung"},
        {{"--tcp", tcp, "set", "rs485_baud=8"}, 2, "Ungültiger Wert \"8\""},
        {{"--tcp", tcp, "set", "modbus_current=65536"}, 2, "Ungültiger Wert"},
        {{"--tcp", tcp, "set", "modbus_address=0"}, 2, "Ungültiger Wert"},
        {{"--tcp", tcp, "set", "relay_state=1"}, 2, "Unbekannte Einstellung"},
        {{"--tcp", tcp, "restore", malformed}, 2, "JSON fehlerhaft"},
        {{"--tcp", tcp, "restore", otherFormat}, 2, "Format"},
        {{"--tcp", tcp, "restore", unknownKey}, 2, "Unbekannte Einstellung \"sleep\""},
        {{"--tcp", tcp, "restore", outOfRange}, 2, "Ungültiger Wert für"},
        // A standard controller's file relabelled as BASIC holds settings a BASIC controller lacks.
        {{"--tcp", tcp, "restore", foreign}, 2, "gibt es bei dieser Variante nicht"},
        {{"--tcp", tcp, "restore", basicFile}, 2, "Variante \"basic\""},
        {{"--tcp", tcp, "restore", sim.FilePath("missing.json")}, 2, "kann nicht gelesen werden"},
        {{"--tcp", tcp, "backup", sim.FilePath("no/such/folder/b.json")}, 2, "kann nicht geschrieben werden"},
        {{"--tcp", tcp, "update", sim.FilePath("missing.bin")}, 2, "kann nicht geöffnet werden"},
        {{"--tcp", tcp, "update", damaged}, 2, "Firmware-Datei beschädigt"},
        {{"--tcp", tcp, "--unit", "300", "read"}, 2, "Ungültige Slave-Adresse"},
        {{"--tcp", "127.0.0.1:1", "set", "modbus_current=1000"}, 1, "Keine Verbindung zu 127.0.0.1:1"},
        {{"--tcp", QStringLiteral("127.0.0.1:%1").arg(silent.Port()), "set", "modbus_current=1000"}, 1,
            "Keine Antwort"},
        {{"--tcp", tcp, "--unit", "9", "set", "modbus_current=1000"}, 1, "Keine Antwort vom Gerät an Adresse 9"},
        {{"--port", "/nonexistent/ttyKMM", "read"}, 1, "Schnittstelle /nonexistent/ttyKMM kann nicht geöffnet werden"},
        {{"--port", "/nonexistent/ttyKMM", "--baud", "12345", "read"}, 2, "Ungültige Baudrate"},
        {{"--port", "/nonexistent/ttyKMM", "--parity", "7E1", "read"}, 2, "Ungültiges Format"},
        {{"read"}, 2, "genau eine Verbindung"},
        {{"--tcp", tcp, "--timeout-ms", "0", "read"}, 2, "Ungültige Wartezeit \"0\""},
        {{"--tcp", tcp, "--timeout-ms", "1,5", "set", "modbus_current=1000"}, 2, "Ungültige Wartezeit"},
        {{"--tcp", tcp, "--scan-timeout-ms", "-5", "scan"}, 2, "Ungültige Wartezeit"},
        {{"--tcp", tcp, "--scan-timeout-ms", "50", "read"}, 2, "scan-timeout-ms"},
        {{"--tcp", tcp, "scan", "--scan-last", "1"}, 2, "Ungültige letzte Adresse \"1\" (2 bis 99)"},
        {{"--tcp", tcp, "scan", "--scan-last", "100"}, 2, "Ungültige letzte Adresse"},
        {{"--tcp", tcp, "--scan-last", "5", "read"}, 2, "scan-last"},
        {{"--tcp", tcp, "--lang", "xx", "read"}, 2, "Unbekannte Sprache \"xx\""},
        {{"--lang=", "--tcp", tcp, "set", "modbus_current=1000"}, 2, "Unbekannte Sprache \"\""},
        {{"--lang", "en", "--tcp", tcp, "set", "no_such_key=1"}, 2, "Unknown setting \"no_such_key\""},
        {{"--tcp", tcp, "--lang=EN", "--unit", "9", "set", "modbus_current=1000"}, 1,
            "No answer from the device at address 9"},
    };
    for (const auto& c : cases) {
        const std::string call = c.arguments.join(' ').toStdString();
        const KmmRun run = Kmm(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << call << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << call << "\n" << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << call << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << call << "\n" << run.out.toStdString();
    }
    EXPECT_TRUE(Writes(sim).empty());
    EXPECT_TRUE(Writes(silent).empty());
}

// RS485 parameters travel only with their own save, and a restore takes them only when asked.
TEST_P(KmmSimTest, Rs485ParametersGoOnlyThroughTheirSaveAndOnlyWhenAsked)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim));
    const QString saved = sim.FilePath("saved.json");
    ASSERT_EQ(Kmm(Args(sim, {"backup", saved})).exitCode, 0);
    const KmmRun set = Kmm(Args(sim, {"set", "rs485_baud=19200 Baud"}));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(StartsOf(Writes(sim)), (std::vector<uint16_t>{105}));
    EXPECT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "rs485_baud").value(2), "3");

    size_t mark = sim.Requests().size();
    const KmmRun without = Kmm(Args(sim, {"restore", saved}));
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_TRUE(without.out.isEmpty()) << without.out.toStdString();
    EXPECT_TRUE(Writes(sim, mark).empty());

    mark = sim.Requests().size();
    const KmmRun with = Kmm(Args(sim, {"restore", saved, "--include-rs485"}));
    EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
    EXPECT_EQ(with.out, QString::fromUtf8("rs485_baud: 3 -> 2 (19200 Baud -> 9600 Baud)\n"));
    EXPECT_EQ(StartsOf(Writes(sim, mark)), (std::vector<uint16_t>{105}));
}

TEST_P(KmmSimTest, ResetFaultClearsTheFaultWithItsOneWrite)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim));
    ASSERT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "fault_state").value(2), "2");
    const KmmRun run = Kmm(Args(sim, {"reset-fault"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(StartsOf(Writes(sim)), (std::vector<uint16_t>{113}));
    EXPECT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "fault_state").value(2), "0");
}

TEST_P(KmmSimTest, UpdateThatLosesTheControllerEndsWithTheBlockAndTheReason)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--silent-after", "12"}));
    QFile file(sim.FilePath("fw.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 64, '\x11'));
    file.close();
    const KmmRun run = Kmm(Args(sim, {"update", sim.FilePath("fw.bin")}), 60000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Firmware-Update abgebrochen bei Block"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Keine oder fehlerhafte Antwort"))) << run.err.toStdString();
}

// By the wire, an answer split in two with a pause is waited for, and a write still lands.
TEST_P(KmmSimTest, SplitAnswersAreWaitedForAndTheSettingsWriteLands)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--split-ms", "40"}));
    const KmmRun set = Kmm(Args(sim, {"set", "backup_current=7000"}));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(CsvRow(Kmm(Args(sim, {"read", "--csv"})).out, "backup_current").value(2), "7000");
}

// An answer later than --timeout-ms is no answer: the command fails instead of taking it for another.
TEST_P(KmmSimTest, AnswersLaterThanTheTimeOutFailTheCommand)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--delay-ms", "300"}));
    // Waited for first: the simulator answers every request it has taken, so the late run leaves a backlog.
    const KmmRun waited = Kmm(Args(sim, {"--timeout-ms", "1000", "read", "--csv"}));
    EXPECT_EQ(waited.exitCode, 0) << waited.err.toStdString();
    EXPECT_FALSE(CsvRow(waited.out, "backup_current").isEmpty());
    const KmmRun late = Kmm(Args(sim, {"--timeout-ms", "100", "read"}));
    EXPECT_EQ(late.exitCode, 1) << late.out.toStdString();
    EXPECT_TRUE(late.out.isEmpty());
}

// The language comes from --lang, else KMM_LANG, else German; it changes labels, texts and
// messages, never keys, raw values or JSON field names.
TEST(KmmLanguageTest, ReadShowsTheChosenLanguageWithTheSameKeysAndValues)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    const QStringList tcp{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())};

    const KmmRun english = Kmm(tcp + QStringList{"--lang", "en", "read", "--csv"});
    ASSERT_EQ(english.exitCode, 0) << english.err.toStdString();
    EXPECT_TRUE(english.out.startsWith("key,label,raw,text\n")) << english.out.toStdString();
    const struct {
        const char* key;
        const char* raw;
        const char* label;
        const char* text;
    } rows[] = {
        {"product_type", "1", "Product type:", "EV Ampliva controller"},
        {"fault_state", "2", "Fault state:", "CP-Control fault"},
        {"rs485_baud", "2", "RS485 baud:", "9600 baud"},
        {"modbus_current_phases", "2", "Modbus charging current phases:", "3-phase (dominant)"},
        {"identification", "42953", "KORVANTE identification:", "A7C9"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CsvRow(english.out, row.key), (QStringList{row.key, row.label, row.raw, row.text})) << row.key;

    // Where the choice comes from: the option wins over the environment; an unknown environment
    // value is passed over.
    const struct {
        QStringList options;
        const char* environment;
        const char* label;
    } choices[] = {
        {{}, "", "Produkttyp:"},
        {{"--lang=en"}, "", "Product type:"},
        {{}, "en", "Product type:"},
        {{"--lang", "de"}, "en", "Produkttyp:"},
        {{}, "xx", "Produkttyp:"},
    };
    for (const auto& c : choices) {
        const KmmRun run = Kmm(tcp + c.options + QStringList{"read", "--csv"}, 30000, c.environment);
        ASSERT_EQ(run.exitCode, 0) << c.environment << "\n" << run.err.toStdString();
        EXPECT_EQ(CsvRow(run.out, "product_type").value(1), QString::fromUtf8(c.label))
            << c.options.join(' ').toStdString() << " KMM_LANG=" << c.environment;
    }

    const KmmRun germanJson = Kmm(tcp + QStringList{"read", "--json"});
    const KmmRun englishJson = Kmm(tcp + QStringList{"read", "--json"}, 30000, "en");
    ASSERT_EQ(germanJson.exitCode, 0) << germanJson.err.toStdString();
    ASSERT_EQ(englishJson.exitCode, 0) << englishJson.err.toStdString();
    const QJsonArray de = QJsonDocument::fromJson(germanJson.out.toUtf8()).object().value("rows").toArray();
    const QJsonArray en = QJsonDocument::fromJson(englishJson.out.toUtf8()).object().value("rows").toArray();
    ASSERT_FALSE(de.isEmpty());
    ASSERT_EQ(de.size(), en.size());
    int translated = 0;
    for (qsizetype i = 0; i < de.size(); ++i) {
        const QJsonObject g = de[i].toObject();
        const QJsonObject e = en[i].toObject();
        EXPECT_EQ(g.keys(), e.keys()) << i;
        for (const char* same : {"key", "raw", "setting"})
            EXPECT_EQ(g.value(same), e.value(same)) << g.value("key").toString().toStdString() << " " << same;
        translated += g.value("label") != e.value("label") ? 1 : 0;
    }
    EXPECT_EQ(translated, de.size()); // every label has English of its own

    // The settings file keeps its German labels and texts whatever the language.
    const QString germanFile = sim.FilePath("de.json");
    const QString englishFile = sim.FilePath("en.json");
    ASSERT_EQ(Kmm(tcp + QStringList{"backup", germanFile}).exitCode, 0);
    ASSERT_EQ(Kmm(tcp + QStringList{"--lang", "en", "backup", englishFile}).exitCode, 0);
    EXPECT_FALSE(SettingsOf(germanFile).isEmpty());
    EXPECT_EQ(SettingsOf(englishFile), SettingsOf(germanFile));
    EXPECT_EQ(SettingsOf(englishFile).value("backup_mode").toObject().value("text").toString(),
        QString::fromUtf8("Backup-Ladestrom wird nach Neustart geladen"));
    EXPECT_TRUE(Writes(sim).empty());
}

// A code's value is taken in German, as files carry it, and in the chosen language.
TEST(KmmLanguageTest, SetTakesACodeTextInGermanOrInTheChosenLanguage)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    const QStringList tcp{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())};
    const struct {
        QStringList options;
        const char* assignment;
        const char* raw;
    } cases[] = {
        {{"--lang", "en"}, "backup_mode=Backup charging current loaded after restart", "1"},
        {{"--lang", "en"}, "backup_mode=Neustart und Modbus-Watchdog (Timeout): 5s", "3"},
        {{}, "backup_mode=Backup-Ladestrom wird nicht geladen", "0"},
    };
    for (const auto& c : cases) {
        const KmmRun set = Kmm(tcp + c.options + QStringList{"set", QString::fromUtf8(c.assignment)});
        ASSERT_EQ(set.exitCode, 0) << c.assignment << "\n" << set.err.toStdString();
        EXPECT_EQ(CsvRow(Kmm(tcp + QStringList{"read", "--csv"}).out, "backup_mode").value(2), c.raw) << c.assignment;
    }
    const KmmRun german = Kmm(tcp + QStringList{"set", "backup_mode=Backup charging current loaded after restart"});
    EXPECT_EQ(german.exitCode, 2) << "English text without English chosen";
    EXPECT_TRUE(german.err.contains("Ungültiger Wert")) << german.err.toStdString();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PutFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A recording as "kmm watch modbus_current --csv" begins it, with one cycle.
const QByteArray kWatched = "kmm-verlauf-2,status,slave,modbus_current\nZeit,Status,Slave,\"Modbus Ladestrom [mA]:\"\n"
                            "UTC,,,mA\n2026-12-16T13:05:00.250Z,ok,2,16000\n";

// A recording kmm set cannot add its write to is refused before the link opens: nothing reaches
// the controller, and the file stays as it was.
TEST(KmmSetRecordTest, UnfitRecordingIsRefusedBeforeAnythingIsSentAndStaysAsItWas)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkdir(sim.FilePath("folder.csv")));
    const struct {
        const char* name;
        QByteArray content; // empty: not made
        const char* says;
    } cases[] = {
        {"settings.json", "{\"format\": \"korvante-settings\", \"version\": 1}\n", "keine Verlaufsaufzeichnung"},
        {"first.csv", "kmm-verlauf-1,status,modbus_current\nZeit,Status,x\nUTC,,mA\n", "keine Verlaufsaufzeichnung"},
        {"headless.csv", "kmm-verlauf-2,status,slave,modbus_current\n", "keine Verlaufsaufzeichnung"},
        {"other.csv", QByteArray(kWatched).replace("modbus_current", "charge_current"),
            "keine Spalte für modbus_current"},
        {"cut.csv", kWatched + "2026-12-16T13:05:01.250Z,ok,2,160", "nicht abgeschlossen"},
        {"folder.csv", {}, "Ordner"},
        {"missing/new.csv", {}, "fehlt oder ist nicht beschreibbar"},
    };
    for (const auto& c : cases) {
        const QString path = sim.FilePath(QString::fromLatin1(c.name));
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(PutFile(path, c.content));
        }
        const KmmRun run = Kmm(sim.KmmLink() + QStringList{"set", "modbus_current=8000", "--record", path, "--json"});
        EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << c.name << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("\"error\":\"Aufzeichnung"))) << c.name << "\n"
                                                                                  << run.out.toStdString();
        const bool folder = QByteArray(c.name) == "folder.csv";
        EXPECT_EQ(FileBytes(path), c.content) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), !c.content.isEmpty() || folder) << c.name;
        EXPECT_EQ(QFileInfo(path).isDir(), folder) << c.name;
    }
    EXPECT_TRUE(sim.Requests().empty());
}

// A file that is not there becomes a recording with every column of the controller, and gets a
// line only for a write that changed something.
TEST(KmmSetRecordTest, NewRecordingHoldsTheHeadAndTheWriteAndOnlyARealWriteAddsToIt)
{
    constexpr int kModbusCurrent = 35;
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    const QString path = sim.FilePath("set.csv");
    const QStringList set = sim.KmmLink() + QStringList{"set", "modbus_current=8000", "--record", path};

    const KmmRun dry = Kmm(set + QStringList{"--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Writes(sim).empty());

    const KmmRun first = Kmm(set);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QByteArray made = FileBytes(path);
    const std::string head = TrendCsvHeader(RecordingColumns(TrendColumns(false)), false);
    ASSERT_TRUE(made.startsWith(QByteArray::fromStdString(head))) << made.toStdString();
    const QList<QByteArray> lines = made.mid(static_cast<qsizetype>(head.size())).split('\n');
    ASSERT_EQ(lines.size(), 2) << made.toStdString(); // the write, and the end of its line
    EXPECT_TRUE(lines[0].contains(",geschrieben,2,")) << lines[0].toStdString();
    std::istringstream in(made.toStdString());
    TTrendSources sources;
    std::string message;
    ASSERT_TRUE(ReadTrendCsv(in, sources, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    ASSERT_EQ(sources.Own().Writes().size(), 1u);
    const TrendWrite& write = sources.Own().Writes()[0];
    EXPECT_EQ(write.row, kModbusCurrent);
    EXPECT_EQ(write.newValue, 8000);
    EXPECT_EQ(write.by, TrendWriter::Own);
    EXPECT_TRUE(sources.HeardSlaves().empty());
    const size_t writes = Writes(sim).size();
    EXPECT_GT(writes, 0u);

    for (const QStringList& again : {set, set + QStringList{"--dry-run"},
             sim.KmmLink() + QStringList{"set", "modbus_current=9000", "--record", path, "--dry-run"}}) {
        const KmmRun run = Kmm(again);
        EXPECT_EQ(run.exitCode, 0) << again.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_EQ(FileBytes(path), made) << again.join(' ').toStdString();
    }
    EXPECT_EQ(Writes(sim).size(), writes);
}

// A recording that cannot take the line once the controller is written (here: past the size a
// process may write) does not undo the write: kmm says so and ends with its own exit status.
TEST(KmmSetRecordTest, RecordingThatFailsAfterTheWriteEndsWithItsOwnStatus)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {}, error)) << error.toStdString();
    const QString path = sim.FilePath("full.csv");
    ASSERT_TRUE(PutFile(path, kWatched));
    QProcess process;
    process.setChildProcessModifier([size = static_cast<rlim_t>(kWatched.size())] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    StartKmm(process, sim.KmmLink() + QStringList{"set", "modbus_current=8000", "--record", path, "--json"});
    const KmmRun run = FinishKmm(process, 30000);
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Einstellungen geschrieben und bestätigt."))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Aufzeichnung \"%1\" nicht geschrieben: ").arg(path)))
        << run.err.toStdString();
    const QStringList out = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    const QJsonObject result = QJsonDocument::fromJson(out.last().toUtf8()).object();
    EXPECT_EQ(result.value("exit").toInt(), 4) << run.out.toStdString();
    EXPECT_TRUE(result.value("changed").toBool());
    EXPECT_TRUE(result.value("error").toString().contains("nicht geschrieben")) << run.out.toStdString();
    EXPECT_EQ(FileBytes(path), kWatched);
    EXPECT_FALSE(Writes(sim).empty());
    EXPECT_EQ(CsvRow(Kmm(sim.KmmLink() + QStringList{"read", "--csv"}).out, "modbus_current").value(2), "8000");
}

// RTU over TCP from the simulator itself, and through socat standing in for a serial device server.
INSTANTIATE_TEST_SUITE_P(
    Links, KmmSimTest, testing::Values(Link::Tcp, Link::Rtu, Link::RtuOverTcp, Link::DeviceServer), LinkName());

} // namespace
