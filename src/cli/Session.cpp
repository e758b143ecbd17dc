#include "Session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "ForeignMasterWatch.h"
#include "Ftdi.h"
#include "Log.h"
#include "Manager.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"
#include "TcpClient.h"
#include "Update.h"

namespace {

constexpr int kTickMs = 10;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kReadTimeoutMs = 5000;

} // namespace

TSession::TSession()
    : log(std::make_unique<TLog>([this](const std::string& line) { logLines.push_back(line); }))
    , driver(std::make_unique<TQtSerialDriver>())
    , tcp(std::make_unique<TQtTcpClient>())
    , adapter(std::make_unique<TFtdi>(*log, *driver))
{
    manager = std::make_unique<TManager>(
        *log, *adapter,
        [this](const std::string& line) {
            if (onFound)
                onFound(std::stoi(line));
        },
        registers, BinderHooks{}, nullptr);
}

TSession::~TSession()
{
    manager.reset();
    if (tcpOpen && tcp->Connected())
        tcp->Disconnect();
    adapter.reset();
    TLog detach{TLog::LineSink{}};
    log.reset();
}

bool TSession::OpenTcp(const QString& host, uint16_t port, QString& reason)
{
    try {
        tcp->Connect(host.toStdString(), port, kConnectTimeoutMs);
    } catch (const std::exception& error) {
        reason
            = QStringLiteral("Keine Verbindung zu %1:%2: %3").arg(host).arg(port).arg(QString::fromUtf8(error.what()));
        return false;
    }
    tcpOpen = true;
    manager->GetPaket().SetTcpLabel(host.toStdString() + ":" + std::to_string(port));
    manager->GetPaket().AttachTcp(tcp.get());
    return true;
}

bool TSession::OpenSerial(const QString& port, int baudIndex, int parityIndex, QString& reason)
{
    const size_t before = logLines.size();
    if (!adapter->Open(port.toStdString())) {
        QString hint;
        switch (driver->LastOpenFailure()) {
        case TQtSerialDriver::OpenFailure::Permission:
            hint = QStringLiteral(": keine Berechtigung (Gruppe dialout?)");
            break;
        case TQtSerialDriver::OpenFailure::Busy:
            hint = QStringLiteral(": wird von einem anderen Programm benutzt");
            break;
        case TQtSerialDriver::OpenFailure::Missing:
            hint = QStringLiteral(": nicht vorhanden");
            break;
        default:
            hint = logLines.size() > before ? QStringLiteral(" (%1)").arg(QString::fromStdString(logLines.back()))
                                            : QString();
            break;
        }
        reason = QStringLiteral("Schnittstelle %1 kann nicht geöffnet werden%2.").arg(port, hint);
        return false;
    }
    manager->GetPaket().SetAdapterLabel(port.toStdString());
    foreignWatch = std::make_unique<TForeignMasterWatch>([](const std::string& line) {
        std::fputs((line + '\n').c_str(), stderr);
        std::fflush(stderr);
    });
    driver->tap = [watch = foreignWatch.get()](const uint8_t* data, size_t n, bool outgoing) {
        watch->OnBytes(data, n, outgoing, SteadyClockMicros());
    };
    SerialSettings settings;
    adapter->DefaultSettings(settings);
    settings.baudRate = BaudRateTable[baudIndex];
    settings.parity = static_cast<uint8_t>(ParityStopTable[parityIndex][0]);
    settings.stopBits = static_cast<uint8_t>(ParityStopTable[parityIndex][1]);
    if (!adapter->ApplySettings(settings)) {
        reason = QStringLiteral("Schnittstelle %1: Baudrate oder Parität nicht einstellbar.").arg(port);
        return false;
    }
    return true;
}

void TSession::ListPorts(std::vector<std::string>& ports, std::vector<std::string>& details)
{
    adapter->Enumerate(ports, &details);
}

uint8_t TSession::Slave() const
{
    return manager->SlaveAddress();
}

QString TSession::FailureSince(size_t lines) const
{
    if (lines >= logLines.size())
        return QString();
    // The first line written since: levels are right-aligned in two places, the text follows " - ".
    const std::string& line = logLines[lines];
    const size_t dash = line.find(" - ");
    return QString::fromStdString(dash == std::string::npos ? line : line.substr(dash + 3));
}

// The tick runs from a precise 10 ms timer as in the window; an error raised inside a tick
// (the TCP connection broke) ends the wait.
bool TSession::RunUntil(const std::function<bool()>& done, int timeoutMs, QString& reason)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    bool finished = false;
    tickError.clear();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        try {
            manager->Tick();
        } catch (const std::exception& error) {
            tickError = error.what();
            loop.quit();
            return;
        }
        if (done()) {
            finished = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    limit.start(timeoutMs);
    loop.exec();
    if (!finished)
        reason = tickError.empty()
            ? QStringLiteral("Keine Antwort vom Gerät.")
            : QStringLiteral("Verbindung unterbrochen: %1").arg(QString::fromStdString(tickError));
    return finished;
}

bool TSession::Connect(uint8_t slave, QString& reason)
{
    manager->Connect(slave);
    const size_t before = logLines.size();
    bool started = false;
    const bool ended = RunUntil(
        [&] {
            started = started || manager->Job() != JobCode::NoJob;
            return started && manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob;
        },
        kReadTimeoutMs, reason);
    if (!ended) {
        if (tickError.empty()) // otherwise the broken connection is the reason
            reason = QStringLiteral("Keine Antwort vom Gerät an Adresse %1.").arg(slave);
        return false;
    }
    if (!FailureSince(before).isEmpty() || !registers.IsKnownDevice()) {
        reason = registers.IsKnownDevice()
            ? FailureSince(before)
            : QStringLiteral("Gerät an Adresse %1 ist keine bekannte Ladesteuerung.").arg(slave);
        return false;
    }
    return true;
}

bool TSession::RunJob(JobCode job, int timeoutMs, QString& reason)
{
    const size_t before = logLines.size();
    manager->RequestJob(job);
    if (!RunUntil([&] { return manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob; },
            timeoutMs, reason))
        return false;
    reason = FailureSince(before);
    return reason.isEmpty();
}

bool TSession::Scan(
    const std::function<void(int)>& found, const std::function<void(int, int)>& progress, QString& reason)
{
    onFound = found;
    manager->StartScan();
    return RunUntil(
        [&] {
            if (progress)
                progress(manager->ScanProbed(), manager->ScanAddresses());
            return manager->LinkStateNow() != LinkState::Scanning;
        },
        10 * 60 * 1000, reason);
}

bool TSession::Update(TUpdate& image, int timeoutMs, QString& reason)
{
    const size_t before = logLines.size();
    if (!manager->StartUpdate(&image)) {
        reason = QStringLiteral("Firmware-Update Start fehlgeschlagen.");
        return false;
    }
    if (!RunUntil([&] { return manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob; },
            timeoutMs, reason))
        return false;
    if (manager->IsUpdating() || !FailureSince(before).isEmpty()) {
        const QString cause = FailureSince(before);
        reason = QStringLiteral("Firmware-Update abgebrochen bei Block %1 von %2: %3")
                     .arg(image.Position() / TUpdate::kBlockSize)
                     .arg(image.Size() / TUpdate::kBlockSize)
                     .arg(cause.isEmpty() ? QStringLiteral("Bootloader antwortet nicht.") : cause);
        return false;
    }
    return true;
}
