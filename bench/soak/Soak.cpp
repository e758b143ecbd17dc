// soak_window: the real window polling a controller (the simulator) for a long time,
// the way a technician leaves it running. It connects like a user would (TCP connect or
// adapter pick, scan, "6. Gerät verbinden") and lets the automatic refresh poll. Every
// sample it counts the log list's lines by text and then empties the list with
// "Log löschen", so that what remains of the memory curve is the program's own.
//
// usage: soak_window (--tcp PORT | --rtu DEVICE) [--minutes M] [--sample-s S]
// Prints "key: value" figures; the exit status is 0 only when the run ended connected,
// still polling, without an error box and with the last read not older than 10 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>

#include "LogLines.h"
#include "Manager.h"
#include "Unit1.h"

using enum JobCode;

namespace {

struct Options {
    bool tcp = true;
    QString target; // TCP port or adapter device path
    double minutes = 30.0;
    int sampleSeconds = 10;
};

bool Parse(int argc, char** argv, Options& options)
{
    bool linkGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == "--tcp" || name == "--rtu") {
            options.tcp = name == "--tcp";
            options.target = value;
            linkGiven = true;
        } else if (name == "--minutes") {
            options.minutes = value.toDouble();
        } else if (name == "--sample-s") {
            options.sampleSeconds = value.toInt();
        } else {
            return false;
        }
    }
    return linkGiven && argc % 2 == 1 && options.minutes > 0 && options.sampleSeconds > 0;
}

// Resident set size in KiB, from /proc/self/status.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

long HeapInUseKiB()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

template <typename T> T* Child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "soak_window: no control %s\n", name);
        std::exit(2);
    }
    return child;
}

