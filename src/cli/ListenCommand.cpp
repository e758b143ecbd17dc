#include "ListenCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "Clock.h"
#include "Console.h"
#include "KmmCall.h"
#include "Listener.h"
#include "PcapWriter.h"
#include "SerialListenPort.h"
#include "StopSignals.h"
#include "TcpListenPort.h"
#include "Trace.h"
#include "TrendCsv.h"

namespace {

constexpr int kPollMs = 10;
constexpr int kConnectTimeoutMs = 2000;
constexpr uint32_t kLowestBaud = 50;
constexpr uint32_t kHighestBaud = 4000000;

// Writes each frame heard to the terminal, and into the capture where one is open.
class TListenLines : public ITraceListener {
public:
    TListenLines(bool json, TPcapWriter& pcap, int64_t startWallUs)
        : json(json)
        , pcap(pcap)
        , startWallUs(startWallUs)
    { }
    void OnTrace(const TraceNote& note) override
    {
        if (note.heard == nullptr)
            return;
        const HeardFrame& frame = *note.heard;
        const std::string line = json ? TListener::JsonLine(frame, 0) : TListener::TextLine(frame, 0);
        std::fputs((line + '\n').c_str(), stdout);
        std::fflush(stdout);
        const RtuEventType type = frame.event.type;
        if (pcap.IsOpen() && type != RtuEventType::Skipped && type != RtuEventType::NoAnswer)
            pcap.WriteRtu(startWallUs + frame.event.timeUs, frame.event.bytes);
    }

private:
    bool json;
    TPcapWriter& pcap;
    int64_t startWallUs;
};

} // namespace

QList<QCommandLineOption> TListenCommand::Options()
{
    return {
        QCommandLineOption{
            QStringLiteral("seconds"), tr("Nach S Sekunden enden (sonst bis Strg+C)."), QStringLiteral("S")},
        QCommandLineOption{QStringLiteral("json"), tr("Eine JSON-Zeile je Rahmen.")},
        QCommandLineOption{QStringLiteral("pcap"), tr("Mitschnitt für Wireshark in DATEI schreiben."), tr("DATEI")},
        QCommandLineOption{QStringLiteral("record"),
            tr("Die gehörten Werte jedes Slaves als Verlaufsaufzeichnung in DATEI schreiben."), tr("DATEI")},
    };
}

