// kmm's machine interface against the controller simulator: the result object of --json, the
// planned writes of --dry-run (with nothing written, as the simulator's traffic log records it)
// and the update that only runs when the version differs.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "WriteRequests.h"

// Readable failure messages for texts.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Link = TSimHarness::Link;

size_t WriteCount(const TSimHarness& sim)
{
    return WritesAmong(sim.Requests()).size();
}

// The result object: the last line of stdout, which must be the only line that carries the schema.
QJsonObject Result(const KmmRun& run)
{
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    // Output that is not JSON becomes an empty object, as does a missing line or another schema,
    // so callers check for emptiness before they look at values.
    const QJsonObject result = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    return result.value(QStringLiteral("schema")) == QStringLiteral("kmm/1") ? result : QJsonObject();
}

// The planned writes of a result as "key before->after".
QStringList Changes(const QJsonObject& result)
{
    // A change of backup_current from 6000 to 7000 becomes "backup_current 6000->7000". As plain
    // strings, the lists of two runs can be compared in one step, order included; a result without
    // changes gives an empty list.
    QStringList changes;
    for (const QJsonValue& change : result.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = change.toObject();
        changes.append(QStringLiteral("%1 %2->%3")
                           .arg(c.value("key").toString())
                           .arg(c.value("before").toInteger())
                           .arg(c.value("after").toInteger()));
    }
    return changes;
}

// The strings of a JSON array.
QStringList Strings(const QJsonValue& array)
{
    QStringList strings;
    for (const QJsonValue& value : array.toArray())
        strings.append(value.toString());
    return strings;
}

std::vector<uint16_t> WriteStarts(const TSimHarness& sim, size_t from = 0)
{
    std::vector<uint16_t> starts;
    for (const SimRequest& r : WritesAmong(sim.Requests(), from))
        starts.push_back(r.start);
    return starts;
}

// kmm against the simulator `sim` over Modbus TCP.
KmmRun RunOn(const TSimHarness& sim, const QStringList& command, int timeoutMs = 30000)
{
    return Kmm(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())} + command, timeoutMs);
}

class KmmJsonTest : public testing::Test {
protected:
    void StartSim(const QStringList& options = {})
    {
        QString error;
        ASSERT_TRUE(sim.Start(Link::Tcp, options, error)) << error.toStdString();
    }
    KmmRun Run(const QStringList& command, int timeoutMs = 30000) { return RunOn(sim, command, timeoutMs); }
    TSimHarness sim;
};

TEST_F(KmmJsonTest, ReadGivesIdentityStatusAndSettingsByKey)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const KmmRun run = Run({"read", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject result = Result(run);
    ASSERT_FALSE(result.isEmpty()) << run.out.toStdString();
    // A single newline shows that stdout carries nothing besides the result.
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1) << "one line";
    EXPECT_EQ(result.value("command"), "read");
    EXPECT_EQ(result.value("ok"), true);
    EXPECT_EQ(result.value("exit"), 0);
    EXPECT_EQ(result.value("changed"), false);
    EXPECT_EQ(result.value("identity").toObject().value("software_version"), 4);
    EXPECT_EQ(result.value("identity").toObject().value("serial_number"), "4556412D53494D2D3030303030303032");
    EXPECT_EQ(result.value("status").toObject().value("fault_state"), 2);
    EXPECT_EQ(result.value("settings").toObject().value("backup_current"), 6000);
    // A setting must be listed under the settings only, not among the status values as well.
    EXPECT_FALSE(result.value("status").toObject().contains("backup_current"));
    // The simulator's log confirms what "changed" claims: reading sends no write.
    EXPECT_EQ(WriteCount(sim), 0u);
}

