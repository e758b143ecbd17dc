#include "Session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "DeviceStack.h"
#include "FrameObserver.h"
#include "Ftdi.h"
#include "Log.h"
#include "Manager.h"
#include "ModbusPdu.h"
#include "PortHints.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"
#include "TcpClient.h"
#include "Update.h"

namespace {

constexpr int kTickMs = 10;
constexpr int kWireTickMs = 1; // wire pacing: time-outs and the RTU gap between arrivals
constexpr int kWireIdleTickMs = 10; // wire pacing while only an answer or its time-out can come
constexpr int kConnectTimeoutMs = 2000;
constexpr int kReadTimeoutMs = 5000;
constexpr int kChainAnswers = 3; // transactions of the longest chain a command waits for

} // namespace

// Over TLS an exception 01 is how a gateway refuses what the certificate's role does not allow:
// whether the last answer was one.
class TRoleRefusals : public IFrameObserver {
public:
    void OnFrame(const FrameRecord& frame) override
    {
        if (frame.direction == FrameDirection::Answer)
            refused = frame.outcome == FrameOutcome::Exception && frame.exceptionCode == kIllegalFunction;
    }
    bool refused = false;
};

TSession::TSession()
    : log(std::make_unique<TLog>([](const std::string&) {})) // failures come typed, from the manager
    , devices(std::make_unique<TDeviceStack>(*log))
    , driver(devices->SerialDriver())
    , tcp(devices->TcpClient())
    , adapter(&devices->Adapter())
{
    devices->WatchForeignMaster([](const std::string& line) {
        std::fputs((line + '\n').c_str(), stderr);
        std::fflush(stderr);
    });
    manager = std::make_unique<TManager>(
        *log, *adapter,
        [this](const std::string& line) {
            if (onFound)
                onFound(std::stoi(line));
        },
        registers, BinderHooks{}, nullptr);
    manager->GetPaket().SetPacing(pacing);
}

void TSession::SetPacing(bool byWire, uint32_t timeoutMs, uint32_t scanTimeout, uint32_t delayMs)
{
    pacing.byWire = byWire;
    pacing.timeoutMs = timeoutMs;
    pacing.delayMs = delayMs;
    scanTimeoutMs = scanTimeout;
    manager->GetPaket().SetPacing(pacing);
}

TSession::~TSession()
{
    manager.reset();
    if (tcpOpen && tcp->Connected())
        tcp->Disconnect();
    adapter = nullptr;
    devices.reset();
    TLog detach{TLog::LineSink{}};
    log.reset();
}

bool TSession::OpenTcp(const QString& host, uint16_t port, TcpFraming framing, QString& reason)
{
    try {
        tcp->Connect(host.toStdString(), port, kConnectTimeoutMs);
    } catch (const std::exception& error) {
        reason = tr("Keine Verbindung zu %1:%2: %3").arg(host).arg(port).arg(QString::fromUtf8(error.what()));
        return false;
    }
    tcpOpen = true;
    tcpHost = host.toStdString();
    tcpPort = port;
    manager->GetPaket().SetTcpLabel(host.toStdString() + ":" + std::to_string(port));
    manager->GetPaket().AttachTcp(tcp, framing);
    return true;
}

void TSession::UseTls(const TTlsSettings& settings)
{
    tcp->UseTls(settings);
    roleRefusals = std::make_unique<TRoleRefusals>();
    manager->GetPaket().SetFrameObserver(roleRefusals.get());
}

bool TSession::OpenSerial(const QString& port, int baudIndex, int parityIndex, QString& reason)
{
    adapter->ClearFailure();
    if (!adapter->Open(port.toStdString())) {
        const QString location = driver->LastOpenLocation().isEmpty() ? port : driver->LastOpenLocation();
        const QString hint = PortOpenHint(driver->LastOpenFailure(), location, HintReader::CommandLine);
        const QString failure = QString::fromStdString(adapter->Failure());
        if (!hint.isEmpty())
            reason = tr("Schnittstelle %1 kann nicht geöffnet werden. %2").arg(port, hint);
        else
            reason = tr("Schnittstelle %1 kann nicht geöffnet werden%2.")
                         .arg(port, failure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(failure));
        return false;
    }
    manager->GetPaket().SetAdapterLabel(port.toStdString());
    serialPort = port.toStdString();
    serialBaud = baudIndex;
    serialParity = parityIndex;
    devices->ForeignMasterWatched();
    SerialSettings settings;
    adapter->DefaultSettings(settings);
    if (!SelectLine(settings, baudIndex, parityIndex) || !adapter->ApplySettings(settings)) {
        reason = tr("Schnittstelle %1: Baudrate oder Parität nicht einstellbar.").arg(port);
        return false;
    }
    pacing.baudRate = settings.baudRate;
    manager->GetPaket().SetPacing(pacing);
    return true;
}