int TListenCommand::Run(const KmmCall& call)
{
    using namespace KmmExit;
    const QCommandLineParser& parser = call.options;
    const bool overTcp = parser.isSet(QStringLiteral("rtu-tcp"));
    if (parser.isSet(QStringLiteral("tcp")) || overTcp == parser.isSet(QStringLiteral("port"))) {
        Err(tr("Mithören geht an einer seriellen Schnittstelle oder über einen Geräteserver: --port "
               "SCHNITTSTELLE oder --rtu-tcp HOST:PORT angeben."));
        return kUsageError;
    }
    bool ok = false;
    const uint32_t baud = parser.value(QStringLiteral("baud")).toUInt(&ok);
    if (!ok || baud < kLowestBaud || baud > kHighestBaud) {
        Err(tr("Ungültige Baudrate \"%1\".").arg(parser.value(QStringLiteral("baud"))));
        return kUsageError;
    }
    const ListenLineFormat* format = nullptr;
    for (const ListenLineFormat& f : kListenLineFormats) {
        if (parser.value(QStringLiteral("parity")).compare(QLatin1String(f.text), Qt::CaseInsensitive) == 0)
            format = &f;
    }
    if (format == nullptr) {
        Err(tr("Ungültiges Format \"%1\" (8N1, 8E1, 8O1 oder 8N2).").arg(parser.value(QStringLiteral("parity"))));
        return kUsageError;
    }
    double seconds = 0;
    if (parser.isSet(QStringLiteral("seconds"))) {
        seconds = parser.value(QStringLiteral("seconds")).toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > 1e7) {
            Err(tr("Ungültige Dauer \"%1\" (Sekunden, größer als 0).").arg(parser.value(QStringLiteral("seconds"))));
            return kUsageError;
        }
    }
    const bool json = parser.isSet(QStringLiteral("json"));

    TSerialListenPort serial;
    TTcpListenPort server;
    IListenSource& port = overTcp ? static_cast<IListenSource&>(server) : serial;
    QString reason;
    if (overTcp) {
        if (!server.Open(parser.value(QStringLiteral("rtu-tcp")), reason)) {
            Err(reason);
            return kUsageError;
        }
        if (!server.WaitConnected(kConnectTimeoutMs, reason)) {
            Err(reason);
            return kDeviceError;
        }
    } else {
        if (!serial.Open(parser.value(QStringLiteral("port")), baud, format->parity, format->stopBits, reason)) {
            Err(reason);
            return kDeviceError;
        }
    }
    // The files are made once the line is open: a line that cannot be opened leaves none behind.
    TPcapWriter pcap;
    if (parser.isSet(QStringLiteral("pcap"))
        && !pcap.Open(
            std::filesystem::path(parser.value(QStringLiteral("pcap")).toStdU16String()), TPcapWriter::Kind::Rtu)) {
        Err(tr("%1 lässt sich nicht schreiben: %2")
                .arg(parser.value(QStringLiteral("pcap")), QString::fromStdString(pcap.Error())));
        return kUsageError;
    }
    // The trends only tell a write that changes a value from one that does not: they stay small.
    TTrace::Options small;
    small.trafficCapacity = 0;
    small.heardTrends = TTrend::ChangesOnly();
    const TRegister noController; // nothing is connected: no own trend
    TTrace trace(noController, small);
    TTrendRecorder& recorder = trace.Recorder();
    if (parser.isSet(QStringLiteral("record"))) {
        std::string why;
        if (!recorder.Open(std::filesystem::path(parser.value(QStringLiteral("record")).toStdU16String()),
                RecordingColumns(AllTrendColumns()), false, why)) {
            Err(tr("%1 lässt sich nicht schreiben: %2")
                    .arg(parser.value(QStringLiteral("record")), QString::fromLocal8Bit(why.c_str())));
            return kUsageError;
        }
    }
    if (overTcp) {
        // The line's rate and format are the server's; given, they only refine where frames end.
        Err(tr("Höre mit über den Geräteserver %1; nichts wird gesendet (Strg+C beendet).").arg(port.Location()));
    } else {
        Err(tr("Höre mit an %1, %2 Baud, %3; nichts wird gesendet (Strg+C beendet).")
                .arg(port.Location())
                .arg(baud)
                .arg(QLatin1String(format->text)));
    }
    const int64_t startUs = SteadyClockMicros();
    const int64_t startWallUs = WallClockMicros();
    auto now = [startUs] { return SteadyClockMicros() - startUs; };
    TListenLines lines(json, pcap, startWallUs);
    trace.Attach(lines);
    const std::string link = port.Location().toStdString();
    TListener listener([&trace, &link](const HeardFrame& frame) { trace.OnHeard(frame, link); },
        TListener::CharacterUs(baud, format->parity != TSerialListenPort::Parity::None, format->stopBits));

    std::optional<TStopSignals> stopSignals(std::in_place);
    int code = kDone;
    std::vector<uint8_t> chunk;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        chunk.clear();
        const bool alive = port.Poll(chunk);
        const int64_t at = now();
        if (!chunk.empty())
            listener.Feed(chunk.data(), chunk.size(), at);
        else
            listener.Idle(at);
        if (!alive) {
            if (overTcp)
                Err(tr("Verbindung zum Geräteserver %1 getrennt: %2").arg(port.Location(), server.Failure()));
            else
                Err(tr("Die Schnittstelle %1 ist nicht mehr erreichbar.").arg(port.Location()));
            code = kDeviceError;
        }
        if (!alive || TStopSignals::Requested() || (seconds > 0 && static_cast<double>(at) >= seconds * 1e6))
            QCoreApplication::exit(0);
    });
    poll.start();
    QCoreApplication::exec();
    poll.stop();
    port.Close();
    stopSignals.reset();
    listener.Finish(now());
    if (recorder.IsOpen() || !recorder.Error().empty()) {
        recorder.Close();
        if (!recorder.Error().empty()) {
            Err(tr("Aufzeichnung unvollständig geschrieben: %1").arg(QString::fromLocal8Bit(recorder.Error().c_str())));
            code = code == kDone ? kUsageError : code;
        }
    }
    if (pcap.IsOpen() && !pcap.Close()) {
        Err(tr("Mitschnitt unvollständig geschrieben: %1").arg(QString::fromStdString(pcap.Error())));
        code = code == kDone ? kUsageError : code;
    }
    Err(tr("Mitgehört %1 s: %2")
            .arg(static_cast<double>(now()) / 1e6, 0, 'f', 1)
            .arg(QString::fromStdString(TListener::SummaryText(listener.Counters()))));
    return code;
}
