// Bench program for the running window: builds the real TForm1 offscreen with the real
// serial driver and TCP client, drives it through its controls (found by objectName) and
// measures it against the controller simulator, started here as a separate process.
//
//   bench_window ticks    [--count N]        tick periods of the idle window
//   bench_window idle-cpu [--seconds S] [--refresh-ms M]   CPU of the idle window, nothing connected
//   bench_window update   [--kib K]          firmware update over TCP, ticks per block
//   bench_window scan-tcp [--port P]         TCP scan with three simulated controllers (or of 127.0.0.1:P)
//   bench_window scan-rtu [--baud B] [--adapter PATH]   RTU scan through a socat pseudo-terminal pair (or on PATH)
//   bench_window poll     [--seconds S] [--reference 1] [--monitor 1]   polling over TCP: reads/s, CPU,
//                                            peak memory; --monitor 1 with "Datenverkehr" open and following
//   bench_window loglines [--lines N]        the window's log list filled through its sink: time per
//                                            line, memory, save and clear ("log" is the same mode)
//   bench_window monitor  [--frames N]       traffic monitor: capture cost per frame, memory of a
//                                            full ring, opening "Datenverkehr" with a full ring
//   bench_window monitor-shot FILE           no measurement: a picture of "Datenverkehr" while the
//                                            window polls a simulator that answers every 5th read busy
//   bench_window window-shot FILE            no measurement: a picture of the window polling a simulator
//   bench_window english-shot FILE           no measurement: the same in English, on the "Status" tab
//   bench_window rtu-latency [--baud B] [--latency-ms L] [--kib K] [--seconds S] [--wire 0]
//                                            RTU through a USB-serial chip's latency timer: polling, update
//   bench_window flood-tcp|flood-rtu [--seconds S]   a peer streaming random bytes, during a scan and while polling
//   bench_window poll --trend 1              polling with "Verlauf" open, live, every numeric series shown
//   bench_window trend    [--hours H]        a trend of H hours at the polling rate: memory, first draw of it all
//   bench_window trend-shot FILE             no measurement: a picture of "Verlauf" over a fault that comes and goes
//
// Every mode prints "name = value" lines, one "target ... PASS|FAIL" line per target it
// checks, and the load average before and after. Exit status 0 when every target passed.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "Crc16.h"
#include "Log.h"
#include "LogLines.h"
#include "Manager.h"
#include "QtTcpClient.h"
#include "TcpClient.h"
#include "Traffic.h"
#include "TrafficModel.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WindowBenchKit.h"

using enum JobCode;

#ifndef KMM_LATENCY_RELAY
#define KMM_LATENCY_RELAY "latency_relay"
#endif

namespace {

using namespace windowbench;
constexpr double kTickMs = 10.0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

int failures = 0;

void Figure(const char* name, double value, const char* unit = "")
{
    std::printf("%-28s = %.3f%s%s\n", name, value, *unit ? " " : "", unit);
}

void Target(const std::string& what, bool met)
{
    std::printf("target %-52s %s\n", what.c_str(), met ? "PASS" : "FAIL");
    failures += met ? 0 : 1;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// User plus system CPU time of this process, in seconds.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A field of /proc/self/status in kB (VmHWM, VmRSS), -1 when missing.
long StatusKb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

struct PeriodStats {
    size_t count = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
};

// Periods between consecutive time stamps from..to (indices into stamps).
PeriodStats Periods(const std::vector<Clock::time_point>& stamps, size_t from, size_t to)
{
    std::vector<double> periods;
    for (size_t i = from + 1; i <= to && i < stamps.size(); ++i)
        periods.push_back(Ms(stamps[i] - stamps[i - 1]));
    PeriodStats s;
    if (periods.empty())
        return s;
    s.count = periods.size();
    double sum = 0;
    for (double p : periods)
        sum += p;
    s.mean = sum / static_cast<double>(periods.size());
    std::sort(periods.begin(), periods.end());
    s.median = periods[periods.size() / 2];
    s.p99 = periods[std::min(periods.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(periods.size())))];
    s.max = periods.back();
    return s;
}

// Time the calling thread spent runnable but waiting for a CPU (ms), from the scheduler.
double RunQueueWaitMs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    unsigned long long running = 0, waiting = 0;
    in >> running >> waiting;
    return static_cast<double>(waiting) / 1e6;
}

// The real TCP client with a count of the responses taken from it (one per completed
// transaction) and of the requests written.
class TCountingTcpClient : public ITcpClient {
public:
    TCountingTcpClient()
    {
        inner.onConnected = [this] {
            if (onConnected)
                onConnected();
        };
        inner.onDisconnected = [this] {
            if (onDisconnected)
                onDisconnected();
        };
    }
    void Connect(const std::string& host, uint16_t port, int timeoutMs) override
    {
        inner.Connect(host, port, timeoutMs);
    }
    bool Connected() override { return inner.Connected(); }
    void Disconnect() override { inner.Disconnect(); }
    size_t InputBufferSize() const override { return inner.InputBufferSize(); }
    void ClearInputBuffer() override { inner.ClearInputBuffer(); }
    void CheckForDataOnSource(int timeoutMs) override { inner.CheckForDataOnSource(timeoutMs); }
    void Write(const ByteArray& message) override
    {
        ++requests;
        inner.Write(message);
    }
    void ReadBytes(ByteArray& out, size_t count) override
    {
        ++responses;
        inner.ReadBytes(out, count);
    }

    uint64_t requests = 0;
    uint64_t responses = 0;

private:
    TQtTcpClient inner;
};

// A socat pseudo-terminal pair: Master() for the window, Slave() for the simulator.
class TPtyPair {
public:
    ~TPtyPair()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(3000);
        }
    }
    bool Start()
    {
        if (!dir.isValid())
            return false;
        process.start(QStringLiteral("socat"),
            {QStringLiteral("pty,raw,echo=0,link=") + Master(), QStringLiteral("pty,raw,echo=0,link=") + Slave()});
        if (!process.waitForStarted(5000))
            return false;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            if (QFile::exists(Master()) && QFile::exists(Slave()))
                return true;
            process.waitForFinished(50);
        }
        return false;
    }
    QString Master() const { return dir.path() + QStringLiteral("/window"); }
    QString Slave() const { return dir.path() + QStringLiteral("/controller"); }