// Dry runs predict what the apply writes; the apply writes it and says so; the next run finds
// nothing to do. Each step is counted in the simulator's log.
TEST_F(KmmJsonTest, DryRunPredictsTheApplyAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const QString saved = sim.FilePath("saved.json");
    ASSERT_EQ(Run({"backup", saved}).exitCode, 0);
    const QStringList wanted{"backup_current=7000", "standby=1", "profile3_phases=1"};

    const KmmRun dry = Run(QStringList{"set", "--dry-run", "--json"} + wanted);
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    const QJsonObject planned = Result(dry);
    EXPECT_EQ(planned.value("dry_run"), true);
    EXPECT_EQ(planned.value("changed"), false);
    const QStringList predicted = Changes(planned);
    EXPECT_TRUE(predicted.contains("backup_current 6000->7000")) << predicted.join(", ").toStdString();
    EXPECT_EQ(WriteCount(sim), 0u);

    const KmmRun apply = Run(QStringList{"set", "--json"} + wanted);
    ASSERT_EQ(apply.exitCode, 0) << apply.err.toStdString();
    EXPECT_EQ(Result(apply).value("changed"), true);
    EXPECT_EQ(Changes(Result(apply)), predicted);
    const size_t written = WriteCount(sim);
    EXPECT_GT(written, 0u);

    const KmmRun again = Run(QStringList{"set", "--json"} + wanted);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Result(again).value("changed"), false);
    EXPECT_TRUE(Changes(Result(again)).isEmpty());
    EXPECT_EQ(WriteCount(sim), written);

    // Back to the file: the dry run names the reverse of what was set, and writes nothing.
    const KmmRun restoreDry = Run({"restore", saved, "--dry-run", "--json"});
    ASSERT_EQ(restoreDry.exitCode, 0) << restoreDry.err.toStdString();
    EXPECT_TRUE(Changes(Result(restoreDry)).contains("backup_current 7000->6000")) << restoreDry.out.toStdString();
    EXPECT_EQ(Result(restoreDry).value("changed"), false);
    EXPECT_EQ(WriteCount(sim), written);
    const KmmRun restore = Run({"restore", saved, "--json"});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(Changes(Result(restore)), Changes(Result(restoreDry)));
    EXPECT_EQ(Result(restore).value("changed"), true);
}

