// kmm behind the simulator's model of a Modbus TCP->RTU gateway (a silent unit tried 4 times of
// 500 ms, then exception 0B; 100 ms pause between requests): the scan, a scan that finds
// nothing, and a firmware update beside the same update straight to the simulator.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"

namespace {

using Link = TSimHarness::Link;

constexpr int kScanLast = 20; // 2..20: both controllers and enough absent units to pile up
constexpr int kLongMs = 240000; // what a passing run never waits out

void StartSim(TSimHarness& sim, const QStringList& options)
{
    QString error;
    ASSERT_TRUE(sim.Start(Link::Tcp, options, error)) << error.toStdString();
}

QStringList Tcp(const TSimHarness& sim)
{
    return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())};
}

QJsonObject LastJson(const QString& out)
{
    const QStringList lines = out.trimmed().split(QLatin1Char('\n'));
    return QJsonDocument::fromJson(lines.last().toUtf8()).object();
}

// Every answer to a probe comes after kmm's 1 s wait. kmm takes each late one by its
// transaction id, raises its wait and asks again: both controllers are found, in text and in JSON.
TEST(KmmGatewayTest, ScanThroughTheGatewaysDefaultsFindsEveryController)
{
    const QStringList gateway = {"--slave", "3", "--slave", "17", "--gateway-tries", "4", "--gateway-wait-ms", "500",
        "--gateway-pause-ms", "100"};
    TSimHarness textSim;
    TSimHarness jsonSim;
    ASSERT_NO_FATAL_FAILURE(StartSim(textSim, gateway));
    ASSERT_NO_FATAL_FAILURE(StartSim(jsonSim, gateway));
    const QStringList scan = {"scan", "--scan-last", QString::number(kScanLast)};
    QProcess text;
    QProcess json;
    StartKmm(text, Tcp(textSim) + scan);
    StartKmm(json, Tcp(jsonSim) + scan + QStringList{"--json"});
    const KmmRun textRun = FinishKmm(text, kLongMs);
    const KmmRun jsonRun = FinishKmm(json, kLongMs);

    ASSERT_EQ(textRun.exitCode, 0) << textRun.err.toStdString();
    EXPECT_EQ(textRun.out, "3\n17\n");
    EXPECT_TRUE(textRun.err.contains(QString::fromUtf8("Antworten kamen nach ihrer Wartezeit (bis ")))
        << textRun.err.toStdString();

    ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err.toStdString();
    const QJsonObject result = LastJson(jsonRun.out);
    EXPECT_EQ(result.value("slaves").toArray(), QJsonArray({3, 17}));
    EXPECT_TRUE(result.value("ok").toBool());
    EXPECT_GE(result.value("late_answers").toInt(), 1);
    // A probe of an absent unit is answered after 4 x 500 ms, twice the default wait.
    EXPECT_GE(result.value("late_ms").toInt(), 1000);
    EXPECT_GE(result.value("scan_timeout_ms").toInt(), 2000);
    EXPECT_EQ(result.value("messages").toArray().size(), 1);
}

// Exception 0B ends a probe at once: with a 10 s wait, nine addresses would take 80 s otherwise.
// Each address is asked once, as no answer came late.
TEST(KmmGatewayTest, GatewayExceptionEndsAProbeAtOnce)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(
        StartSim(sim, {"--slave", "3", "--gateway-tries", "1", "--gateway-wait-ms", "0", "--gateway-pause-ms", "0"}));
    QElapsedTimer clock;
    clock.start();
    const KmmRun run = Kmm(Tcp(sim) + QStringList{"--scan-timeout-ms", "10000", "scan", "--scan-last", "10"}, 60000);
    const qint64 took = clock.elapsed();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "3\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(sim.Requests().size(), 9u);
    EXPECT_LT(took, 10000) << "a probe waited out its wait";
}

// A scan that finds nobody says so and exits 1, in text and in JSON; never 0 with empty output.
TEST(KmmGatewayTest, ScanThatFindsNothingExitsWithOne)
{
    TSimHarness sim;
    ASSERT_NO_FATAL_FAILURE(StartSim(sim, {"--slave", "50"}));
    const QStringList scan = Tcp(sim) + QStringList{"--scan-timeout-ms", "50", "scan", "--scan-last", "6"};
    const KmmRun text = Kmm(scan);
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_TRUE(text.out.isEmpty()) << text.out.toStdString();
    EXPECT_EQ(text.err, QString::fromUtf8("Kein Gerät gefunden (Adressen 2 bis 6).\n"));
    const KmmRun json = Kmm(scan + QStringList{"--json"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject result = LastJson(json.out);
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("exit").toInt(), 1);
    EXPECT_EQ(result.value("slaves").toArray(), QJsonArray());
    EXPECT_TRUE(result.value("error").toString().contains("Kein Gerät gefunden")) << json.out.toStdString();
}

// A 16 KiB image through the gateway arrives byte for byte; the pause after each request is
// what it costs. Both times go to the test's output.
TEST(KmmGatewayTest, UpdateThroughTheGatewayArrivesWholeAndTakesItsPauses)
{
    constexpr int kBlocks = 256; // 16 KiB
    const struct {
        const char* name;
        QStringList options;
    } links[] = {
        {"direct", {}},
        {"through the gateway", {"--gateway-tries", "4", "--gateway-wait-ms", "500", "--gateway-pause-ms", "100"}},
    };
    qint64 tookMs[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(links[i].name);
        TSimHarness sim;
        TSimHarness probe; // a temporary folder for the received image
        const QString received = probe.FilePath("received.bin");
        ASSERT_NO_FATAL_FAILURE(StartSim(sim, QStringList{"--image-out", received} + links[i].options));
        const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), kBlocks);
        ASSERT_FALSE(image.isEmpty());
        QElapsedTimer clock;
        clock.start();
        const KmmRun run = Kmm(Tcp(sim) + QStringList{"update", sim.FilePath("fw.bin")}, kLongMs);
        tookMs[i] = clock.elapsed();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile arrived(received);
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arrived.readAll() == image);
    }
    std::printf("16 KiB update: direct %lld ms, through the gateway %lld ms\n", static_cast<long long>(tookMs[0]),
        static_cast<long long>(tookMs[1]));
    RecordProperty("direct_ms", static_cast<int>(tookMs[0]));
    RecordProperty("gateway_ms", static_cast<int>(tookMs[1]));
    // At least the 100 ms pause behind each of the blocks' requests.
    EXPECT_GE(tookMs[1], kBlocks * 100);
}

} // namespace
