// The window behind the simulator's model of a Modbus TCP->RTU gateway, or straight to the
// simulator: the time of a scan (controllers at 3 and 17) and of a firmware update.
//   bench_gateway_window scan [--gateway 0|1] [--scan-wait-ms W] [--scan-last N]
//   bench_gateway_window update [--gateway 0|1] [--kib K]
// The gateway has its common defaults: 4 tries of 500 ms, 100 ms pause between requests.
#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <string>

#include "Manager.h"
#include "WindowBenchKit.h"

using namespace windowbench;

namespace {

const QStringList kGateway
    = {QStringLiteral("--gateway-tries"), QStringLiteral("4"), QStringLiteral("--gateway-wait-ms"),
        QStringLiteral("500"), QStringLiteral("--gateway-pause-ms"), QStringLiteral("100")};

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Scan(bool gateway, int waitMs, int last)
{
    TSimulator sim;
    QStringList args = {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--slave"), QStringLiteral("3"),
        QStringLiteral("--slave"), QStringLiteral("17")};
    if (!sim.Start(gateway ? args + kGateway : args))
        return 2;
    TBench bench;
    bench.form.Manager().SetScanWaitMs(0, static_cast<uint32_t>(waitMs));
    bench.form.Manager().SetScanLast(static_cast<uint8_t>(last));
    if (!bench.ConnectTcp(sim.Port()))
        return 2;
    const auto start = Clock::now();
    bench.Click("SpeedButton14");
    const bool done = RunUntil(
        *bench.ticks, [&] { return bench.Status() == QStringLiteral("Scan beendet."); }, 600000);
    const double seconds = SecondsSince(start);
    QStringList found;
    auto* devices = bench.W<QListWidget>("ListBox1");
    for (int row = 0; row < devices->count(); ++row)
        found << devices->item(row)->text();
    std::printf("window_scan_s = %.2f (gateway %d, wait %d ms, 2..%d, found: %s%s)\n", seconds, gateway ? 1 : 0, waitMs,
        last, qPrintable(found.join(QLatin1Char(' '))), done ? "" : ", not finished");
    return done && found == QStringList({QStringLiteral("3"), QStringLiteral("17")}) ? 0 : 1;
}

int Update(bool gateway, int kib)
{
    QTemporaryDir dir;
    const QString imagePath = dir.path() + QStringLiteral("/firmware.bin");
    const QString receivedPath = dir.path() + QStringLiteral("/received.bin");
    QByteArray image(kib * 1024, Qt::Uninitialized);
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return 2;
    file.close();
    TSimulator sim;
    const QStringList args
        = {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--image-out"), receivedPath};
    if (!sim.Start(gateway ? args + kGateway : args))
        return 2;
    TBench bench;
    if (!bench.ConnectTcp(sim.Port()) || !bench.ConnectDevice(2))
        return 2;
    bench.W<QLineEdit>("Edit1")->setText(imagePath);
    auto* progress = bench.W<QProgressBar>("ProgressBar1");
    const auto start = Clock::now();
    bench.Click("SpeedButton1");
    bool started = false;
    const bool done = RunUntil(
        *bench.ticks,
        [&] {
            started = started || progress->value() > 0;
            return started && progress->value() == 0 && bench.Status() == QStringLiteral("Verbunden mit Firmware.");
        },
        600000);
    const double seconds = SecondsSince(start);
    QFile received(receivedPath);
    const bool same = received.open(QIODevice::ReadOnly) && received.readAll() == image;
    std::printf("window_update_s = %.2f (gateway %d, %d KiB, image identical: %s)\n", seconds, gateway ? 1 : 0, kib,
        same ? "yes" : "NO");
    return done && same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool gateway = Option(argc, argv, "--gateway", 1) != 0;
    if (mode == "scan")
        return Scan(gateway, Option(argc, argv, "--scan-wait-ms", 1000), Option(argc, argv, "--scan-last", 99));
    if (mode == "update")
        return Update(gateway, Option(argc, argv, "--kib", 16));
    std::fprintf(stderr,
        "usage: bench_gateway_window scan|update [--gateway 0|1] [--scan-wait-ms W] [--scan-last N] "
        "[--kib K]\n");
    return 2;
}