// Every refusal is a result object with the exit code and one message, and nothing is written.
TEST_F(KmmJsonTest, FailuresComeAsResultsAndWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const QString wrongSize = sim.FilePath("short.bin");
    {
        // The block closes the file, so its 100 bytes are on disk before kmm opens it.
        QFile file(wrongSize);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    // Exit code 2 is for what is wrong in the command line, a value or the image file, 1 for the
    // request to unit 9. The two updates use the same short file, but with the version "x" the
    // message is about the version, so that complaint comes before the one about the file.
    const struct {
        QStringList command;
        int exit;
        const char* message;
    } cases[] = {
        {{"set", "--json", "sleep=1"}, 2, "Unbekannte Einstellung \"sleep\""},
        {{"set", "--json", "backup_current=70000"}, 2, "Ungültiger Wert \"70000\""},
        {{"set", "--json", "--dry-run", "backup_mode=99"}, 2, "Ungültiger Wert \"99\""},
        {{"--unit", "9", "--timeout-ms", "200", "set", "--json", "standby=1"}, 1, ""},
        {{"update", wrongSize, "--json"}, 2, "Firmware-Datei beschädigt"},
        {{"update", wrongSize, "--json", "--if-version-differs", "x"}, 2, "Ungültige Version \"x\""},
        {{"read", "--json", "--no-such-option"}, 2, "no-such-option"},
        {{"reset-fault", "--json", "extra"}, 2, "Falsche Anzahl Argumente"},
    };
    for (const auto& c : cases) {
        // Adds the command to each failure message, as the checks are the same for every case.
        SCOPED_TRACE(c.command.join(' ').toStdString());
        const KmmRun run = Run(c.command);
        EXPECT_EQ(run.exitCode, c.exit) << run.err.toStdString();
        const QJsonObject result = Result(run);
        // Ends the whole test, not just this case, because the checks below need a result.
        ASSERT_FALSE(result.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(result.value("ok"), false);
        EXPECT_EQ(result.value("exit"), c.exit);
        EXPECT_EQ(result.value("changed"), false);
        const QString error = result.value("error").toString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        // People and scripts get the same text: the message in the result must also be found on
        // stderr.
        EXPECT_TRUE(run.err.contains(error)) << "the same message on stderr";
    }
    // Checked once for all cases, since the log covers every run of this test.
    EXPECT_EQ(WriteCount(sim), 0u);
}

TEST_F(KmmJsonTest, UpdateRunsOnlyWhenTheVersionDiffersAndChecksTheNewOne)
{
    // The simulator begins with version 4 and reports 5 after an update, which the version checks
    // below build on.
    ASSERT_NO_FATAL_FAILURE(StartSim({"--updated-version", "5"}));
    const QString image = sim.FilePath("fw.bin");
    ASSERT_FALSE(WriteRandomImage(image, 8).isEmpty());

    // The wanted version is already there, so the update is skipped and still counts as a success,
    // with exit code 0 and no write.
    const KmmRun same = Run({"update", image, "--json", "--if-version-differs", "4"});
    ASSERT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(Result(same).value("changed"), false);
    EXPECT_EQ(Result(same).value("version_before"), 4);
    EXPECT_EQ(WriteCount(sim), 0u);

    // An update that really runs gets 120 s instead of the default 30 s.
    const KmmRun update = Run({"update", image, "--json", "--if-version-differs", "5"}, 120000);
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
    const QJsonObject result = Result(update);
    EXPECT_EQ(result.value("changed"), true);
    EXPECT_EQ(result.value("blocks"), 8);
    EXPECT_EQ(result.value("version_before"), 4);
    EXPECT_EQ(result.value("version_after"), 5);
    // Progress goes to stdout ahead of the result, in either spacing, so the single-line rule of
    // the other commands does not hold here.
    EXPECT_TRUE(update.out.contains("\"percent\":100") || update.out.contains("\"percent\": 100"));
    const size_t written = WriteCount(sim);
    // The image has 8 blocks, and an update takes more writes than one for each of them.
    EXPECT_GT(written, 8u);

    // The controller now has version 5, so the same command that updated it before finds nothing
    // to do.
    const KmmRun again = Run({"update", image, "--json", "--if-version-differs", "5"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Result(again).value("changed"), false);
    EXPECT_EQ(WriteCount(sim), written);

    // An image that does not bring the wanted version: the update runs, the check after it fails.
    const KmmRun wrong = Run({"update", image, "--json", "--if-version-differs", "6"}, 120000);
    // A code of its own, apart from 1 and 2, because the image was written and only the check
    // afterwards failed.
    EXPECT_EQ(wrong.exitCode, 3) << wrong.err.toStdString();
    // Stays true despite the failure: the controller was written to, and version 5 is what it
    // reports afterwards.
    EXPECT_EQ(Result(wrong).value("changed"), true);
    EXPECT_EQ(Result(wrong).value("version_after"), 5);
    EXPECT_TRUE(Result(wrong).value("error").toString().contains("Version 5 statt 6"));
}

// The bootloader counts the blocks it took in 16 bits: an image of 65535 blocks goes out whole; one
// block more, or a sparse file of gigabytes (refused by its length, never read), before anything is sent.
TEST_F(KmmJsonTest, ImageIsSentOnlyUpToTheBlocksTheBootloaderCounts)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString received = out.filePath("received.bin");
    ASSERT_NO_FATAL_FAILURE(StartSim({"--image-out", received}));
    constexpr qint64 kGiB = qint64{1} << 30;
    const struct {
        const char* name;
        qint64 bytes;
        int exit;
    } cases[] = {
        {"65536 blocks", 65536 * 64, 2},
        {"65535 blocks and a byte", 65535 * 64 + 1, 2},
        {"6 GiB, sparse", 6 * kGiB, 2},
        {"65535 blocks", 65535 * 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sim.FilePath("fw.bin");
        QByteArray image;
        if (c.exit == 0) {
            image = WriteRandomImage(path, 65535);
            ASSERT_EQ(image.size(), c.bytes);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(c.bytes));
        }
        const KmmRun run = Run({"update", path, "--json"}, 120000);
        ASSERT_EQ(run.exitCode, c.exit) << run.err.toStdString();
        const QJsonObject result = Result(run);
        if (c.exit != 0) {
            EXPECT_EQ(result.value("changed"), false);
            EXPECT_EQ(result.value("error").toString(),
                QString::fromUtf8("Firmware-Datei zu groß: %1 hat %2 Bytes, der Bootloader zählt höchstens 65535 "
                                  "Blöcke zu 64 Bytes (4194240 Bytes).")
                    .arg(path)
                    .arg(c.bytes));
            EXPECT_TRUE(sim.Requests().empty());
            continue;
        }
        EXPECT_EQ(result.value("changed"), true);
        EXPECT_EQ(result.value("blocks"), 65535);
        EXPECT_TRUE(run.out.contains("\"percent\": 100")) << run.out.toStdString();
        EXPECT_EQ(WritesAmong(sim.Requests()).size(), 65535u + 3); // bootloader, begin, blocks, firmware start
        QFile arrived(received);
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arrived.readAll() == image);
    }
}

// A controller waiting in its bootloader runs no firmware, whatever version it shows: the update goes
// on even when that version is the one asked for, and the version read after it decides.
TEST_F(KmmJsonTest, UpdateOfAControllerInItsBootloaderGoesOnWhateverVersionItShows)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString received = out.filePath("received.bin");
    ASSERT_NO_FATAL_FAILURE(StartSim({"--bootloader", "--version", "4", "--image-out", received}));
    const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), 8);
    ASSERT_FALSE(image.isEmpty());

    const KmmRun run = Run({"update", sim.FilePath("fw.bin"), "--json", "--if-version-differs", "4"}, 120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject result = Result(run);
    EXPECT_EQ(result.value("changed"), true);
    EXPECT_EQ(result.value("blocks"), 8);
    EXPECT_EQ(result.value("version_after"), 4);
    // No bootloader start (row 46 at 115): begin (row 70 at 501), the blocks (row 71 at 503), firmware start.
    std::vector<uint16_t> expected{501};
    expected.insert(expected.end(), 8, 503);
    expected.push_back(501);
    EXPECT_EQ(WriteStarts(sim), expected);
    QFile arrived(received);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arrived.readAll() == image);
    EXPECT_EQ(Result(Run({"read", "--json"})).value("bootloader"), false);
}

