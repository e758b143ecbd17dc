// kmm update --retries against the controller simulator's fault switches, and set and restore on
// a line that breaks part-way: what arrives in the controller, what kmm says, how it exits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "LinkName.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "WriteRequests.h"

namespace {

using Link = TSimHarness::Link;

constexpr uint8_t kWriteMultiple = 16;
constexpr uint16_t kBlockAddress = 503;

constexpr int kUpdateMs = 120000; // an update with retries, on a slow line

class KmmRetryTest : public testing::TestWithParam<Link> {
protected:
    void StartSim(const QStringList& options)
    {
        QString error;
        ASSERT_TRUE(sim.Start(GetParam(), QStringList{"--image-out", sim.FilePath("received.bin")} + options, error))
            << error.toStdString();
    }
    QStringList Args(const QStringList& command) const { return sim.KmmLink(QStringLiteral("115200")) + command; }
    // An image of `blocks` random blocks, written for kmm to send.
    QString MakeImage(int blocks)
    {
        const QString path = sim.FilePath("fw.bin");
        image = WriteRandomImage(path, blocks);
        EXPECT_FALSE(image.isEmpty());
        return path;
    }
    QByteArray Received() const
    {
        QFile file(sim.FilePath("received.bin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // How often the simulator saw each block of the image written (by its content).
    std::vector<int> BlockWrites() const
    {
        std::vector<int> counts(static_cast<size_t>(image.size() / 64), 0);
        for (const SimRequest& r : sim.Requests()) {
            if (r.function != kWriteMultiple || r.start != kBlockAddress)
                continue;
            const QByteArray data(reinterpret_cast<const char*>(r.data.data()), static_cast<qsizetype>(r.data.size()));
            for (size_t k = 0; k < counts.size(); ++k)
                counts[k] += data == image.mid(static_cast<qsizetype>(k * 64), 64);
        }
        return counts;
    }

    TSimHarness sim;
    QByteArray image;
};

// Each fault of the simulator once or a few times in an update of 24 blocks: the image arrives
// byte for byte, every retry has its line, the summary counts them.
TEST_P(KmmRetryTest, UpdateWithRetriesSurvivesEachFaultAndArrivesByteIdentical)
{
    struct Case {
        const char* what;
        QStringList options;
        bool takenOnce; // every block reached the controller exactly once
    };
    std::vector<Case> cases = {
        {"bad CRC after the block was taken", {"--bad-crc-every", "7"}, true},
        {"exceptions, block not taken", {"--exception-every", "9"}, false},
        {"silence after a taken block", {"--mute-every", "13"}, true},
        {"block number does not count", {"--frozen-block-number", "--exception-at", "12"}, false},
    };
    if (GetParam() != Link::Rtu)
        cases.push_back({"connection closed after a taken block", {"--drop-every", "15"}, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartSim(c.options));
        const QString path = MakeImage(24);
        const KmmRun run = Kmm(Args({"update", path, "--retries", "10", "--json"}), kUpdateMs);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(Received() == image);
        const qsizetype lines = run.err.count(QStringLiteral("Wiederholung "));
        EXPECT_GE(lines, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Wiederholungen verbraucht"))) << run.err.toStdString();
        qsizetype objects = 0;
        for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            objects += QJsonDocument::fromJson(line.toUtf8()).object().contains(QStringLiteral("retry"));
        EXPECT_EQ(objects, lines);
        if (c.takenOnce) {
            EXPECT_EQ(BlockWrites(), std::vector<int>(24, 1));
        }
        sim.Stop();
    }
}

// The budget runs out: exit 1 with the block, the cause, the retries used and where the controller
// waits; the same command again (with enough retries) finishes the update.
TEST_P(KmmRetryTest, ExhaustedBudgetExitsWithTheBlockAndTheSameCommandAgainFinishes)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--mute-every", "6"}));
    const QString path = MakeImage(24);
    const KmmRun first = Kmm(Args({"update", path, "--retries", "1"}), kUpdateMs);
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_TRUE(first.err.contains(QStringLiteral("Firmware-Update abgebrochen bei Block ")))
        << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("(1 von 1 Wiederholungen verbraucht)"))) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QString::fromUtf8("Die Ladesteuerung wartet im Bootloader; derselbe Befehl noch "
                                                     "einmal beendet das Update.")))
        << first.err.toStdString();
    EXPECT_EQ(first.err.count(QStringLiteral("Wiederholung 1 von 1:")), 1);
    EXPECT_TRUE(Received().isEmpty());

    const KmmRun again = Kmm(Args({"update", path, "--retries", "50"}), kUpdateMs);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(Received() == image);
}

// Without --retries the first failure ends the update as before, and nothing is tried again.
TEST_P(KmmRetryTest, WithoutRetriesTheFirstFailureEndsTheUpdate)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({"--bad-crc-every", "9"}));
    const KmmRun run = Kmm(Args({"update", MakeImage(24)}), kUpdateMs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.contains(QStringLiteral("Wiederholung")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("wartet im Bootloader"))) << run.err.toStdString();
    EXPECT_TRUE(Received().isEmpty());
}

