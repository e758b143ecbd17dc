/*
 * Runs the bus program and the controller simulator as child processes and learns from their
 * output how far they have come. Start brings up the bus first, because the simulator is given the
 * path of one of its ports, and goes on only after each has printed its ready line. Stop ends them
 * in the reverse order and collects the byte totals that the bus prints on its way out. The wait
 * loops share one limit of 20 s and give up sooner when the process has ended.
 */
#include "BusHarness.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "KmmProcess.h"
#include "SimHarness.h"

namespace {

constexpr int kWaitMs = 20000;

// Appends all output to `seen` and searches the whole of it, so a text that arrives split over two
// reads is still found. The state is checked after the read, so the last words of a process that
// ended are in `seen` for the error message.
bool WaitForLine(QProcess& process, QProcess::ProcessChannel channel, const QString& text, QString& seen)
{
    QElapsedTimer clock;
    clock.start();
    process.setReadChannel(channel);
    while (clock.elapsed() < kWaitMs) {
        process.waitForReadyRead(50);
        seen += QString::fromUtf8(process.readAll());
        if (seen.contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

} // namespace

TBusHarness::~TBusHarness()
{
    Stop();
}

bool TBusHarness::Start(const QStringList& ports, const QStringList& simOptions, QString& error, bool deviceServer)
{
    QStringList arguments;
    if (deviceServer)
        arguments << QStringLiteral("--tcp") << QStringLiteral("0");
    arguments << Path(QStringLiteral("sim"));
    for (const QString& port : ports)
        arguments << Path(port);
    bus.start(QStringLiteral(KMM_RS485_BUS), arguments);
    QString seen;
    if (!WaitForLine(bus, QProcess::StandardOutput, QStringLiteral("bus ready"), seen)) {
        error = QStringLiteral("rs485-bus did not start: ") + seen + QString::fromUtf8(bus.readAllStandardError());
        return false;
    }
    const QString tcpOn = QStringLiteral("tcp on ");
    if (const qsizetype at = seen.indexOf(tcpOn); at >= 0)
        tcpEndpoint = seen.mid(at + tcpOn.size(), seen.indexOf(QLatin1Char('\n'), at) - at - tcpOn.size());
    sim.start(QString::fromUtf8(TSimHarness::kSimulatorPath),
        QStringList{
            QStringLiteral("--rtu"), Path(QStringLiteral("sim")), QStringLiteral("--baud"), QStringLiteral("9600")}
            + simOptions);
    seen.clear();
    if (!WaitForLine(sim, QProcess::StandardOutput, QStringLiteral("listening on"), seen)) {
        error = QStringLiteral("controller-sim did not start: ") + seen + QString::fromUtf8(sim.readAllStandardError());
        return false;
    }
    return true;
}

std::map<QString, unsigned long long> TBusHarness::Stop()
{
    std::map<QString, unsigned long long> wrote;
    if (!bus.isOpen())
        return wrote; // never started
    // The simulator goes first, while its port still exists. Killing is the last resort, since a
    // killed bus prints no totals.
    for (QProcess* process : {&sim, &bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(kWaitMs)) {
            process->kill();
            process->waitForFinished(kWaitMs);
        }
    }
    const QStringList lines = QString::fromUtf8(bus.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // "/tmp/x/listen 0" becomes wrote["listen"] = 0; a line that does not split into exactly
        // two parts is passed over.
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts[0].startsWith(QLatin1Char('/')))
            wrote[QFileInfo(parts[0]).fileName()] = parts[1].toULongLong();
        if (parts.size() == 2 && parts[0].startsWith(QStringLiteral("tcp:")))
            wrote[QStringLiteral("tcp")] = parts[1].toULongLong();
    }
    return wrote;
}

bool StartKmmUntil(QProcess& kmm, const QStringList& arguments, const QString& line, QString& seen)
{
    // Only stderr is read here; stdout stays in `kmm` for the caller to parse.
    StartKmm(kmm, arguments);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        kmm.waitForReadyRead(50);
        seen += QString::fromUtf8(kmm.readAllStandardError());
        if (seen.contains(line))
            return true;
        if (kmm.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}
