// "Mithören" in the real window's "Datenverkehr" (offscreen) on a simulated RS485 bus.
//
//   bench_listen_window busy [--seconds N] [--hidden 1] [--slaves N] [--trend 1]
//                                            (hidden: the table stands still, the store fills)
//                                            back-to-back frames at about 11.5 kB/s, the rate of a
//                                            115200 baud line that is never quiet, written in random
//                                            chunks of 1 to 4096 bytes, to N slaves (default 10): frames
//                                            written and found, the window's CPU share (the writer's
//                                            own CPU left out), and the resident memory once a minute;
//                                            --trend 1 with "Verlauf" open, live, on the first slave heard
//                                            and every row chosen (every slave heard has its trend anyway)
//   bench_listen_window trend-day [--slaves N] [--hours H]
//                                            the trends of N slaves (default 8) heard for H hours (default
//                                            24) on a saturated 115200 baud line, their answers holding
//                                            random values (nothing stays, so nothing is saved by runs):
//                                            the store's memory, fed through the listener's decoding
//   bench_listen_window shot PATH            a picture of the window listening to a master that
//                                            polls and writes two simulated controllers
//   bench_listen_window trend-shot PATH      a picture of "Verlauf" on a slave heard while a load
//                                            manager writes its current alternately 16000 and 8000 mA
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ListenBar.h"
#include "ListenTrendFeed.h"
#include "Listener.h"
#include "Register.h"
#include "StartOptions.h"
#include "Traffic.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendSources.h"
#include "TrendWindow.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr double kBusyBytesPerSecond = 11520.0; // 115200 baud, 10 bits a character
// Upper bound of one write and also the least the writer keeps queued, so whatever chunk size it
// draws can be served in full.
constexpr size_t kMaxChunk = 4096;

// Appends the Modbus RTU checksum: CRC-16 starting at 0xFFFF with the reflected polynomial 0xA001,
// low byte first as the line carries it. The frame is taken by value, so the caller's bytes stay
// without a checksum.
Bytes WithCrc(Bytes frame)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t b : frame) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// What a load manager does to ten controllers: reads of several blocks, the current written
// with function 6 and 16, and the exception of a controller that does not know function 6.
std::vector<Bytes> BusyFrames(int slaves = 10)
{
    // A fixed seed gives the same answer bytes in every run, which keeps runs comparable.
    std::mt19937 random(25);
    std::vector<Bytes> frames;
    for (uint8_t slave = 2; slave < 2 + slaves; ++slave) {
        // Pairs of start address and register count. Both fit into one byte, hence the constant 0
        // for the high bytes. With the six frames after this loop each slave adds 16 frames, so
        // ten slaves (addresses 2 to 11) make 160.
        for (auto [start, quantity] : {std::pair{1, 12}, {25, 24}, {93, 1}, {85, 2}, {9, 3}}) {
            frames.push_back(WithCrc({slave, 3, 0, static_cast<uint8_t>(start), 0, static_cast<uint8_t>(quantity)}));
            // The third byte is the length of the data, two bytes a register: 12 registers give
            // 24, and the answer is 3 + 24 + 2 = 29 bytes long with its checksum.
            Bytes answer{slave, 3, static_cast<uint8_t>(2 * quantity)};
            for (int i = 0; i < 2 * quantity; ++i)
                answer.push_back(static_cast<uint8_t>(random()));
            frames.push_back(WithCrc(answer));
        }
        // 0x3E80 is 16000. The frame is queued twice because the answer to function 6 repeats the
        // request byte for byte.
        frames.push_back(WithCrc({slave, 6, 0, 93, 0x3E, 0x80}));
        frames.push_back(WithCrc({slave, 6, 0, 93, 0x3E, 0x80}));
        // Function 16 carries start 85, 2 registers, 4 data bytes and the data; its answer below
        // repeats only start and count.
        frames.push_back(WithCrc({slave, 16, 0, 85, 0, 2, 4, 0, 1, 0, 0}));
        frames.push_back(WithCrc({slave, 16, 0, 85, 0, 2}));
        frames.push_back(WithCrc({slave, 6, 0, 95, 0, 1}));
        // An exception answer sets the top bit of the function code, so 6 becomes 0x86; code 1
        // means illegal function.
        frames.push_back(WithCrc({slave, 0x86, 1}));
    }
    return frames;
}