// set and restore whose second write (the extended settings) is refused: the first key is
// reported written and confirmed, the second not; the same command again writes only that one.
TEST_P(KmmRetryTest, SetOrRestoreBrokenBetweenTheTwoWritesReportsAndTheSameCommandWritesOnlyTheRest)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "set");
        // Answers 1 to 3 the connection's reads, 4 the settings write, 5 the extended one.
        ASSERT_NO_FATAL_FAILURE(StartSim({"--exception-at", restore ? "8" : "5"}));
        QStringList command = {"set", "profile1_current=20", "wake_trigger=1"};
        if (restore) {
            const QString saved = sim.FilePath("saved.json");
            ASSERT_EQ(Kmm(Args({"backup", saved}), kUpdateMs).exitCode, 0); // answers 1 to 3
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
            for (const auto& [key, value] : {std::pair{"profile1_current", 20}, std::pair{"wake_trigger", 1}}) {
                QJsonObject entry = settings.value(QLatin1String(key)).toObject();
                entry.insert(QStringLiteral("value"), value);
                settings.insert(QLatin1String(key), entry);
            }
            root.insert(QStringLiteral("settings"), settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(root).toJson());
            file.close();
            command = {"restore", saved}; // answers 4 to 6 its reads, 7 the settings write, 8 refused
        }
        const size_t before = sim.Requests().size();
        const KmmRun broken = Kmm(Args(command), 30000);
        EXPECT_EQ(broken.exitCode, 1) << broken.err.toStdString();
        EXPECT_TRUE(broken.err.contains(QStringLiteral("Geschrieben und bestätigt (zurückgelesen): profile1_current.")))
            << broken.err.toStdString();
        EXPECT_TRUE(broken.err.contains(QStringLiteral("Nicht geschrieben oder nicht bestätigt: wake_trigger.")))
            << broken.err.toStdString();
        EXPECT_TRUE(broken.err.contains(QStringLiteral("Derselbe Befehl noch einmal schreibt nur, was noch fehlt.")));

        const size_t mark = sim.Requests().size();
        const KmmRun again = Kmm(Args(command), 30000);
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        std::vector<uint16_t> writes;
        for (const SimRequest& write : WritesAmong(sim.Requests(), mark))
            writes.push_back(write.start);
        EXPECT_EQ(writes, std::vector<uint16_t>{125}) << "only the extended settings, from row 51";
        EXPECT_GT(mark, before);
        sim.Stop();
    }
}

// A new slave address: the read-back goes to the new address, where the simulator answers after
// the save like a controller, and kmm says where to find it.
TEST_P(KmmRetryTest, AddressChangeIsReadBackAtTheNewAddress)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({}));
    const KmmRun run = Kmm(Args({"set", "modbus_address=9"}), 30000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Die Ladesteuerung antwortet jetzt an Adresse 9 (--unit 9).")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Einstellungen geschrieben und bestätigt.")));
    const std::vector<SimRequest> all = sim.Requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().slave, 9);
    EXPECT_EQ(Kmm(Args({"--unit", "9", "read"}), 30000).exitCode, 0);
}

// A settings file of 100 MB is refused before anything is sent, with one line.
TEST_P(KmmRetryTest, HugeSettingsFileIsRefusedWithOneLineAndNothingSent)
{
    ASSERT_NO_FATAL_FAILURE(StartSim({}));
    const QString path = sim.FilePath("huge.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(100LL * 1024 * 1024));
    file.close();
    const KmmRun run = Kmm(Args({"restore", path}), 30000);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("länger als 1024 KiB"))) << run.err.toStdString();
    EXPECT_TRUE(sim.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, KmmRetryTest, testing::Values(Link::Tcp, Link::Rtu, Link::RtuOverTcp), LinkName());

// The pseudo-terminal goes away in the middle of an update and comes back: kmm opens the port
// again and finishes the update.
TEST(KmmRetryLineTest, UpdateSurvivesThePseudoTerminalGoneAndBack)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(Link::Rtu, {"--reopen", "--image-out", sim.FilePath("received.bin")}, error))
        << error.toStdString();
    const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), 64);
    ASSERT_FALSE(image.isEmpty());

    QProcess kmm;
    StartKmm(
        kmm, {"--port", sim.MasterDevice(), "--baud", "115200", "update", sim.FilePath("fw.bin"), "--retries", "20"});
    QElapsedTimer clock;
    clock.start();
    while (sim.Requests().size() < 20 && clock.elapsed() < 30000 && kmm.state() != QProcess::NotRunning)
        QThread::msleep(20);
    ASSERT_GE(sim.Requests().size(), 20u);
    ASSERT_TRUE(sim.ReplugLine(300, error)) << error.toStdString();
    const KmmRun run = FinishKmm(kmm, kUpdateMs);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(" von 20: Block "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Wiederholungen verbraucht"))) << run.err.toStdString();
    QFile received(sim.FilePath("received.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_TRUE(received.readAll() == image);
}

} // namespace