private:
    QTemporaryDir dir;
    QProcess process;
};

// A point in a run: the number of ticks so far and the main thread's run-queue wait.
struct TMark {
    size_t tick;
    double waitMs;
    Clock::time_point at;
};

TMark Mark(const TBench& bench)
{
    return {bench.ticks->Count(), RunQueueWaitMs(), Clock::now()};
}

// Tick periods of the window between two marks, the work done in the ticks, and what the
// reference timer and the scheduler saw meanwhile. Checks the tick targets.
void ReportTicks(const char* when, TBench& bench, const TMark& from, const TMark& to)
{
    const std::vector<Clock::time_point>& stamps = bench.ticks->stamps;
    const size_t first = from.tick;
    const size_t last = std::min(to.tick, stamps.size()) - 1;
    const PeriodStats s = Periods(stamps, first, last);
    size_t late = 0;
    for (size_t i = first + 1; i <= last; ++i)
        late += Ms(stamps[i] - stamps[i - 1]) >= 12.0;
    std::vector<double> work;
    for (size_t i = first; i <= last && i < bench.ticks->workEnds.size(); ++i)
        work.push_back(Ms(bench.ticks->workEnds[i] - stamps[i]));
    std::sort(work.begin(), work.end());
    const double seconds = Ms(to.at - from.at) / 1000.0;

    std::printf("tick periods (%s): %zu periods\n", when, s.count);
    Figure("  median", s.median, "ms");
    Figure("  p99", s.p99, "ms");
    Figure("  max", s.max, "ms");
    Figure("  mean", s.mean, "ms");
    Figure("  periods >= 12 ms", static_cast<double>(late));
    if (!work.empty()) {
        Figure("  work per tick median", work[work.size() / 2], "ms");
        Figure("  work per tick p99", work[std::min(work.size() - 1, work.size() * 99 / 100)], "ms");
        Figure("  work per tick max", work.back(), "ms");
    }
    Figure("  run-queue wait", (to.waitMs - from.waitMs) / seconds, "ms per s");
    if (bench.reference.isRunning() || !bench.reference.stamps.empty()) {
        bench.reference.Stop();
        const std::vector<Clock::time_point>& ref = bench.reference.stamps;
        const auto lo = std::lower_bound(ref.begin(), ref.end(), stamps[first]);
        const auto hi = std::upper_bound(ref.begin(), ref.end(), stamps[last]);
        if (hi - lo > 2) {
            const PeriodStats r
                = Periods(ref, static_cast<size_t>(lo - ref.begin()), static_cast<size_t>(hi - ref.begin()) - 1);
            Figure("  reference timer median", r.median, "ms");
            Figure("  reference timer p99", r.p99, "ms");
            Figure("  reference timer max", r.max, "ms");
            Figure("  p99 window / reference", s.p99 / r.p99);
        }
    }
    Target(std::string("tick median 10.0 +/- 0.2 ms (") + when + ")", s.median >= 9.8 && s.median <= 10.2);
    Target(std::string("tick p99 < 12 ms (") + when + ")", s.p99 < 12.0);
}

int ModeTicks(int count)
{
    TBench bench(nullptr, true);
    RunFor(500); // let the window settle after showing
    const TMark from = Mark(bench);
    RunUntil(
        *bench.ticks, [&] { return bench.ticks->Count() >= from.tick + static_cast<size_t>(count) + 1; },
        count * 20 + 5000);
    const TMark to = Mark(bench);
    Figure("wall per tick", Ms(bench.ticks->stamps[from.tick + count] - bench.ticks->stamps[from.tick]) / count, "ms");
    ReportTicks("idle", bench, from, {from.tick + static_cast<size_t>(count) + 1, to.waitMs, to.at});
    return 0;
}

// refreshMs: -1 keeps the window's automatic refresh as it is, 0 switches it off the
// user's way (CheckBox1), a positive value sets Timer2's interval (to find the cause).
int ModeIdleCpu(int seconds, int refreshMs)
{
    TBench bench;
    QTimer* refresh = bench.form.findChild<QTimer*>(QStringLiteral("Timer2"));
    if (refreshMs == 0)
        bench.W<QCheckBox>("CheckBox1")->setChecked(false);
    else if (refreshMs > 0)
        refresh->setInterval(refreshMs);
    Figure("Timer2 interval", refresh->interval(), "ms");
    Figure("Timer2 active", refresh->isActive() ? 1 : 0);
    RunFor(1000);
    const double cpu0 = CpuSeconds();
    const size_t firstTick = bench.ticks->Count();
    const auto begin = Clock::now();
    RunFor(seconds * 1000);
    const double wall = Ms(Clock::now() - begin) / 1000.0;
    const double share = 100.0 * (CpuSeconds() - cpu0) / wall;
    Figure("wall", wall, "s");
    Figure("ticks per second", static_cast<double>(bench.ticks->Count() - firstTick) / wall);
    Figure("cpu", share, "% of one core");
    Target("idle window CPU <= 1 % of one core", share <= 1.0);
    return 0;
}