// User and system time together. `who` decides the scope: RUSAGE_SELF covers all threads of the
// process, RUSAGE_THREAD only the one that calls.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the status file word by word until the VmRSS key; returns 0 when the key is not found.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next word read is again a key and not a value or
        // a unit.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Keeps the window alive for `ms` milliseconds by running its event loop on the calling thread.
// The short sleep in each round stops the loop from spinning, which would otherwise show up in the
// CPU share that ModeBusy measures.
void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

std::string LoadAverage()
{
    std::ifstream load("/proc/loadavg");
    std::string a, b, c;
    load >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The bus, its ports in a temporary folder, and the controller simulator on "sim" when asked.
class TBus {
public:
    // The simulator goes first because it works on a port of the bus. Each process gets up to 3
    // seconds to end after the terminate request.
    ~TBus()
    {
        for (QProcess* process : {&sim, &bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(3000);
            }
        }
    }
    // Turns the port names into paths in the temporary folder and returns once the bus has
    // reported ready; only then may a port be opened.
    bool Start(const QStringList& ports)
    {
        QStringList paths;
        for (const QString& port : ports)
            paths << Path(port);
        bus.start(QStringLiteral(KMM_RS485_BUS), paths);
        return WaitFor(bus, QStringLiteral("bus ready"));
    }
    // Needs a bus already started with a port named "sim", since the simulator is given that path.
    bool StartSimulator(const QStringList& options)
    {
        sim.start(QStringLiteral(KMM_CONTROLLER_SIM),
            QStringList{QStringLiteral("--rtu"), Path(QStringLiteral("sim")), QStringLiteral("--baud"),
                QStringLiteral("9600")}
                + options);
        return WaitFor(sim, QStringLiteral("listening on"));
    }
    QString Path(const QString& port) const { return dir.filePath(port); }

private:
    // Waits until the process has printed `line`. Output is collected in one string because the
    // text may arrive in pieces. Gives up after 5 seconds, or at once when the process has ended
    // or could not be started, and then prints what was seen.
    static bool WaitFor(QProcess& process, const QString& line)
    {
        QString seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(50);
            seen += QString::fromUtf8(process.readAllStandardOutput());
            if (seen.contains(line))
                return true;
        }
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(process.program()), qPrintable(seen));
        return false;
    }

    // Declared before the processes and therefore destroyed after them, so the folder outlives
    // whatever uses it.
    QTemporaryDir dir;
    QProcess bus;
    QProcess sim;
};

// Shows the window with `path` in its adapter list and starts "Mithören" on it; null when refused.
TTrafficWindow* ListenOn(TForm1& form, const QString& path, int baud)
{
    // The order matters: the path has to be among the options before the bar refreshes its list,
    // and in the list before findText can select it. The baud rate is set last, then listening
    // starts.
    TStartOptions options;
    options.ports << path;
    form.ApplyStartOptions(options);
    form.show();
    form.MenuTrafficClick();
    TTrafficWindow* monitor = form.TrafficWindow();
    TListenBar& bar = monitor->Listen();
    bar.RefreshPorts();
    auto* ports = bar.findChild<QComboBox*>(QStringLiteral("ListenPortBox"));
    ports->setCurrentIndex(ports->findText(path));
    bar.findChild<QComboBox*>(QStringLiteral("ListenBaudBox"))->setCurrentText(QString::number(baud));
    if (bar.Start())
        return monitor;
    std::fprintf(stderr, "listening did not start\n");
    return nullptr;
}

// Frames heard whole (requests and answers, exceptions included) since `from`.
uint64_t FoundSince(TTraffic& traffic, uint64_t& from)
{
    // `from` is a cursor owned by the caller and ends at the store's end, so the next call counts
    // only newer entries. If the store's first entry has moved past the cursor, counting resumes
    // there and the entries between are not counted; ModeBusy therefore calls this about every 250
    // ms.
    uint64_t found = 0;
    from = std::max(from, traffic.FirstSequence());
    for (; from < traffic.EndSequence(); ++from) {
        const TrafficEntry* e = traffic.At(from);
        if (e != nullptr && !e->bytes.empty()
            && (e->outcome == FrameOutcome::Sent || e->outcome == FrameOutcome::Ok
                || e->outcome == FrameOutcome::Exception))
            ++found;
    }
    return found;
}