// A bootloader that finds the image faulty stays after the firmware start: every write of the update
// was confirmed, yet the update did not take, with or without a version asked for.
TEST_F(KmmJsonTest, UpdateWhoseImageTheBootloaderRejectsEndsWithTheControllerInItsBootloader)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--reject-image"}));
    ASSERT_FALSE(WriteRandomImage(sim.FilePath("fw.bin"), 8).isEmpty());
    const QStringList versions[] = {{}, {"--if-version-differs", "4"}};
    for (const QStringList& version : versions) {
        SCOPED_TRACE(version.join(' ').toStdString());
        const KmmRun run = Run(QStringList{"update", sim.FilePath("fw.bin"), "--json"} + version, 120000);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        const QJsonObject result = Result(run);
        EXPECT_EQ(result.value("changed"), true);
        EXPECT_EQ(result.value("error").toString(),
            QString::fromUtf8("Nach dem Update wartet die Ladesteuerung weiter im Bootloader (Firmware-Status: Keine "
                              "oder fehlerhafte Firmware), die Firmware läuft nicht."));
        EXPECT_EQ(Result(Run({"read", "--json"})).value("bootloader"), true);
    }
}

// A controller that confirms a write but keeps another value (backup_current, row 36, stored plus
// one): exit 3 naming the key, the value asked for and the one read back, for set and restore
// alike; the result says that the controller was written, and the chain's two writes went out once.
TEST_F(KmmJsonTest, ReadBackThatDiffersEndsWithExit3NamingTheValue)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--skew-row", "36"}));
    const QString saved = sim.FilePath("saved.json");
    ASSERT_EQ(Run({"backup", saved}).exitCode, 0);
    const struct {
        const char* name;
        QStringList command;
        int before;
        int wanted;
    } cases[] = {
        {"set", {"set", "backup_current=7000", "--json"}, 6000, 7000},
        {"restore", {"restore", saved, "--json"}, 7001, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = sim.Requests().size();
        const KmmRun run = Run(c.command);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        const QJsonObject result = Result(run);
        const QString message = QString::fromUtf8("Rückgelesener Wert weicht ab: backup_current soll %1 sein, ist %2.")
                                    .arg(c.wanted)
                                    .arg(c.wanted + 1);
        EXPECT_EQ(result.value("error").toString(), message);
        EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
        EXPECT_EQ(result.value("ok"), false);
        EXPECT_EQ(result.value("exit"), 3);
        EXPECT_EQ(result.value("changed"), true);
        EXPECT_EQ(Changes(result), QStringList{QStringLiteral("backup_current %1->%2").arg(c.before).arg(c.wanted)});
        EXPECT_EQ(WriteStarts(sim, mark), (std::vector<uint16_t>{51, 125}));
    }
}