void TSession::CloseLink()
{
    manager->Disconnect();
    manager->GetPaket().DetachTcp();
    if (tcpOpen && tcp->Connected())
        tcp->Disconnect();
    tcpOpen = false;
    adapter->Close();
}

bool TSession::LinkOpen() const
{
    return tcpOpen ? tcp->Connected() : adapter->IsOpen();
}

void TSession::ListPorts(std::vector<std::string>& ports, std::vector<std::string>& details)
{
    adapter->Enumerate(ports, &details);
}

uint8_t TSession::Slave() const
{
    return manager->SlaveAddress();
}

QString TSession::Failure() const
{
    const JobFailure failure = manager->Failure();
    if (roleRefusals && roleRefusals->refused && failure.kind == JobFailure::Kind::NoAnswer)
        return tr("Die Rolle des Zertifikats erlaubt diesen Befehl nicht (Ausnahme 01).");
    return QString::fromStdString(failure.text);
}

// The tick runs from a precise timer, 10 ms as in the window or by the wire every 1 ms (up to
// 10 ms while only an answer or its time-out can come), where arriving bytes tick at once as well; an error raised
// inside a tick (the TCP connection broke) ends the wait.
bool TSession::RunUntil(const std::function<bool()>& done, int timeoutMs, QString& reason)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(pacing.byWire ? kWireTickMs : kTickMs);
    bool finished = false;
    bool ticking = false; // a read inside the tick may report arrivals itself
    bool stopped = false; // an error inside a tick ended the wait
    tickError.clear();
    const auto step = [&] {
        if (ticking || finished || stopped)
            return;
        ticking = true;
        try {
            manager->Tick();
            // The RTU gap before the next request (0.3 ms at 115200 baud) or a time-out due within
            // the timer's millisecond is waited out here rather than on the next timer tick.
            const int64_t wakeUs = pacing.byWire ? manager->GetPaket().WakeInUs() : 0;
            if (wakeUs > 0 && wakeUs < int64_t{kWireTickMs} * 1000) {
                std::this_thread::sleep_for(std::chrono::microseconds(wakeUs));
                manager->Tick();
            }
        } catch (const std::exception& error) {
            tickError = error.what();
            // A retrying update takes the broken send as a failed step and brings the link back.
            if (!toleratesTickErrors || !manager->IsUpdateRetrying()
                || manager->RetriesUsed() >= manager->UpdateRetries()) {
                stopped = true;
                ticking = false;
                loop.quit();
                return;
            }
        }
        ticking = false;
        if (done()) {
            finished = true;
            loop.quit();
            return;
        }
        // Waiting for an answer, arrivals tick the engine: the timer need only catch the time-out.
        if (pacing.byWire) {
            const int64_t wakeMs = (manager->GetPaket().WakeInUs() + 999) / 1000;
            tick.setInterval(static_cast<int>(std::clamp<int64_t>(wakeMs, kWireTickMs, kWireIdleTickMs)));
        }
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, step);
    if (pacing.byWire) {
        tcp->onArrival = step;
        driver->onArrival = step;
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    // A long answer time-out given on the command line must not be cut short by the chain's limit.
    limit.start(std::max(timeoutMs, kChainAnswers * static_cast<int>(pacing.timeoutMs) + kReadTimeoutMs));
    loop.exec();
    tcp->onArrival = nullptr;
    driver->onArrival = nullptr;
    if (!finished)
        reason = tickError.empty() ? tr("Keine Antwort vom Gerät.")
                                   : tr("Verbindung unterbrochen: %1").arg(QString::fromStdString(tickError));
    return finished;
}

bool TSession::Connect(uint8_t slave, QString& reason)
{
    manager->Connect(slave);
    manager->ClearFailure();
    bool started = false;
    const bool ended = RunUntil(
        [&] {
            started = started || manager->Job() != JobCode::NoJob;
            return started && manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob;
        },
        kReadTimeoutMs, reason);
    if (!ended) {
        if (tickError.empty()) // otherwise the broken connection is the reason
            reason = tr("Keine Antwort vom Gerät an Adresse %1.").arg(slave);
        return false;
    }
    if (!Failure().isEmpty() || !registers.IsKnownDevice()) {
        reason = registers.IsKnownDevice() ? Failure()
                                           : tr("Gerät an Adresse %1 ist keine bekannte Ladesteuerung.").arg(slave);
        return false;
    }
    return true;
}