// Feeds the bus from a thread of its own while the window and the counting run on the main thread.
// Returns 0 only when as many frames were found as were written whole, 1 when the numbers differ
// and 2 when the bus or the listening did not start.
int ModeBusy(int seconds, bool hidden, int slaves, bool trend)
{
    TBus bus;
    if (!bus.Start({QStringLiteral("feed"), QStringLiteral("listen")}))
        return 2;
    TForm1 form;
    TTrafficWindow* monitor = ListenOn(form, bus.Path(QStringLiteral("listen")), 115200);
    if (monitor == nullptr)
        return 2;
    if (hidden)
        monitor->hide(); // listening goes on into the store; only the table stands still
    RunFor(1000);
    if (trend) {
        form.MenuTrendClick();
        QStringList keys;
        for (const TrendRow& row : TrendRows())
            keys << QString::fromLatin1(row.entry->key);
        form.TrendWindow()->SetChosenKeys(keys);
        form.TrendWindow()->SetLive(true);
    }
    // A source can be chosen only after a slave has been heard, so this is retried in the loop
    // below until it succeeds.
    bool sourceSet = false;

    // The only variable both threads use at the same time. The counters and writerCpu are plain
    // because the main thread reads them after the join.
    std::atomic<bool> writing{true};
    uint64_t framesWritten = 0;
    uint64_t bytesWritten = 0;
    double writerCpu = 0;
    std::thread writer([&] {
        const int fd = open(bus.Path(QStringLiteral("feed")).toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
        if (fd < 0) {
            writing = false;
            return;
        }
        const std::vector<Bytes> frames = BusyFrames(slaves);
        std::mt19937 random(23);
        Bytes pending;
        std::deque<uint64_t> frameEnds; // where the frames queued and not yet written whole end
        // Total bytes ever queued; frameEnds holds positions on the same scale. A request of 8
        // bytes and an answer of 29 end at 8 and 37: after 20 bytes written the first counts as a
        // frame, the second only once 37 is reached.
        uint64_t queued = 0;
        size_t next = 0;
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            // Whole frames are appended until at least 4096 bytes wait, going round the list again
            // at its end. The random chunk below then cuts frames at arbitrary places.
            while (pending.size() < kMaxChunk) {
                const Bytes& frame = frames[next++ % frames.size()];
                pending.insert(pending.end(), frame.begin(), frame.end());
                queued += frame.size();
                frameEnds.push_back(queued);
            }
            const size_t n = 1 + random() % kMaxChunk;
            // The due time follows from the total since the start and not from the previous write,
            // so a late wake-up is caught up instead of adding to the next ones. A chunk goes out
            // when its last byte would have crossed the line: byte 11520 is due after one second.
            const auto due = start
                + std::chrono::microseconds(static_cast<int64_t>(1e6 * static_cast<double>(bytesWritten + n)
                    / kBusyBytesPerSecond));
            std::this_thread::sleep_until(due);
            // A failed or short write ends the feeding, since bytesWritten and the queue would no
            // longer agree with what is on the bus.
            if (write(fd, pending.data(), n) != static_cast<ssize_t>(n))
                break;
            bytesWritten += n;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
            for (; !frameEnds.empty() && frameEnds.front() <= bytesWritten; frameEnds.pop_front())
                ++framesWritten; // a frame begun but not finished is not counted
        }
        // Has to be taken inside this thread, because RUSAGE_THREAD measures the caller. It is
        // subtracted from the process total at the end.
        writerCpu = CpuSeconds(RUSAGE_THREAD);
        close(fd);
        writing = false;
    });

    TTraffic& traffic = form.Traffic();
    uint64_t cursor = 0;
    uint64_t found = 0;
    // Baselines for the growth and the CPU share; building the window and the first second of
    // listening are left out of both.
    const long rss0 = ResidentKb();
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    const auto t0 = Clock::now();
    int minute = 0;
    while (writing) {
        RunFor(250);
        found += FoundSince(traffic, cursor);
        if (trend && !sourceSet && !form.Trends().HeardSlaves().empty())
            sourceSet = form.TrendWindow()->SetSource(form.Trends().HeardSlaves().front());
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t0).count();
        if (elapsed >= 60 * (minute + 1)) {
            ++minute;
            // Blocks mapped separately (hblkhd) are added to both figures, because uordblks and
            // arena cover only the ordinary heap.
            const struct mallinfo2 heap = mallinfo2();
            std::printf("minute %d: resident %ld kB (%+ld kB), heap in use %zu kB of %zu kB held, %llu frames found\n",
                minute, ResidentKb(), ResidentKb() - rss0, (heap.uordblks + heap.hblkhd) / 1024,
                (heap.arena + heap.hblkhd) / 1024, static_cast<unsigned long long>(found));
            // Returns free heap memory to the system, so the second figure separates memory in use
            // from memory the allocator merely kept. It changes the later minutes too, which is
            // why it has to be asked for.
            if (std::getenv("KMM_BENCH_TRIM") != nullptr) {
                malloc_trim(0);
                std::printf("          after malloc_trim: resident %ld kB\n", ResidentKb());
            }
            std::fflush(stdout);
        }
    }
    writer.join();
    // Gives the last chunks time to pass through the bus and the listener before the final count.
    // These two seconds are part of the wall time and the CPU time below.
    RunFor(2000);
    found += FoundSince(traffic, cursor);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // Process time since the baseline without the writer's share, leaving what the window and its
    // listening used.
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0 - writerCpu;
    std::printf("written: %llu frames, %llu bytes in %d s\n", static_cast<unsigned long long>(framesWritten),
        static_cast<unsigned long long>(bytesWritten), seconds);
    std::printf("found:   %llu frames (%.2f %%)\n", static_cast<unsigned long long>(found),
        framesWritten == 0 ? 0.0 : 100.0 * static_cast<double>(found) / static_cast<double>(framesWritten));
    std::printf("window with Datenverkehr listening: CPU %.2f %% of one core, resident %ld -> %ld kB\n",
        100.0 * cpu / wall, rss0, ResidentKb());
    std::printf("trends of %zu slaves heard: %.1f MiB%s\n", form.Trends().HeardSlaves().size(),
        static_cast<double>(form.Trends().MemoryBytes()) / (1024.0 * 1024.0),
        trend ? (sourceSet ? ", \"Verlauf\" live on the first" : ", \"Verlauf\" found no slave") : "");
    return found == framesWritten ? 0 : 1;
}