// A write chain that the controller breaks off: exit 1, the keys that landed (read back) and those
// that did not, for set and restore; nothing is sent after the refused write, and the same command
// again writes only what is missing.
TEST(KmmJsonPartialWriteTest, WriteRefusedPartWayReportsWhatLandedAndWhatIsMissing)
{
    // A backup whose backup_current (first write) and wake_trigger (second write) differ from a fresh controller.
    TSimHarness source;
    QString error;
    ASSERT_TRUE(source.Start(Link::Tcp, {}, error)) << error.toStdString();
    const QStringList assignments{"backup_current=7000", "wake_trigger=5"};
    ASSERT_EQ(RunOn(source, QStringList{"set"} + assignments).exitCode, 0);
    const QString saved = source.FilePath("saved.json");
    ASSERT_EQ(RunOn(source, {"backup", saved}).exitCode, 0);

    const struct {
        const char* name;
        QStringList command;
        const char* refused;
        QStringList written;
        QStringList missing;
        std::vector<uint16_t> starts;
        std::vector<uint16_t> again;
    } cases[] = {
        {"set, second write refused", QStringList{"set"} + assignments, "2", {"backup_current"}, {"wake_trigger"},
            {51, 125}, {125}},
        {"set, first write refused", QStringList{"set"} + assignments, "1", {}, {"backup_current", "wake_trigger"},
            {51}, {51, 125}},
        {"restore, second write refused", {"restore", saved}, "2", {"backup_current"}, {"wake_trigger"}, {51, 125},
            {125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSimHarness sim;
        ASSERT_TRUE(sim.Start(Link::Tcp, {"--refuse-write", c.refused}, error)) << error.toStdString();
        const KmmRun run = RunOn(sim, c.command + QStringList{"--json"});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        const QJsonObject result = Result(run);
        EXPECT_EQ(result.value("changed"), true);
        EXPECT_EQ(Strings(result.value("written")), c.written);
        EXPECT_EQ(Strings(result.value("missing")), c.missing);
        EXPECT_TRUE(result.value("error").toString().startsWith("Schreiben fehlgeschlagen: "))
            << result.value("error").toString().toStdString();
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("Nicht geschrieben oder nicht bestätigt: %1.").arg(c.missing.join(QStringLiteral(", ")))))
            << run.err.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("Geschrieben und bestätigt (zurückgelesen): %1.")
                                             .arg(c.written.join(QStringLiteral(", ")))))
                << run.err.toStdString();
        }
        EXPECT_EQ(WriteStarts(sim), c.starts);

        const QJsonObject settings = Result(RunOn(sim, {"read", "--json"})).value("settings").toObject();
        EXPECT_EQ(settings.value("backup_current"), c.written.contains("backup_current") ? 7000 : 6000);
        EXPECT_EQ(settings.value("wake_trigger"), 2);
        const size_t mark = sim.Requests().size();
        const KmmRun again = RunOn(sim, c.command);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(WriteStarts(sim, mark), c.again);
    }
}

TEST(KmmJsonScanTest, ScanListsTheSlavesInItsResult)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, {"--slave", "3", "--slave", "17"}, error)) << error.toStdString();
    const KmmRun run = Kmm(
        {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port()), "--scan-timeout-ms", "100", "scan", "--json"}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run).value("slaves").toArray(), (QJsonArray{3, 17}));
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1);
}

} // namespace
