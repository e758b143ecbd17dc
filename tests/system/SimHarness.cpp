/*
 * Runs the controller simulator as a child process for the system tests, reached over TCP or over
 * a pseudo-terminal pair made by a second child, socat. Start ends any earlier run, launches the
 * processes and returns true only after the simulator has printed its listening line, so port or
 * masterDevice is then ready for use. What the simulator prints is gathered in one string, which
 * WaitForOutput searches and Output hands out. Stop ends the simulator before socat and also
 * serves the destructor. RunTicks touches no process: it drives a periodic callback from a local
 * event loop.
 */
#include "SimHarness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 5000;

// SIGTERM, then SIGKILL if the process has not ended in time; whether it ended on its own.
bool Terminate(QProcess& process)
{
    // False here too, so the result alone does not tell a killed process from one that was not
    // running.
    if (process.state() == QProcess::NotRunning)
        return false;
    process.terminate();
    if (process.waitForFinished(kStopTimeoutMs))
        return true;
    process.kill();
    process.waitForFinished(kStopTimeoutMs);
    return false;
}

} // namespace

TSimHarness::TSimHarness()
{
    sim.setProgram(QString::fromUtf8(kSimulatorPath));
}

TSimHarness::~TSimHarness()
{
    Stop();
}

QString TSimHarness::FilePath(const QString& name) const
{
    return dir.filePath(name);
}

bool TSimHarness::Start(Link link, const QStringList& options, QString& error)
{
    // Stop comes before the clearing because it still appends the old run's last output. A
    // listening line left from that run would satisfy the wait below at once.
    Stop();
    output.clear();
    port = 0;
    masterDevice.clear();
    if (!dir.isValid()) {
        error = "no temporary folder: " + dir.errorString();
        return false;
    }
    QStringList arguments;
    if (link == Link::Tcp) {
        // Port 0: the simulator binds a free port and names it in its "listening on" line.
        arguments << "--tcp" << "0";
    } else {
        if (!StartSocat(error))
            return false;
        arguments << "--rtu" << FilePath("sim");
    }
    arguments << options;
    sim.setArguments(arguments);
    sim.start();
    if (!sim.waitForStarted(kStartTimeoutMs)) {
        error = "controller-sim did not start: " + sim.errorString();
        Stop();
        return false;
    }
    const QString prefix = "listening on ";
    if (!WaitForOutput(prefix, kStartTimeoutMs)) {
        error = "controller-sim did not report where it listens; its output: " + Output();
        Stop();
        return false;
    }
    if (link == Link::Tcp) {
        const qsizetype at = output.indexOf(prefix) + prefix.size();
        const QString where = output.mid(at, output.indexOf('\n', at) - at);
        bool ok = false;
        // Only the text after the last colon counts: "host:40123" gives 40123. Text that is no
        // number clears `ok`, and the range check keeps the cast to 16 bits from changing the
        // value.
        const uint32_t number = where.section(':', -1).toUInt(&ok);
        if (!ok || number == 0 || number > 65535) {
            error = "controller-sim listens on \"" + where + "\", not a port";
            Stop();
            return false;
        }
        port = static_cast<uint16_t>(number);
    } else {
        masterDevice = FilePath("master");
    }
    return true;
}

bool TSimHarness::StartSocat(QString& error)
{
    const QString simEnd = FilePath("sim");
    const QString masterEnd = FilePath("master");
    // Links left by an earlier run would end the wait below before socat has made the new pair.
    QFile::remove(simEnd);
    QFile::remove(masterEnd);
    socat.setProgram("socat");
    socat.setArguments({"pty,raw,echo=0,link=" + simEnd, "pty,raw,echo=0,link=" + masterEnd});
    socat.start();
    if (!socat.waitForStarted(kStartTimeoutMs)) {
        error = "socat did not start: " + socat.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // The links appear some time after socat has started, so both are polled every 10 ms. If socat
    // exits, the loop gives up without using the rest of the timeout.
    while (!QFileInfo::exists(simEnd) || !QFileInfo::exists(masterEnd)) {
        if (clock.elapsed() > kStartTimeoutMs || socat.state() == QProcess::NotRunning) {
            error = "socat made no pseudo-terminal pair: " + QString::fromLocal8Bit(socat.readAllStandardError());
            Terminate(socat);
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// The simulator's exit code, or -1 if it was not running, had to be killed or did not exit
// normally.
int TSimHarness::Stop()
{
    int code = -1;
    if (sim.state() != QProcess::NotRunning) {
        if (Terminate(sim) && sim.exitStatus() == QProcess::NormalExit)
            code = sim.exitCode();
        Collect();
    }
    Terminate(socat);
    return code;
}

void TSimHarness::Collect()
{
    // Reading empties both channels. Standard output is taken first, so lines of the two channels
    // may not stand in the order they were written.
    output += QString::fromUtf8(sim.readAllStandardOutput());
    output += QString::fromUtf8(sim.readAllStandardError());
}

QString TSimHarness::Output()
{
    Collect();
    return output;
}

bool TSimHarness::WaitForOutput(const QString& text, int timeoutMs, qsizetype from)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Collect();
        // The whole text from index `from` is searched again each time, so a match split over two
        // reads is still found. The search precedes the state check, which lets the last words of
        // an ended simulator count.
        if (output.indexOf(text, from) >= 0)
            return true;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || sim.state() == QProcess::NotRunning)
            return false;
        sim.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100)));
    }
}

bool RunTicks(const std::function<void()>& tick, const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    std::exception_ptr failure;
    // Qt does not let an exception pass through its event loop: keep it and rethrow below.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        try {
            tick();
            finished = done();
        } catch (...) {
            failure = std::current_exception();
        }
        // The time limit is looked at only after a tick: even a timeout of 0 runs one tick, and a
        // slow tick can overrun the limit.
        if (finished || failure || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    timer.start();
    loop.exec();
    timer.stop();
    if (failure)
        std::rethrow_exception(failure);
    return finished;
}