bool TSession::RunJob(JobCode job, int timeoutMs, QString& reason)
{
    manager->ClearFailure();
    manager->RequestJob(job);
    lastJob = job;
    if (!RunUntil(
            [&] {
                if (manager->Job() != JobCode::NoJob)
                    lastJob = manager->Job();
                return manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob;
            },
            timeoutMs, reason))
        return false;
    reason = Failure();
    return reason.isEmpty();
}

bool TSession::Scan(
    const std::function<void(int)>& found, const std::function<void(int, int)>& progress, QString& reason)
{
    onFound = found;
    // The probe wait is the manager's, which late answers through a gateway may raise.
    PaketPacing probing = pacing;
    probing.timeoutMs = 0;
    manager->GetPaket().SetPacing(probing);
    manager->SetScanWaitMs(scanTimeoutMs, scanTimeoutMs);
    manager->SetScanFollowsLateAnswers(true);
    manager->StartScan();
    const bool scanned = RunUntil(
        [&] {
            if (progress)
                progress(manager->ScanProbed(), manager->ScanAddresses());
            return manager->LinkStateNow() != LinkState::Scanning;
        },
        10 * 60 * 1000, reason);
    manager->GetPaket().SetPacing(pacing);
    return scanned;
}

bool TSession::Update(TUpdate& image, int64_t timeoutMs, QString& reason)
{
    manager->ClearFailure();
    if (!manager->StartUpdate(&image)) {
        reason = tr("Firmware-Update Start fehlgeschlagen.");
        return false;
    }
    toleratesTickErrors = manager->UpdateRetries() > 0;
    // The timer takes an int of milliseconds, some 24 days: longer limits wait that long.
    const int limitMs = static_cast<int>(std::min<int64_t>(timeoutMs, std::numeric_limits<int>::max()));
    const bool ended = RunUntil(
        [&] { return manager->Job() == JobCode::NoJob && manager->PendingJob() == JobCode::NoJob; }, limitMs, reason);
    toleratesTickErrors = false;
    if (!ended && manager->UpdateRetries() == 0)
        return false;
    // What went wrong before the last retry was dealt with by it (each retry clears the failure).
    if (!ended || manager->IsUpdating() || !Failure().isEmpty()) {
        QString cause = Failure();
        if (!ended)
            cause = reason;
        reason = tr("Firmware-Update abgebrochen bei Block %1 von %2: %3")
                     .arg(image.Position() / TUpdate::kBlockSize)
                     .arg(image.Size() / TUpdate::kBlockSize)
                     .arg(cause.isEmpty() ? tr("Bootloader antwortet nicht.") : cause);
        if (manager->UpdateRetries() > 0)
            reason += tr(" (%1 von %2 Wiederholungen verbraucht)")
                          .arg(manager->RetriesUsed())
                          .arg(manager->UpdateRetries());
        if (registers.IsBootloaderMode())
            reason += tr(" Die Ladesteuerung wartet im Bootloader; derselbe Befehl noch einmal beendet "
                         "das Update.");
        return false;
    }
    return true;
}

void TSession::SetUpdateRetries(int budget, std::function<void(const UpdateRetry&)> onRetry)
{
    manager->SetUpdateRetries(budget);
    manager->SetRetryListener([this, onRetry = std::move(onRetry)](const UpdateRetry& retry) {
        manager->ClearFailure();
        if (onRetry)
            onRetry(retry);
    });
    manager->SetRelink([this](bool answered) { Relink(answered); });
}

int TSession::RetriesUsed() const
{
    return manager->RetriesUsed();
}

// A TCP connection the peer closed is opened again; a serial port that gave no answer is
// closed and opened again, which also brings back an adapter that was unplugged and plugged in.
void TSession::Relink(bool answered)
{
    if (tcpOpen) {
        if (tcp->Connected())
            return;
        tcp->Disconnect();
        try {
            tcp->Connect(tcpHost, tcpPort, kConnectTimeoutMs);
        } catch (const std::exception&) {
            // the step goes unsent and counts as the next failure
        }
        return;
    }
    if (answered || serialPort.empty())
        return;
    adapter->Close();
    if (!adapter->Open(serialPort))
        return;
    SerialSettings settings;
    adapter->DefaultSettings(settings);
    if (SelectLine(settings, serialBaud, serialParity))
        adapter->ApplySettings(settings);
}