// A load manager as a master: it polls and writes slaves 3 and 4 every 200 ms.
int ModeShot(const QString& path)
{
    TBus bus;
    if (!bus.Start({QStringLiteral("sim"), QStringLiteral("master"), QStringLiteral("listen")})
        || !bus.StartSimulator({QStringLiteral("--slave"), QStringLiteral("3"), QStringLiteral("--slave"),
            QStringLiteral("4")}))
        return 2;
    TForm1 form;
    TTrafficWindow* monitor = ListenOn(form, bus.Path(QStringLiteral("listen")), 9600);
    if (monitor == nullptr)
        return 2;
    monitor->resize(1400, 560);
    std::atomic<bool> stop{false};
    std::thread master([&] {
        // Non-blocking, so that the draining read below returns at once when no answer is waiting.
        const int fd = open(bus.Path(QStringLiteral("master")).toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        // 0x3E80 is 16000 and 0x1F40 is 8000. The simulator is started for slaves 3 and 4 only, so
        // the request to slave 7 adds a read without an answer to the picture. One round of six
        // requests takes 1.2 seconds, which gives about five rounds in the 6 seconds.
        const std::vector<Bytes> polls{WithCrc({3, 3, 0, 91, 0, 2}), WithCrc({3, 6, 0, 93, 0x3E, 0x80}),
            WithCrc({4, 3, 0, 91, 0, 2}), WithCrc({4, 6, 0, 93, 0x1F, 0x40}), WithCrc({4, 3, 0, 5, 0, 1}),
            WithCrc({7, 3, 0, 15, 0, 2})};
        uint8_t drain[512];
        for (size_t i = 0; !stop; ++i) {
            const Bytes& request = polls[i % polls.size()];
            if (write(fd, request.data(), request.size()) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The answers are of no interest to this master, but left unread they would pile up in
            // its port.
            while (read(fd, drain, sizeof drain) > 0 && !stop) { }
        }
        close(fd);
    });
    RunFor(6000);
    stop = true;
    // Brings the table up to date with the store, so the picture does not depend on when the
    // window last refreshed itself.
    monitor->Refresh();
    QCoreApplication::processEvents();
    const bool saved = monitor->grab().save(path);
    // Comes before either return: the thread uses `bus` and `stop` by reference, and destroying a
    // std::thread that is still joinable ends the program.
    master.join();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}

// The answers a load manager's reads of every status row get from `slaves` controllers, each row
// a random value, heard for `hours` at the rate of a saturated 115200 baud line; fed through the
// listener's decoding into the trends, on a clock of its own.
int ModeTrendDay(int slaves, int hours)
{
    // Runs without a bus or a window: the answers are built in memory and handed straight to the
    // feed, so a day passes as fast as the store can take it. Returns 0 when the store stays
    // within 150 MiB and 1 otherwise.
    const auto& table = RegisterTable();
    constexpr int kFirst = 5;
    constexpr int kLast = 43;
    const auto start = static_cast<uint16_t>(table[kFirst].address);
    // Addresses and sizes in the table count bytes, so the span is halved to get registers: rows 5
    // to 43 cover 86 bytes, which are 43 registers.
    const auto quantity = static_cast<uint16_t>((table[kLast].address + table[kLast].size - start) / 2);
    const Bytes request = WithCrc({0, 3, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity)});
    // Line time of one poll: 8 request bytes, 5 of answer overhead (slave, function, length,
    // checksum) and 86 of data make 99 bytes, or 8593 µs at 11520 bytes a second. The request
    // itself is never sent; only its length is used.
    const double frameBytes = static_cast<double>(request.size() + 5 + 2 * quantity);
    const auto stepUs = static_cast<int64_t>(1e6 * frameBytes / kBusyBytesPerSecond);
    int64_t nowMs = 0;
    TTrendSources sources;
    // The feed takes its time from nowMs, so the loop has to advance that variable before it hands
    // over an answer.
    TListenTrendFeed feed(sources, [&nowMs] { return nowMs; });
    const long rss0 = ResidentKb();
    const auto t0 = Clock::now();
    std::mt19937 random(7);
    Bytes data(2 * quantity);
    uint64_t answers = 0;
    // Widened before multiplying: 24 hours are 86,400,000,000 µs, far beyond a 32-bit int.
    const int64_t endUs = int64_t{hours} * 3600 * 1000000;
    for (int64_t us = 0; us < endUs; us += stepUs, ++answers) {
        // The slaves take turns from address 2 on: with eight of them the addresses are 2 to 9 and
        // each is heard about every 69 ms. The number has to be at least 1, as it is the divisor.
        const auto slave = static_cast<uint8_t>(2 + answers % static_cast<uint64_t>(slaves));
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(random());
        nowMs = us / 1000;
        RtuEvent event;
        event.type = RtuEventType::Answer;
        event.timeUs = us;
        event.slave = slave;
        event.function = 3;
        // A Modbus answer carries no start address. It is filled in here and the event marked as
        // paired, as if the matching request had been heard before it.
        event.start = start;
        event.quantity = quantity;
        event.paired = true;
        HeardFrame frame{event, DecodeRange(start, quantity, data), {}};
        feed.OnHeard(frame);
        // At 8593 µs an answer this prints about every 11.9 simulated hours, so twice in a run of
        // 24 hours.
        if (answers % 5000000 == 0 && answers > 0) {
            std::printf("%5.1f h heard: store %.1f MiB\n", static_cast<double>(us) / 3.6e9,
                static_cast<double>(sources.MemoryBytes()) / (1024.0 * 1024.0));
            std::fflush(stdout);
        }
    }
    const double fill = std::chrono::duration<double>(Clock::now() - t0).count();
    const double storeMiB = static_cast<double>(sources.MemoryBytes()) / (1024.0 * 1024.0);
    std::printf("answers heard: %llu of %u rows each, %d slaves, %d h (fed in %.1f s)\n",
        static_cast<unsigned long long>(answers), static_cast<unsigned>(kLast - kFirst + 1), slaves, hours, fill);
    std::printf("listened trends: store %.1f MiB, resident growth %.1f MiB\n", storeMiB,
        static_cast<double>(ResidentKb() - rss0) / 1024.0);
    std::printf("target store <= 150 MiB: %s\n", storeMiB <= 150.0 ? "PASS" : "FAIL");
    return storeMiB <= 150.0 ? 0 : 1;
}

// A load manager polls slave 3's status rows and writes its current alternately 16000 and 8000.
int ModeTrendShot(const QString& path)
{
    TBus bus;
    if (!bus.Start({QStringLiteral("sim"), QStringLiteral("master"), QStringLiteral("listen")})
        || !bus.StartSimulator({QStringLiteral("--slave"), QStringLiteral("3")}))
        return 2;
    TForm1 form;
    TTrafficWindow* monitor = ListenOn(form, bus.Path(QStringLiteral("listen")), 9600);
    if (monitor == nullptr)
        return 2;
    std::atomic<bool> stop{false};
    std::thread master([&] {
        const int fd = open(bus.Path(QStringLiteral("master")).toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        const auto& table = RegisterTable();
        const auto start = static_cast<uint16_t>(table[5].address);
        const auto quantity = static_cast<uint16_t>((table[43].address + table[43].size - start) / 2);
        const Bytes status = WithCrc({3, 3, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
            static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity)});
        const Bytes down = WithCrc({3, 6, 0, 93, 0x1F, 0x40});
        const Bytes up = WithCrc({3, 6, 0, 93, 0x3E, 0x80});
        uint8_t drain[512];
        for (size_t i = 0; !stop; ++i) {
            // A cycle of eight requests, 400 ms apart: the fourth writes 8000, the eighth 16000,
            // the other six read the status rows. The current therefore changes every 1.6 seconds,
            // and 14 seconds hold a little over four cycles.
            const Bytes& request = i % 8 == 3 ? down : i % 8 == 7 ? up : status;
            if (write(fd, request.data(), request.size()) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            while (read(fd, drain, sizeof drain) > 0 && !stop) { }
        }
        close(fd);
    });
    RunFor(14000);
    stop = true;
    // The master is finished before the trend is opened, and the short run after it lets the last
    // frames reach the trends, so the picture is taken of data at rest.
    master.join();
    RunFor(300);
    form.MenuTrendClick();
    TTrendWindow* window = form.TrendWindow();
    window->resize(1300, 640);
    // Fails when nothing from slave 3 was heard, in which case there is no trend to show.
    if (!window->SetSource(3)) {
        std::fprintf(stderr, "slave 3 not heard\n");
        return 2;
    }
    window->SetChosenKeys({QStringLiteral("modbus_current"), QStringLiteral("charge_current"),
        QStringLiteral("fault_state"), QStringLiteral("charge_state")});
    window->ShowAll();
    QCoreApplication::processEvents();
    window->Refresh();
    // Places the cursor one second before the last recorded time.
    window->CursorAt(form.Trends().FindHeard(3)->LastMs() - 1000);

    QCoreApplication::processEvents();
    const bool saved = window->grab().save(path);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}

// Looks for `name` after the mode in argv[1] and returns the number that follows it. The first
// match wins; a name at the very end, without a value, counts as absent and gives the fallback.
// Text that is not a number becomes 0.
int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // Constructed before the arguments are read, because Qt removes its own options from argc and
    // argv; the mode is then argv[1] even when a platform option came first.
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    std::printf("load average before: %s\n", LoadAverage().c_str());
    // Stays 2 when no mode matches, the same code the modes return when their setup fails, so 0
    // and 1 remain for measured results.
    int result = 2;
    if (mode == "busy")
        result = ModeBusy(Option(argc, argv, "--seconds", 60), Option(argc, argv, "--hidden", 0) != 0,
            Option(argc, argv, "--slaves", 10), Option(argc, argv, "--trend", 0) != 0);
    else if (mode == "trend-day")
        result = ModeTrendDay(Option(argc, argv, "--slaves", 8), Option(argc, argv, "--hours", 24));
    else if (mode == "shot" && argc > 2)
        result = ModeShot(QString::fromLocal8Bit(argv[2]));
    else if (mode == "trend-shot" && argc > 2)
        result = ModeTrendShot(QString::fromLocal8Bit(argv[2]));
    else
        std::fprintf(stderr, "usage: bench_listen_window busy [--seconds N] [--hidden 1] [--slaves N] [--trend 1] | "
                             "trend-day [--slaves N] [--hours H] | shot PATH | trend-shot PATH\n");
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return result;
}
