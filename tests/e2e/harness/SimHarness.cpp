#include "SimHarness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 5000;

// SIGTERM, then SIGKILL if the process has not ended in time; whether it ended on its own.
bool Terminate(QProcess& process)
{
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

QStringList TSimHarness::KmmLink(const QString& baud) const
{
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
    switch (link) {
    case Link::Tcp:
        return {QStringLiteral("--tcp"), endpoint};
    case Link::RtuOverTcp:
    case Link::DeviceServer:
        return {QStringLiteral("--rtu-tcp"), endpoint};
    case Link::Rtu:
        break;
    }
    return {QStringLiteral("--port"), masterDevice, QStringLiteral("--baud"), baud};
}

QString TSimHarness::FilePath(const QString& name) const
{
    return dir.filePath(name);
}

bool TSimHarness::Start(Link onLink, const QStringList& options, QString& error)
{
    Stop();
    link = onLink;
    output.clear();
    port = 0;
    masterDevice.clear();
    if (!dir.isValid()) {
        error = "no temporary folder: " + dir.errorString();
        return false;
    }
    QStringList arguments;
    if (link == Link::Tcp || link == Link::RtuOverTcp) {
        // Port 0: the simulator binds a free port and names it in its "listening on" line.
        arguments << (link == Link::Tcp ? "--tcp" : "--rtu-tcp") << "0";
    } else {
        if (!StartSocat(error))
            return false;
        arguments << "--rtu" << FilePath("sim");
    }
    const qsizetype logOption = options.indexOf("--log");
    trafficLog = logOption >= 0 && logOption + 1 < options.size() ? options[logOption + 1] : FilePath("traffic.log");
    if (logOption < 0)
        arguments << "--log" << trafficLog;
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
    if (link == Link::Tcp || link == Link::RtuOverTcp) {
        const qsizetype at = output.indexOf(prefix) + prefix.size();
        const QString where = output.mid(at, output.indexOf('\n', at) - at);
        bool ok = false;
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
    if (link == Link::DeviceServer && !StartDeviceServer(error)) {
        Stop();
        return false;
    }
    return true;
}

// socat in place of a serial device server in transparent mode: each TCP connection on a free
// loopback port gets the master's end of the RTU line.
bool TSimHarness::StartDeviceServer(QString& error)
{
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            error = "no free loopback port: " + probe.errorString();
            return false;
        }
        port = probe.serverPort();
    }
    deviceServer.setProgram("socat");
    // One client at a time, as a converter with one line serves them: the next connection is taken
    // once the last one's child has let go of the line (10 ms after its client closed).
    deviceServer.setArguments(
        {"-t", "0.01", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,max-children=1").arg(port),
            "FILE:" + masterDevice + ",raw,echo=0"});
    deviceServer.start();
    if (!deviceServer.waitForStarted(kStartTimeoutMs)) {
        error = "socat did not start: " + deviceServer.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Listening is told by the port being taken, not by connecting: socat would hand a probing
    // connection the line too, and its child would read the answers meant for the test's master.
    for (;;) {
        {
            QTcpServer taken;
            if (!taken.listen(QHostAddress::LocalHost, port))
                return true;
        }
        if (clock.elapsed() > kStartTimeoutMs || deviceServer.state() == QProcess::NotRunning) {
            error = "the device server did not listen: " + QString::fromLocal8Bit(deviceServer.readAllStandardError());
            return false;
        }
        QThread::msleep(20);
    }
}

bool StartPtyPair(QProcess& socat, const QString& endA, const QString& endB, QString& error)
{
    QFile::remove(endA);
    QFile::remove(endB);
    socat.setProgram("socat");
    socat.setArguments({"pty,raw,echo=0,link=" + endA, "pty,raw,echo=0,link=" + endB});
    socat.start();
    if (!socat.waitForStarted(kStartTimeoutMs)) {
        error = "socat did not start: " + socat.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(endA) || !QFileInfo::exists(endB)) {
        if (clock.elapsed() > kStartTimeoutMs || socat.state() == QProcess::NotRunning) {
            error = "socat made no pseudo-terminal pair: " + QString::fromLocal8Bit(socat.readAllStandardError());
            Terminate(socat);
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

bool TSimHarness::StartSocat(QString& error)
{
    return StartPtyPair(socat, FilePath("sim"), FilePath("master"), error);
}

bool TSimHarness::ReplugLine(int goneMs, QString& error)
{
    if (link != Link::Rtu && link != Link::DeviceServer) {
        error = "only an RTU line can be replugged";
        return false;
    }
    Terminate(socat);
    QThread::msleep(static_cast<unsigned long>(goneMs));
    return StartSocat(error);
}

bool TSimHarness::PullLine(QString& error)
{
    if (link != Link::Rtu) {
        error = "only an RTU line can be pulled";
        return false;
    }
    Terminate(socat);
    return true;
}

bool TSimHarness::PlugLine(QString& error)
{
    if (link != Link::Rtu || socat.state() != QProcess::NotRunning) {
        error = "only a pulled RTU line can be plugged in";
        return false;
    }
    return StartSocat(error);
}

int TSimHarness::Stop()
{
    int code = -1;
    if (sim.state() != QProcess::NotRunning) {
        if (Terminate(sim) && sim.exitStatus() == QProcess::NormalExit)
            code = sim.exitCode();
        Collect();
    }
    Terminate(deviceServer);
    Terminate(socat);
    return code;
}

void TSimHarness::Collect()
{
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
        if (output.indexOf(text, from) >= 0)
            return true;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || sim.state() == QProcess::NotRunning)
            return false;
        sim.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100)));
    }
}

std::vector<SimRequest> TSimHarness::Requests() const
{
    std::vector<SimRequest> requests;
    QFile file(trafficLog);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return requests;
    // A line: seconds, direction, the frame in hex, optionally a remark in brackets.
    while (!file.atEnd()) {
        const QStringList words = QString::fromUtf8(file.readLine()).split(' ', Qt::SkipEmptyParts);
        if (words.size() < 3 || words[1] != "RX")
            continue;
        std::vector<uint8_t> frame;
        for (qsizetype k = 2; k < words.size(); ++k) {
            bool ok = false;
            const uint32_t byte = words[k].trimmed().toUInt(&ok, 16);
            if (!ok || words[k].trimmed().size() != 2)
                break;
            frame.push_back(static_cast<uint8_t>(byte));
        }
        // Over TCP the unit follows the 6 header bytes; over RTU the slave leads and the CRC ends.
        const size_t unit = link == Link::Tcp ? 6 : 0;
        const size_t end = link == Link::Tcp ? frame.size() : (frame.size() >= 2 ? frame.size() - 2 : 0);
        if (end < unit + 6)
            continue;
        SimRequest request;
        request.slave = frame[unit];
        request.function = frame[unit + 1];
        request.start = static_cast<uint16_t>(frame[unit + 2] << 8 | frame[unit + 3]);
        request.quantity = static_cast<uint16_t>(frame[unit + 4] << 8 | frame[unit + 5]);
        if (request.function == 16 && end > unit + 7)
            request.data.assign(frame.begin() + static_cast<std::ptrdiff_t>(unit + 7),
                frame.begin() + static_cast<std::ptrdiff_t>(end));
        requests.push_back(request);
    }
    return requests;
}