// Runs the event loop until done() or the time is up; true when done() became true.
template <typename Done> bool RunUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: soak_window (--tcp PORT | --rtu DEVICE) [--minutes M] [--sample-s S]\n");
        return 2;
    }
    QApplication app(argc, argv);
    TForm1 form;
    int errorBoxes = 0;
    form.showError = [&errorBoxes](const QString& message) {
        ++errorBoxes;
        std::fprintf(stderr, "error box: %s\n", message.toLocal8Bit().constData());
    };
    form.show();

    auto* statusBar = Child<QStatusBar>(&form, "StatusBar1");
    std::map<QString, long> statusCounts;
    QObject::connect(statusBar, &QStatusBar::messageChanged, [&](const QString& text) { ++statusCounts[text]; });

    // Watches the job after every tick: entering job 3 means the identity read was
    // good, entering job 4 means the status block was good too.
    QElapsedTimer sinceRead;
    sinceRead.start();
    long longestGapMs = 0;
    bool polling = false;
    std::map<JobCode, long> jobsEntered;
    JobCode lastJob = NoJob;
    QObject::connect(Child<QTimer>(&form, "Timer1"), &QTimer::timeout, [&] {
        const JobCode job = form.Manager().Job();
        if (job != lastJob) {
            ++jobsEntered[job];
            if (job == ReadExtended) {
                const long gap = static_cast<long>(sinceRead.restart());
                if (polling)
                    longestGapMs = std::max(longestGapMs, gap);
                polling = true;
            }
        }
        lastJob = job;
    });

    QElapsedTimer clock;
    clock.start();
    if (options.tcp) {
        Child<QTabWidget>(&form, "PageControl2")->setCurrentWidget(Child<QWidget>(&form, "TabSheet4"));
        Child<QLineEdit>(&form, "Edit7")->setText(QStringLiteral("127.0.0.1"));
        Child<QLineEdit>(&form, "Edit15")->setText(options.target);
        Child<QPushButton>(&form, "SpeedButton12")->click();
        if (!form.Manager().GetPaket().IsTcpActive()) {
            std::fprintf(stderr, "soak_window: TCP connect failed\n");
            return 1;
        }
        Child<QPushButton>(&form, "SpeedButton14")->click();
    } else {
        auto* adapters = Child<QListWidget>(&form, "ListBox2");
        adapters->addItem(options.target);
        adapters->setCurrentRow(0);
        Child<QPushButton>(&form, "SpeedButton8")->click();
    }
    if (!RunUntil([&] { return statusBar->currentMessage() == QStringLiteral("Scan beendet."); }, 300000)) {
        std::fprintf(stderr, "soak_window: scan did not end\n");
        return 1;
    }
    const double scanSeconds = clock.elapsed() / 1000.0;
    auto* devices = Child<QListWidget>(&form, "ListBox1");
    if (devices->count() == 0) {
        std::fprintf(stderr, "soak_window: scan found no controller\n");
        return 1;
    }
    devices->setCurrentRow(0);
    Child<QPushButton>(&form, "ButtonUseDevice")->click();
    sinceRead.start();

    auto* clearLog = Child<QPushButton>(&form, "SpeedButton9");
    std::map<QString, long> logCounts;
    long logLines = 0;
    long logBytes = 0;
    long firstRss = -1, firstHeap = -1, maxRss = 0, maxHeap = 0, lastRss = 0, lastHeap = 0;
    double firstAt = 0;

    QElapsedTimer soak;
    soak.start();
    const qint64 soakMs = static_cast<qint64>(options.minutes * 60000.0);
    // The baseline is taken after the first minute, when every path has run at least once.
    const qint64 warmUpMs = std::min<qint64>(60000, soakMs / 4);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QStringList lines = LogLines(&form);
        if (!lines.isEmpty()) {
            for (const QString& line : lines) {
                ++logCounts[line];
                ++logLines;
            }
            logBytes += lines.join(QLatin1Char('\n')).toUtf8().size();
            clearLog->click();
        }
        lastRss = ResidentKiB();
        lastHeap = HeapInUseKiB();
        if (firstRss < 0 && soak.elapsed() >= warmUpMs) {
            firstRss = lastRss;
            firstHeap = lastHeap;
            firstAt = soak.elapsed() / 1000.0;
        }
        maxRss = std::max(maxRss, lastRss);
        maxHeap = std::max(maxHeap, lastHeap);
        std::printf("sample: t=%.0fs rss_kib=%ld heap_kib=%ld log_lines=%ld\n", soak.elapsed() / 1000.0, lastRss,
            lastHeap, logLines);
        std::fflush(stdout);
        if (soak.elapsed() >= soakMs)
            app.quit();
    });
    sampler.start(options.sampleSeconds * 1000);
    app.exec();

    const bool connected = form.Manager().IsConnected();
    const bool refreshOn = Child<QTimer>(&form, "Timer2")->isActive();
    const long lastReadMs = sinceRead.elapsed();
    std::printf("link: %s\n", options.tcp ? "tcp" : "rtu");
    std::printf("scan_seconds: %.1f\n", scanSeconds);
    std::printf("soak_seconds: %.0f\n", soak.elapsed() / 1000.0);
    std::printf("log_lines: %ld\n", logLines);
    std::printf("log_bytes: %ld\n", logBytes);
    for (const auto& [line, count] : logCounts)
        std::printf("log_line: %ld x \"%s\"\n", count, line.toUtf8().constData());
    for (const auto& [status, count] : statusCounts)
        std::printf("status: %ld x \"%s\"\n", count, status.toUtf8().constData());
    std::printf(
        "identity_reads_good: %ld\nstatus_reads_good: %ld\n", jobsEntered[ReadStatus], jobsEntered[ReadExtended]);
    std::printf("error_boxes: %d\n", errorBoxes);
    std::printf("rss_kib_at_%.0fs: %ld\nrss_kib_end: %ld\nrss_kib_max: %ld\n", firstAt, firstRss, lastRss, maxRss);
    std::printf(
        "heap_kib_at_%.0fs: %ld\nheap_kib_end: %ld\nheap_kib_max: %ld\n", firstAt, firstHeap, lastHeap, maxHeap);
    std::printf("longest_ms_without_read: %ld\n", std::max(longestGapMs, lastReadMs));
    std::printf("connected_at_end: %s\npolling_at_end: %s\n", connected ? "yes" : "no", refreshOn ? "yes" : "no");
    const bool ok = connected && refreshOn && errorBoxes == 0 && lastReadMs < 10000;
    std::printf("result: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