// A firmware image of kib KiB whose bytes differ from block to block.
QByteArray TestImage(int kib)
{
    QByteArray image(kib * 1024, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return image;
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

int ModeUpdate(int kib)
{
    QTemporaryDir dir;
    const QString imagePath = dir.path() + QStringLiteral("/firmware.bin");
    const QString receivedPath = dir.path() + QStringLiteral("/received.bin");
    const QByteArray image = TestImage(kib);
    if (!WriteFile(imagePath, image))
        return 2;

    TSimulator sim;
    if (!sim.Start({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--image-out"), receivedPath}))
        return 2;
    TBench bench(nullptr, true);
    if (!bench.ConnectTcp(sim.Port()) || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    QProgressBar* progress = bench.W<QProgressBar>("ProgressBar1");
    const int blocks = kib * 1024 / 64;
    bench.W<QLineEdit>("Edit1")->setText(imagePath);

    Clock::time_point first, last;
    size_t firstTick = 0, lastTick = 0;
    TMark from{}, to{};
    bool started = false, ended = false;
    int lastValue = 0;
    std::vector<size_t> stepTicks; // ticks in which the progress bar moved: a block went out, or the image was let go
    const auto click = Clock::now();
    const size_t clickTick = bench.ticks->Count();
    bench.Click("SpeedButton1");
    // The first block is put into the table in the tick that sends it; the holder lets the
    // image go (progress back to 0) in the tick that saw the last block answered.
    const bool done = RunUntil(
        *bench.ticks,
        [&] {
            if (progress->value() != lastValue) {
                lastValue = progress->value();
                stepTicks.push_back(bench.ticks->Count() - 1);
            }
            if (!started && progress->value() > 0) {
                started = true;
                first = Clock::now();
                firstTick = bench.ticks->Count() - 1;
                from = {firstTick, RunQueueWaitMs(), first};
            } else if (started && !ended && progress->value() == 0) {
                ended = true;
                last = Clock::now();
                lastTick = bench.ticks->Count() - 1;
                to = {lastTick + 1, RunQueueWaitMs(), last};
            }
            return ended && bench.Status() == QStringLiteral("Verbunden mit Firmware.");
        },
        blocks * 200 + 20000);
    const auto finished = Clock::now();
    if (!done || !ended) {
        std::fprintf(stderr, "update did not finish (status \"%s\")\n", qPrintable(bench.Status()));
        return 2;
    }
    RunFor(200);
    QFile received(receivedPath);
    const bool intact = received.open(QIODevice::ReadOnly) && received.readAll() == image;

    const double blockWall = Ms(last - first);
    const double ticksPerBlock = static_cast<double>(lastTick - firstTick) / blocks;
    // Ticks each block took, from its send to the send of the next (or the end).
    std::vector<size_t> perBlock;
    for (size_t i = 1; i < stepTicks.size(); ++i)
        perBlock.push_back(stepTicks[i] - stepTicks[i - 1]);
    if (perBlock.size() != static_cast<size_t>(blocks)) {
        std::fprintf(stderr, "saw %zu blocks, expected %d\n", perBlock.size(), blocks);
        return 2;
    }
    const size_t floorTicks = *std::min_element(perBlock.begin(), perBlock.end());
    const size_t slowBlocks = static_cast<size_t>(
        std::count_if(perBlock.begin(), perBlock.end(), [&](size_t t) { return t > floorTicks; }));
    const double ideal = blocks * static_cast<double>(floorTicks) * kTickMs;
    Figure("image", kib, "KiB");
    Figure("blocks", blocks);
    Figure("block phase wall", blockWall / 1000.0, "s");
    Figure("block phase ticks", static_cast<double>(lastTick - firstTick));
    Figure("ticks per block", ticksPerBlock);
    Figure("ticks per block floor", static_cast<double>(floorTicks));
    Figure("blocks above the floor", static_cast<double>(slowBlocks));
    Figure("ideal (blocks x floor)", ideal / 1000.0, "s");
    Figure("wall / ideal", blockWall / ideal);
    Figure("whole update wall", Ms(finished - click) / 1000.0, "s");
    Figure("whole update ticks", static_cast<double>(bench.ticks->Count() - clickTick));
    Figure("image received intact", intact ? 1 : 0);
    Target("ticks per block floor is 4 (send, next tick, 3 quiet)", floorTicks == 4);
    Target("update wall / ideal <= 1.05", blockWall / ideal <= 1.05);
    Target("simulator received the image unchanged", intact);
    ReportTicks("firmware update", bench, from, to);
    return 0;
}

// Scan of addresses 2..99 with controllers at 2, 50 and 99: answered probes take 4 ticks,
// silent ones their whole time-out.
int RunScan(TBench& bench, const char* button, uint32_t probeTicks, const char* what)
{
    constexpr int kFound = 3;
    const double idealTicks = kFound * 4.0 + (98 - kFound) * static_cast<double>(probeTicks);
    const auto begin = Clock::now();
    const TMark from = Mark(bench);
    const size_t firstTick = from.tick;
    const double cpu0 = CpuSeconds();
    bench.Click(button);
    const bool done = RunUntil(
        *bench.ticks, [&] { return bench.Status() == QStringLiteral("Scan beendet."); },
        static_cast<int>(idealTicks * kTickMs * 2) + 10000);
    const double wall = Ms(Clock::now() - begin);
    const TMark to = Mark(bench);
    const double ticks = static_cast<double>(bench.ticks->Count() - firstTick);
    const double cpu = 100.0 * (CpuSeconds() - cpu0) / (wall / 1000.0);
    QStringList found;
    for (int i = 0; i < bench.W<QListWidget>("ListBox1")->count(); ++i)
        found << bench.W<QListWidget>("ListBox1")->item(i)->text();
    std::printf("scan (%s) found: %s\n", what, qPrintable(found.join(QLatin1Char(' '))));
    Figure("ideal ticks", idealTicks);
    Figure("ticks counted", ticks);
    Figure("wall", wall / 1000.0, "s");
    Figure("ideal (ticks x 10 ms)", idealTicks * kTickMs / 1000.0, "s");
    Figure("wall / ideal", wall / (idealTicks * kTickMs));
    Figure("cpu during scan", cpu, "% of one core");
    Target(std::string("scan finished (") + what + ")", done);
    Target("found 2 50 99", found == QStringList{QStringLiteral("2"), QStringLiteral("50"), QStringLiteral("99")});
    Target(std::string("scan wall / ideal <= 1.05 (") + what + ")", done && wall / (idealTicks * kTickMs) <= 1.05);
    ReportTicks(what, bench, from, to);
    return 0;
}

const QStringList kThreeControllers = {QStringLiteral("--slave"), QStringLiteral("2"), QStringLiteral("--slave"),
    QStringLiteral("50"), QStringLiteral("--slave"), QStringLiteral("99")};

// port > 0: scans whatever serves 127.0.0.1:port (a gateway in front of a bus with the same three controllers).
int ModeScanTcp(int port)
{
    TSimulator sim;
    if (port <= 0 && !sim.Start(QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + kThreeControllers))
        return 2;
    TBench bench(nullptr, true);
    if (!bench.ConnectTcp(port > 0 ? static_cast<uint16_t>(port) : sim.Port()))
        return 2;
    RunFor(200);
    return RunScan(bench, "SpeedButton14", 100, "TCP");
}

// adapter not empty: scans the bus on that port (the same three controllers behind it) instead of its own.
int ModeScanRtu(int baud, const QString& adapter)
{
    static const int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200};
    const int baudIndex = static_cast<int>(std::find(std::begin(kBauds), std::end(kBauds), baud) - std::begin(kBauds));
    if (baudIndex >= 8)
        return 2;
    TPtyPair pty;
    TSimulator sim;
    if (adapter.isEmpty()) {
        if (!pty.Start()) {
            std::fprintf(stderr, "cannot start socat\n");
            return 2;
        }
        if (!sim.Start(QStringList{QStringLiteral("--rtu"), pty.Slave(), QStringLiteral("--baud"),
                           QString::number(baud)}
                + kThreeControllers))
            return 2;
    }
    TBench bench(nullptr, true);
    RunFor(200);
    QListWidget* adapters = bench.W<QListWidget>("ListBox2");
    adapters->clear();
    adapters->addItem(adapter.isEmpty() ? pty.Master() : adapter);
    adapters->setCurrentRow(0);
    bench.W<QComboBox>("ComboBox1")->setCurrentIndex(baudIndex);
    bench.W<QComboBox>("ComboBox2")->setCurrentIndex(0); // no parity: a pty refuses even parity
    Figure("baud", baud);
    return RunScan(bench, "SpeedButton8", 20, "RTU");
}

// withReference: the reference timer runs too (its thread's CPU then counts in the figure).
// withMonitor: "Datenverkehr" is open and follows the newest frame all the time.
// Shows "Verlauf" live with every numeric series the controller reports, and the states.
void OpenTrend(TForm1& form)
{
    form.findChild<QAction*>(QStringLiteral("ActionTrend"))->trigger();
    QStringList keys;
    for (const TrendRow& row : TrendRows())
        keys << QString::fromLatin1(row.entry->key);
    form.TrendWindow()->SetChosenKeys(keys);
}

int ModePoll(int seconds, bool withReference, bool withMonitor, bool withTrend = false)
{
    TSimulator sim;
    if (!sim.Start({QStringLiteral("--tcp"), QStringLiteral("0")}))
        return 2;
    TCountingTcpClient client;
    TBench bench(&client, withReference);
    if (!bench.ConnectTcp(sim.Port()) || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    if (withMonitor)
        bench.form.findChild<QAction*>(QStringLiteral("ActionTraffic"))->trigger();
    Figure("monitor open", bench.form.TrafficWindow() != nullptr && bench.form.TrafficWindow()->isVisible() ? 1 : 0);
    if (withTrend)
        OpenTrend(bench.form);
    Figure("trend open", bench.form.TrendWindow() != nullptr && bench.form.TrendWindow()->isVisible() ? 1 : 0);
    RunFor(2000); // past the first reads and the first layout of the shown values
    const uint64_t responses0 = client.responses;
    const TMark from = Mark(bench);
    const size_t firstTick = from.tick;
    const double cpu0 = CpuSeconds();
    const auto begin = Clock::now();
    for (int s = 0; s < seconds; s += 60) {
        RunFor(std::min(60, seconds - s) * 1000);
        if (seconds > 60)
            std::printf("after %4d s: VmRSS %ld kB, VmHWM %ld kB, %llu responses\n", s + std::min(60, seconds - s),
                StatusKb("VmRSS"), StatusKb("VmHWM"), static_cast<unsigned long long>(client.responses - responses0));
    }
    const double wall = Ms(Clock::now() - begin) / 1000.0;
    const double cpu = 100.0 * (CpuSeconds() - cpu0) / wall;
    const TMark to = Mark(bench);
    const double reads = static_cast<double>(client.responses - responses0);
    const bool stillPolling = bench.W<QCheckBox>("CheckBox1")->isChecked();
    Figure("wall", wall, "s");
    Figure("reads", reads);
    Figure("reads per second", reads / wall);
    Figure("ticks per read", static_cast<double>(bench.ticks->Count() - firstTick) / reads);
    Figure("cpu", cpu, "% of one core");
    Figure("VmRSS", static_cast<double>(StatusKb("VmRSS")) / 1024.0, "MiB");
    Figure("VmHWM", static_cast<double>(StatusKb("VmHWM")) / 1024.0, "MiB");
    // The bench's own tick time stamps are part of VmHWM; the window's share is the rest.
    Figure("of it bench time stamps", static_cast<double>(bench.ticks->Count()) * 16.0 / (1024.0 * 1024.0), "MiB");
    Target("automatic refresh still on", stillPolling);
    Target("polling back to back (>= 24 reads per second)", reads / wall >= 24.0);
    Target("polling CPU <= 5 % of one core", cpu <= 5.0);
    Target("peak memory (VmHWM) <= 80 MB", StatusKb("VmHWM") <= 80L * 1000L);
    ReportTicks("polling", bench, from, to);
    return 0;
}

// One flood phase: `start` opens the link and begins (a scan, or the connection to
// address 2 with the automatic refresh); the simulator then streams random bytes for
// `seconds`. Samples memory, CPU and how long a click waits, then checks that reads work
// again once the stream has stopped (over RTU after a fresh scan has read the line empty).
void FloodPhase(const char* phase, TBench& bench, int seconds, const std::function<void()>& start,
    const std::function<void()>& afterwards)
{
    RunFor(2000);
    const long resting = StatusKb("VmRSS");
    start();
    long peak = resting;
    double worstClickMs = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peak = std::max(peak, StatusKb("VmRSS"));
        const auto posted = Clock::now();
        QMetaObject::invokeMethod(
            &bench.form,
            [&bench, &worstClickMs, posted] {
                bench.Click("SpeedButton9"); // "Log löschen": harmless, handled like any click
                worstClickMs = std::max(worstClickMs, Ms(Clock::now() - posted));
            },
            Qt::QueuedConnection);
    });
    sampler.start(100);
    const double cpu0 = CpuSeconds();
    const auto begin = Clock::now();
    RunFor(seconds * 1000);
    const double wall = Ms(Clock::now() - begin) / 1000.0;
    const double cpu = 100.0 * (CpuSeconds() - cpu0) / wall;
    sampler.stop();
    RunFor(1000); // the simulator turns back into a controller
    afterwards();
    const bool reads = RunUntil(
        *bench.ticks, [&bench] { return bench.Status() == QStringLiteral("Verbunden mit Firmware."); }, 10000);
    std::printf("flood %s:\n", phase);
    Figure("  resting VmRSS", static_cast<double>(resting) / 1024.0, "MiB");
    Figure("  peak VmRSS above resting", static_cast<double>(peak - resting) / 1024.0, "MiB");
    Figure("  cpu", cpu, "% of one core");
    Figure("  longest click wait", worstClickMs, "ms");
    Target(std::string("memory <= 20 MiB above resting (") + phase + ")", peak - resting <= 20L * 1024L);
    Target(std::string("CPU <= 25 % of one core (") + phase + ")", cpu <= 25.0);
    Target(std::string("click handled within 200 ms (") + phase + ")", worstClickMs <= 200.0);
    Target(std::string("reads work after the flood (") + phase + ")", reads);
}

// A peer that streams random bytes at full speed, over TCP or a pseudo-terminal: first
// during a scan, then with a connected, polling window.
int ModeFlood(bool overTcp, int seconds)
{
    const QStringList flood = {QStringLiteral("--flood-ms"), QString::number(seconds * 1000)};
    for (const bool scanning : {true, false}) {
        TPtyPair pty;
        if (!overTcp && !pty.Start()) {
            std::fprintf(stderr, "cannot start socat\n");
            return 2;
        }
        TSimulator sim;
        const QStringList link = overTcp ? QStringList{QStringLiteral("--tcp"), QStringLiteral("0")}
                                         : QStringList{QStringLiteral("--rtu"), pty.Slave()};
        if (!sim.Start(link + flood))
            return 2;
        TBench bench;
        bench.form.showError
            = [](const QString& message) { std::fprintf(stderr, "error box: %s\n", qPrintable(message)); };
        auto openLink = [&] {
            if (overTcp) {
                if (bench.W<QLabel>("Label83")->text() != QStringLiteral("Vebunden!"))
                    bench.ConnectTcp(sim.Port());
                bench.Click("SpeedButton14");
            } else {
                QListWidget* adapters = bench.W<QListWidget>("ListBox2");
                adapters->clear();
                adapters->addItem(pty.Master());
                adapters->setCurrentRow(0);
                bench.Click("SpeedButton8");
            }
        };
        auto pickController = [&] {
            QListWidget* devices = bench.W<QListWidget>("ListBox1");
            devices->clear();
            devices->addItem(QStringLiteral("2"));
            devices->setCurrentRow(0);
            bench.Click("ButtonUseDevice");
        };
        if (scanning) {
            FloodPhase("during a scan", bench, seconds, openLink, [&] {
                openLink(); // a new scan reads away what the line still holds
                RunFor(1500);
                pickController();
            });
        } else {
            FloodPhase(
                "while polling", bench, seconds,
                [&] {
                    openLink();
                    pickController();
                },
                [] {});
        }
    }
    return 0;
}

// The window on RTU through a relay that acts as a USB-serial chip with a latency timer of
// latencyMs on a line of `baud` (see LatencyRelay.cpp): polling for `seconds` (transactions
// per second), then a firmware update of `kib` KiB (ticks per block).
int ModeRtuLatency(int baud, int latencyMs, int kib, int seconds, bool wire)
{
    static const int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200};
    const int baudIndex = static_cast<int>(std::find(std::begin(kBauds), std::end(kBauds), baud) - std::begin(kBauds));
    if (baudIndex >= 8)
        return 2;
    TPtyPair windowSide; // Master(): the window's adapter, Slave(): the relay's host end
    TPtyPair deviceSide; // Master(): the relay's line end, Slave(): the controller
    if (!windowSide.Start() || !deviceSide.Start()) {
        std::fprintf(stderr, "cannot start socat\n");
        return 2;
    }
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay.start(QStringLiteral(KMM_LATENCY_RELAY),
        {windowSide.Slave(), deviceSide.Master(), QStringLiteral("--baud"), QString::number(baud),
            QStringLiteral("--latency-ms"), QString::number(latencyMs), QStringLiteral("--wire"),
            wire ? QStringLiteral("1") : QStringLiteral("0")});
    if (!relay.waitForReadyRead(5000) || !relay.readAll().contains("relaying")) {
        std::fprintf(stderr, "the latency relay did not start\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString imagePath = dir.path() + QStringLiteral("/firmware.bin");
    if (!WriteFile(imagePath, TestImage(kib)))
        return 2;
    TSimulator sim;
    if (!sim.Start({QStringLiteral("--rtu"), deviceSide.Slave(), QStringLiteral("--baud"), QString::number(baud)}))
        return 2;

    TBench bench;
    QListWidget* adapters = bench.W<QListWidget>("ListBox2");
    adapters->addItem(windowSide.Master());
    adapters->setCurrentRow(0);
    bench.W<QComboBox>("ComboBox1")->setCurrentIndex(baudIndex);
    bench.W<QComboBox>("ComboBox2")->setCurrentIndex(0); // no parity: a pty refuses even parity
    bench.Click("SpeedButton8");
    if (!bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection through the relay (status \"%s\")\n", qPrintable(bench.Status()));
        return 2;
    }
    RunFor(1000);
    uint64_t transactions = 0;
    JobCode lastJob = bench.form.Manager().Job();
    bench.ticks->onTick = [&] {
        const JobCode job = bench.form.Manager().Job();
        transactions += job != lastJob;
        lastJob = job;
    };
    const size_t pollFrom = bench.ticks->Count();
    const auto pollBegin = Clock::now();
    RunFor(seconds * 1000);
    const double pollWall = Ms(Clock::now() - pollBegin) / 1000.0;
    const size_t pollTicks = bench.ticks->Count() - pollFrom;
    bench.ticks->onTick = nullptr;

    bench.W<QCheckBox>("CheckBox1")->setChecked(false);
    RunUntil(
        *bench.ticks, [&bench] { return bench.form.Manager().Job() == NoJob; }, 5000);
    QProgressBar* progress = bench.W<QProgressBar>("ProgressBar1");
    bench.W<QLineEdit>("Edit1")->setText(imagePath);
    size_t firstTick = 0, lastTick = 0;
    bool started = false, ended = false;
    bench.Click("SpeedButton1");
    const int blocks = kib * 1024 / 64;
    RunUntil(
        *bench.ticks,
        [&] {
            if (!started && progress->value() > 0) {
                started = true;
                firstTick = bench.ticks->Count() - 1;
            } else if (started && !ended && progress->value() == 0) {
                ended = true;
                lastTick = bench.ticks->Count() - 1;
            }
            return ended;
        },
        blocks * 100 + 20000);
    if (!ended) {
        std::fprintf(stderr, "update did not finish (status \"%s\", log:\n%s)\n", qPrintable(bench.Status()),
            qPrintable(LogLines(&bench.form).join(QLatin1Char('\n'))));
        return 2;
    }
    relay.terminate();
    relay.waitForFinished(2000);
    const double ticksPerBlock = static_cast<double>(lastTick - firstTick) / blocks;
    Figure("baud", baud);
    Figure("latency timer", latencyMs, "ms");
    Figure("wire time", wire ? 1 : 0);
    Figure("polling transactions per s", static_cast<double>(transactions) / pollWall);
    Figure("polling ticks per transaction", static_cast<double>(pollTicks) / static_cast<double>(transactions));
    Figure("update blocks", blocks);
    Figure("update ticks per block", ticksPerBlock);
    if (!wire && latencyMs <= 1)
        Target("ticks per block <= 4.3 with a 1 ms latency timer", ticksPerBlock <= 4.3);
    return 0;
}

// Fills the window's own log list through its sink with lines as the program writes them: time per
// line (a pass of the event loop, painting included, every 100 lines), memory above the empty log,
// the save of it all, and what "Log löschen" gives back.
int ModeLogLines(int lines)
{
    // Made before the window, whose own TLog then takes the program's one destination: this one
    // writes into the window's log list exactly as the device logic does.
    TLog log{TLog::LineSink{}};
    TBench bench;
    RunFor(200);
    const struct {
        int level;
        std::string text;
    } texts[] = {
        {kLogDevice, "Keine oder fehlerhafte Antwort vom Gerät."},
        {kLogAdapter, "ERR: Read FT_Read"},
        {kLogDevice, "Wiederholung 3 von 5: Block 812 von 1024, keine Antwort; Block erneut senden."},
        {kLogWindow, "Ungültiger Wert: \"16a00\" ist keine Zahl."},
        {kLogWindow, "Bootloader-Start fehlgeschlagen. Ist die Firmware aktiv?"},
    };
    // Mostly the device's missing answer, the others now and then, as a bad line gives them.
    auto lineAt = [&texts](int i) -> const auto& { return texts[i % 10 < 6 ? 0 : 1 + i % 4]; };
    const long rss0 = StatusKb("VmRSS");
    constexpr int kSegment = 20000;
    constexpr int kBatch = 100; // lines between two passes of the event loop (painting included)
    std::vector<double> segmentMs;
    auto segmentStart = Clock::now();
    for (int i = 0; i < lines; ++i) {
        const auto& line = lineAt(i);
        log.Write(line.level, line.text);
        if ((i + 1) % kBatch == 0)
            QCoreApplication::processEvents();
        if ((i + 1) % kSegment == 0) {
            const auto now = Clock::now();
            segmentMs.push_back(Ms(now - segmentStart));
            segmentStart = now;
        }
    }
    RunFor(200);
    const long rss1 = StatusKb("VmRSS");
    const long hwm1 = StatusKb("VmHWM");
    if (segmentMs.size() < 2)
        return 2;
    for (size_t k = 0; k < segmentMs.size(); ++k)
        std::printf("lines %6zu..%6zu: %8.1f ms, %6.2f us/line\n", k * kSegment + 1, (k + 1) * kSegment, segmentMs[k],
            1000.0 * segmentMs[k] / kSegment);
    const double ratio = segmentMs.back() / segmentMs.front();

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/log.txt");
    const auto saveStart = Clock::now();
    const bool saved = bench.form.SaveLog(path);
    const double saveMs = Ms(Clock::now() - saveStart);
    const long hwmSave = StatusKb("VmHWM");
    bench.Click("SpeedButton9");
    RunFor(200);
    const long rssCleared = StatusKb("VmRSS");

    // Checked from the file, so that no copy of the lines in the bench weighs on the figures above.
    QFile file(path);
    const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto& lastLine = lineAt(lines - 1);
    const QByteArray lastText = QByteArray::fromStdString(TLog::Format(lastLine.level, lastLine.text) + "\n");
    const double growthMiB = static_cast<double>(rss1 - rss0) / 1024.0;
    const double peakMiB = static_cast<double>(hwm1 - rss0) / 1024.0;
    Figure("lines saved", static_cast<double>(written.count('\n')));
    Figure("last / first 20000", ratio);
    Figure("VmRSS empty log", static_cast<double>(rss0) / 1024.0, "MiB");
    Figure("VmRSS growth, lines shown", growthMiB, "MiB");
    Figure("VmHWM above the empty log", peakMiB, "MiB");
    Figure("bytes per line (RSS growth)", 1024.0 * static_cast<double>(rss1 - rss0) / lines);
    Figure("save", saveMs, "ms");
    Figure("saved file", static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0), "MiB");
    Figure("VmHWM above empty, saved", static_cast<double>(hwmSave - rss0) / 1024.0, "MiB");
    Figure("VmRSS after clearing", static_cast<double>(rssCleared) / 1024.0, "MiB");
    Target("every line saved, the newest last", saved && written.count('\n') == lines && written.endsWith(lastText));
    Target("log cost per line flat (last/first <= 1.5)", ratio <= 1.5);
    Target("log list with the lines <= 60 MiB (RSS growth)", growthMiB <= 60.0);
    Target("log list with the lines <= 60 MiB (peak)", peakMiB <= 60.0);
    return 0;
}

// The frames an hour of polling leaves in the monitor: identity, status block and extended
// block reads of one controller over RTU, with their answers, 13 ms apart.
class TPollingFrames {
public:
    TPollingFrames()
    {
        const struct {
            uint16_t start;
            uint16_t quantity;
        } reads[] = {{1, 12}, {25, 43}, {117, 15}};
        for (const auto& r : reads) {
            ByteArray request{2, 3, static_cast<uint8_t>(r.start >> 8), static_cast<uint8_t>(r.start), 0,
                static_cast<uint8_t>(r.quantity)};
            ByteArray answer{2, 3, static_cast<uint8_t>(2 * r.quantity)};
            answer.resize(answer.size() + 2u * r.quantity, 0x11);
            for (ByteArray* frame : {&request, &answer}) {
                const uint16_t crc = TCRC16::Compute(frame->data(), frame->size());
                frame->push_back(static_cast<uint8_t>(crc));
                frame->push_back(static_cast<uint8_t>(crc >> 8));
            }
            frames.push_back({r.start, r.quantity, request, answer});
        }
    }

    // Feeds n frames (requests and answers by turns) into the store.
    void Feed(TTraffic& traffic, int n)
    {
        for (int i = 0; i < n; ++i) {
            const Exchange& e = frames[next / 2 % frames.size()];
            FrameRecord f;
            f.timeUs = 13000 * static_cast<int64_t>(next);
            f.direction = next % 2 == 0 ? FrameDirection::Request : FrameDirection::Answer;
            f.outcome = next % 2 == 0 ? FrameOutcome::Sent : FrameOutcome::Ok;
            f.slave = 2;
            f.function = 3;
            f.start = e.start;
            f.quantity = e.quantity;
            f.link = "/dev/ttyUSB0";
            f.bytes = next % 2 == 0 ? e.request : e.answer;
            traffic.OnFrame(f);
            ++next;
        }
    }

private:
    struct Exchange {
        uint16_t start;
        uint16_t quantity;
        ByteArray request;
        ByteArray answer;
    };
    std::vector<Exchange> frames;
    uint64_t next = 0;
};

// The store of the shown window with nothing connected: filled, then "Datenverkehr" opened.
int ModeMonitor(int frames)
{
    TBench bench;
    RunFor(1000);
    TTraffic& traffic = bench.form.Traffic();
    TPollingFrames polling;
    const long rssEmpty = StatusKb("VmRSS");
    Figure("ring capacity", static_cast<double>(traffic.Capacity()), "frames");
    Figure("VmRSS, window with an empty ring", static_cast<double>(rssEmpty) / 1024.0, "MiB");

    auto begin = Clock::now();
    polling.Feed(traffic, frames);
    Figure("capture per frame, filling the ring, monitor closed", Ms(Clock::now() - begin) * 1e6 / frames, "ns");
    begin = Clock::now();
    polling.Feed(traffic, frames);
    Figure("capture per frame, ring full, monitor closed", Ms(Clock::now() - begin) * 1e6 / frames, "ns");
    Figure("frames kept", static_cast<double>(traffic.Size()));
    Figure("frames dropped", static_cast<double>(traffic.Dropped()));
    RunFor(200);
    const long rssFull = StatusKb("VmRSS");
    const double ringMiB = static_cast<double>(rssFull - rssEmpty) / 1024.0;
    Figure("VmRSS above the window with an empty ring, ring full", ringMiB, "MiB");

    QAction* open = bench.form.findChild<QAction*>(QStringLiteral("ActionTraffic"));
    begin = Clock::now();
    open->trigger();
    TTrafficWindow* monitor = bench.form.TrafficWindow();
    monitor->repaint(); // the first paint, rows included
    QCoreApplication::processEvents();
    const double openMs = Ms(Clock::now() - begin);
    Figure("opening the monitor with a full ring (to its first paint)", openMs, "ms");
    Figure("rows in the monitor", monitor->Model().rowCount());
    RunFor(500);
    const long rssOpen = StatusKb("VmRSS");
    const double openMiB = static_cast<double>(rssOpen - rssEmpty) / 1024.0;
    Figure("VmRSS above the window with an empty ring, ring full and monitor open", openMiB, "MiB");

    // Following at 25 transactions a second leaves 25 new frames for each of its refreshes
    // (twice a second).
    constexpr int kFramesPerRefresh = 25;
    const int batches = 1000;
    begin = Clock::now();
    const double cpu0 = CpuSeconds();
    Clock::duration inRefresh{};
    for (int b = 0; b < batches; ++b) {
        polling.Feed(traffic, kFramesPerRefresh);
        const auto refreshBegin = Clock::now();
        monitor->Refresh();
        inRefresh += Clock::now() - refreshBegin;
        QCoreApplication::processEvents(); // the repaint of the followed table
    }
    Figure("  of it the monitor's refresh (rows, counters) per batch", Ms(inRefresh) / batches, "ms");
    const double perFrameUs = Ms(Clock::now() - begin) * 1000.0 / (batches * kFramesPerRefresh);
    Figure("capture per frame, monitor open and following (refresh and repaint every 25 frames)", perFrameUs, "us");
    Figure("  CPU of it per frame", (CpuSeconds() - cpu0) * 1e6 / (batches * kFramesPerRefresh), "us");
    Figure("  at 50 frames per second", perFrameUs * 50.0 / 10000.0, "% of one core");
    Figure("  time per refresh and repaint", perFrameUs * kFramesPerRefresh / 1000.0, "ms");

    Target("memory of a full ring with the monitor open <= 60 MiB", openMiB <= 60.0);
    Target("opening the monitor with a full ring <= 200 ms", openMs <= 200.0);
    return 0;
}

// A trend as the window builds it over `hours` of polling (a cycle every 80 ms): the currents
// wander and peak now and then, a fault comes every ten minutes and goes after one; the
// settings stay as they are.
int ModeTrend(int hours)
{
    const long rss0 = StatusKb("VmRSS");
    TTrend trend;
    const int64_t span = int64_t{hours} * 3600 * 1000;
    const int64_t start = WallClockMillis() - span;
    constexpr int64_t kCycleMs = 80;
    size_t cycles = 0;
    const auto fill0 = Clock::now();
    for (int64_t t = start; t < start + span; t += kCycleMs, ++cycles) {
        const double phase = static_cast<double>(t - start) / 60000.0;
        for (const TrendRow& row : TrendRows()) {
            if (IsSetting(*row.entry)) {
                if (row.numeric)
                    trend.AddValue(row.entry->row, t, 16000);
                else
                    trend.AddState(row.entry->row, t, 1);
            } else if (row.numeric) {
                const double wave = 8000 + 6000 * std::sin(phase + row.entry->row) + ((cycles * 7919) % 500);
                trend.AddValue(row.entry->row, t, static_cast<float>(cycles % 45000 == 0 ? 32000 : wave));
            } else {
                trend.AddState(row.entry->row, t, (t - start) % 600000 < 60000 ? 2 : 0);
            }
        }
    }
    Figure("cycles", static_cast<double>(cycles));
    Figure("fill", Ms(Clock::now() - fill0), "ms");
    const double storeMiB = static_cast<double>(trend.MemoryBytes()) / (1024.0 * 1024.0);
    Figure("trend store", storeMiB, "MiB");
    Figure("VmRSS growth", static_cast<double>(StatusKb("VmRSS") - rss0) / 1024.0, "MiB");

    const auto range0 = Clock::now();
    size_t points = 0;
    for (const TrendRow& row : TrendRows()) {
        if (row.numeric)
            points += trend.Range(row.entry->row, trend.FirstMs(), trend.LastMs(), 1400).size();
    }
    Figure("points of every numeric series over the span, 1400 columns", static_cast<double>(points));
    Figure("taking them from the store", Ms(Clock::now() - range0), "ms");

    TTrendWindow window(trend, false);
    window.resize(1400, 700);
    QStringList keys;
    for (const TrendRow& row : TrendRows())
        keys << QString::fromLatin1(row.entry->key);
    window.SetChosenKeys(keys);
    const auto draw0 = Clock::now();
    window.show();
    window.ShowAll();
    const QPixmap drawn = window.grab();
    const double firstDraw = Ms(Clock::now() - draw0);
    Figure("first draw of the whole span", firstDraw, "ms");
    const auto redraw0 = Clock::now();
    window.Zoom(0.5, window.SpanFrom() + (window.SpanTo() - window.SpanFrom()) / 2);
    window.grab();
    Figure("zoom and draw", Ms(Clock::now() - redraw0), "ms");
    Target("trend store of the span <= 100 MiB", storeMiB <= 100.0 && !drawn.isNull());
    Target("first draw of the whole span <= 200 ms", firstDraw <= 200.0);
    return 0;
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

QString TextOption(int argc, char** argv, const char* name)
{
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // results show up as they come, also in a file
    const std::string mode = argc > 1 ? argv[1] : "";
    std::printf("mode %s, load average before: %s\n", mode.c_str(), LoadAverage().c_str());
    int result = 2;
    if (mode == "ticks")
        result = ModeTicks(Option(argc, argv, "--count", 2000));
    else if (mode == "idle-cpu")
        result = ModeIdleCpu(Option(argc, argv, "--seconds", 60), Option(argc, argv, "--refresh-ms", -1));
    else if (mode == "update")
        result = ModeUpdate(Option(argc, argv, "--kib", 64));
    else if (mode == "scan-tcp")
        result = ModeScanTcp(Option(argc, argv, "--port", 0));
    else if (mode == "scan-rtu")
        result = ModeScanRtu(Option(argc, argv, "--baud", 115200), TextOption(argc, argv, "--adapter"));
    else if (mode == "poll")
        result = ModePoll(Option(argc, argv, "--seconds", 30), Option(argc, argv, "--reference", 0) != 0,
            Option(argc, argv, "--monitor", 0) != 0, Option(argc, argv, "--trend", 0) != 0);
    else if (mode == "trend")
        result = ModeTrend(Option(argc, argv, "--hours", 24));
    else if (mode == "trend-shot" && argc > 2)
        result = ModeTrendShot(QString::fromLocal8Bit(argv[2]));
    else if (mode == "flood-tcp" || mode == "flood-rtu")
        result = ModeFlood(mode == "flood-tcp", Option(argc, argv, "--seconds", 30));
    else if (mode == "rtu-latency")
        result = ModeRtuLatency(Option(argc, argv, "--baud", 115200), Option(argc, argv, "--latency-ms", 16),
            Option(argc, argv, "--kib", 16), Option(argc, argv, "--seconds", 20), Option(argc, argv, "--wire", 1) != 0);
    else if (mode == "log" || mode == "loglines")
        result = ModeLogLines(Option(argc, argv, "--lines", 200000));
    else if (mode == "monitor")
        result = ModeMonitor(Option(argc, argv, "--frames", 100000));
    else if (mode == "monitor-shot" && argc > 2)
        result = ModeMonitorShot(QString::fromLocal8Bit(argv[2]));
    else if (mode == "window-shot" && argc > 2)
        result = ModeWindowShot(QString::fromLocal8Bit(argv[2]));
    else if (mode == "english-shot" && argc > 2)
        result = ModeEnglishShot(QString::fromLocal8Bit(argv[2]));
    else
        std::fprintf(stderr,
            "usage: bench_window "
            "ticks|idle-cpu|update|scan-tcp|scan-rtu|poll|log|loglines|flood-tcp|flood-rtu|rtu-latency|monitor|monitor-shot|"
            "window-shot|english-shot|trend|trend-shot [options]\n");
    std::printf("load average after: %s\n", LoadAverage().c_str());
    if (result != 0)
        return result;
    return failures == 0 ? 0 : 1;
}
