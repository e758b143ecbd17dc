#include "Watch.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "Console.h"
#include "Manager.h"
#include "Session.h"
#include "StopSignals.h"
#include "TrendCsv.h"

namespace {

constexpr int kTickMs = 10;
constexpr int kGapsBeforeReconnect = 3; // unanswered cycles in a row before the link is opened anew
constexpr uint32_t kExtraReadTicks = 150; // the time-out of the read chain's block reads
constexpr int kLargestReadRows = 40; // rows of one read, well below the largest Modbus read

// kmm watch keeps only what it needs to tell a change: the trend stays small however long it
// runs, and no traffic is kept.
TTrace::Options SmallTrace()
{
    TTrace::Options options;
    options.trafficCapacity = 0;
    options.ownTrend = TTrend::ChangesOnly();
    return options;
}

// A code's text: German where scripts read it (CSV and JSON), in the chosen language for people.
QString CellText(const CatalogEntry& entry, int64_t value, bool basic, bool shown = false)
{
    if (entry.kind == ValueKind::Code) {
        const auto code = static_cast<uint32_t>(value);
        const std::string text = shown ? ShownValueText(entry, code, basic) : ValueText(entry, code, basic);
        if (!text.empty())
            return QString::fromStdString(text);
    }
    if (entry.kind == ValueKind::Colour && shown)
        return QString::fromStdString(ValueText(entry, static_cast<uint32_t>(value), basic));
    return QString::number(value);
}

// Without keys: what the controller reports of itself, every number with a unit and every state.
std::vector<const CatalogEntry*> ReportedColumns(bool basic)
{
    std::vector<const CatalogEntry*> columns;
    for (const CatalogEntry* entry : TrendColumns(basic)) {
        if (!IsSetting(*entry) && (entry->kind == ValueKind::Code || !TrendUnit(*entry, false).empty()))
            columns.push_back(entry);
    }
    return columns;
}

} // namespace

TWatch::TWatch(TSession& session, TWatchOptions options, std::function<bool()> reconnect)
    : session(session)
    , options(std::move(options))
    , reconnect(std::move(reconnect))
    , trace(session.Registers(), SmallTrace())
    , lastState(kRegisterCount, kTrendUnknown)
{ }

int64_t TWatch::Now() const
{
    return WallClockMillis();
}

bool TWatch::Put(const std::string& text)
{
    if (outFailed)
        return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
        outFailed = true;
        Err(tr("Ausgabe kann nicht geschrieben werden: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))));
        return false;
    }
    return true;
}

int TWatch::Run()
{
    basic = session.IsBasic();
    columns = options.keys.empty() ? ReportedColumns(basic) : options.keys;
    if (!options.outPath.isEmpty()) {
        out = OpenEmptiedForAppending(std::filesystem::path(options.outPath.toStdU16String()));
        if (out == nullptr) {
            Err(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                    .arg(options.outPath, QString::fromLocal8Bit(std::strerror(errno))));
            return KmmExit::kUsageError;
        }
    }
    if (options.format == TWatchOptions::Format::Csv)
        Put(TrendCsvHeader(columns, basic));
    for (const CatalogEntry* entry : options.keys) {
        if (!AppliesTo(*entry, basic, false) || ChainReads(session.Registers(), entry->row))
            continue;
        extraFirst = extraFirst < 0 ? entry->row : std::min(extraFirst, entry->row);
        extraLast = std::max(extraLast, entry->row);
    }
    if (extraFirst >= 0 && extraLast - extraFirst >= kLargestReadRows)
        extraLast = extraFirst + kLargestReadRows - 1;

    trace.Attach(*this);
    session.Manager().GetPaket().SetFrameObserver(&trace);

    std::optional<TStopSignals> stopSignals(std::in_place);
    startMs = Now();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [this, &loop] {
        Tick();
        if (stop)
            loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    stopSignals.reset();
    session.Manager().GetPaket().SetFrameObserver(nullptr);
    trace.Detach(*this);

    if (out != stdout) {
        if (std::fclose(out) != 0 && !outFailed) {
            outFailed = true;
            Err(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                    .arg(options.outPath, QString::fromLocal8Bit(std::strerror(errno))));
        }
        out = nullptr;
    }
    return outFailed ? KmmExit::kUsageError : KmmExit::kDone;
}

void TWatch::Tick()
{
    if (inReconnect)
        return; // a reconnect runs the event loop of its own
    const int64_t now = Now();
    if (TStopSignals::Requested() || outFailed || (options.durationMs > 0 && now - startMs >= options.durationMs)) {
        stop = true;
        return;
    }
    if (now < waitUntilMs)
        return;
    if (needReconnect) {
        inReconnect = true;
        const bool back = reconnect();
        inReconnect = false;
        chainRunning = false;
        if (!back) {
            backOffMs = std::min(backOffMs * 2, kLastBackOffMs);
            waitUntilMs = Now() + backOffMs;
            return;
        }
        needReconnect = false;
        basic = session.IsBasic();
        return;
    }
    TManager& manager = session.Manager();
    if (extraRunning) {
        ExtraReadTick();
        return;
    }
    try {
        manager.Tick();
    } catch (const std::exception& error) {
        chainRunning = false;
        Gap(now, QString::fromUtf8(error.what()));
        needReconnect = true;
        return;
    }
    if (chainRunning && manager.Job() == JobCode::NoJob && manager.PendingJob() == JobCode::NoJob) {
        if (extraDue) {
            extraDue = false;
            extraRunning
                = session.Manager().GetPaket().ReadRange(&session.Registers(), kExtraReadTicks, extraFirst, extraLast);
            if (extraRunning)
                return;
            Finish(pendingCycle);
        }
        chainRunning = false;
        // A chain that ended without an answer, not even a wrong one, never reached the controller.
        if (!cycleSeen) {
            Gap(now, tr("Keine Anfrage gesendet."));
            if (!session.LinkOpen())
                needReconnect = true;
        }
    }
    if (!chainRunning && !needReconnect && (lastStartMs < 0 || now - lastStartMs >= options.intervalMs)) {
        manager.RequestJob(JobCode::ReadStatus);
        chainRunning = true;
        cycleSeen = false;
        lastStartMs = now;
    }
}

void TWatch::Gap(int64_t nowMs, const QString& why)
{
    if (!outage) {
        outage = true;
        outageSinceMs = nowMs;
        Err(tr("%1 Verbindung verloren: %2 Neuer Versuch mit wachsenden Pausen (bis %3 s).")
                .arg(QString::fromStdString(IsoTimeUtc(nowMs)), why)
                .arg(kLastBackOffMs / 1000));
    }
    TrendCycle cycle;
    cycle.timeMs = nowMs;
    cycle.gap = true;
    Emit(cycle);
    if (++failedCycles >= kGapsBeforeReconnect)
        needReconnect = true;
    waitUntilMs = nowMs + backOffMs;
    backOffMs = std::min(backOffMs * 2, kLastBackOffMs);
}

// Only the read chain's cycles make lines; kmm watch writes nothing.
void TWatch::OnTrace(const TraceNote& note)
{
    if (note.cycle != nullptr
        && (note.cycle->kind == TrendCycle::Kind::Read || note.cycle->kind == TrendCycle::Kind::Gap))
        OnCycle(*note.cycle);
}

void TWatch::OnCycle(const TrendCycle& cycle)
{
    cycleSeen = true;
    if (cycle.gap) {
        Gap(cycle.timeMs, tr("Keine oder fehlerhafte Antwort vom Gerät."));
        return;
    }
    if (outage) {
        Err(tr("%1 Verbindung wieder da nach %2 s.")
                .arg(QString::fromStdString(IsoTimeUtc(cycle.timeMs)))
                .arg(static_cast<double>(cycle.timeMs - outageSinceMs) / 1000.0, 0, 'f', 1));
        outage = false;
    }
    failedCycles = 0;
    backOffMs = kFirstBackOffMs;
    if (extraFirst >= 0) {
        pendingCycle = cycle;
        extraDue = true;
        return;
    }
    Finish(cycle);
}

// The extra read ran its course: its rows join the cycle where it was answered.
bool TWatch::ExtraReadTick()
{
    TPaket& paket = session.Manager().GetPaket();
    try {
        paket.Tick();
    } catch (const std::exception&) {
        paket.Reset();
        extraRunning = false;
    }
    if (extraRunning && paket.IsBusy())
        return false;
    if (extraRunning && paket.State() == PaketState::Done) {
        for (int row = extraFirst; row <= extraLast; ++row) {
            const CatalogEntry* entry = CatalogRow(row);
            uint32_t value = 0;
            if (entry != nullptr && session.Registers().IsValid(row) && RawValue(session.Registers(), *entry, value))
                pendingCycle.values[static_cast<size_t>(row)] = value;
        }
    }
    if (extraRunning)
        paket.Acknowledge();
    extraRunning = false;
    Finish(pendingCycle);
    return true;
}

void TWatch::Finish(const TrendCycle& cycle)
{
    for (const CatalogEntry* entry : columns) {
        const int64_t value = cycle.values[static_cast<size_t>(entry->row)];
        if (entry->kind != ValueKind::Code || value < 0)
            continue;
        int64_t& last = lastState[static_cast<size_t>(entry->row)];
        if (last != kTrendUnknown && last != value)
            EmitEvent(*entry, cycle.timeMs, last, value);
        last = value;
    }
    Emit(cycle);
}

void TWatch::Emit(const TrendCycle& cycle)
{
    switch (options.format) {
    case TWatchOptions::Format::Csv:
        Put(TrendCsvLine(columns, cycle, basic));
        return;
    case TWatchOptions::Format::Json: {
        QJsonObject line{{QStringLiteral("time"), QString::fromStdString(IsoTimeUtc(cycle.timeMs))}};
        if (cycle.gap) {
            line.insert(QStringLiteral("gap"), true);
        } else {
            QJsonObject values;
            for (const CatalogEntry* entry : columns) {
                const int64_t value = cycle.values[static_cast<size_t>(entry->row)];
                if (value < 0)
                    continue;
                if (entry->kind == ValueKind::Code)
                    values.insert(QString::fromLatin1(entry->key), CellText(*entry, value, basic));
                else
                    values.insert(QString::fromLatin1(entry->key), static_cast<qint64>(value));
            }
            line.insert(QStringLiteral("values"), values);
        }
        Put(QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + "\n");
        return;
    }
    case TWatchOptions::Format::Text: {
        QString text = QString::fromStdString(IsoTimeUtc(cycle.timeMs));
        if (cycle.gap)
            text += tr("  (Lücke)");
        for (const CatalogEntry* entry : columns) {
            const int64_t value = cycle.gap ? -1 : cycle.values[static_cast<size_t>(entry->row)];
            if (value >= 0)
                text += QStringLiteral("  %1=%2").arg(
                    QString::fromLatin1(entry->key), CellText(*entry, value, basic, true));
        }
        Put((text + QLatin1Char('\n')).toStdString());
        return;
    }
    }
}

void TWatch::EmitEvent(const CatalogEntry& entry, int64_t timeMs, int64_t from, int64_t to)
{
    const QString fromText = CellText(entry, from, basic);
    const QString toText = CellText(entry, to, basic);
    if (options.format == TWatchOptions::Format::Json) {
        const QJsonObject event{{QStringLiteral("time"), QString::fromStdString(IsoTimeUtc(timeMs))},
            {QStringLiteral("event"), QString::fromLatin1(entry.key)},
            {QStringLiteral("label"), QString::fromUtf8(LabelOf(entry, basic))}, {QStringLiteral("from"), fromText},
            {QStringLiteral("to"), toText}};
        Put(QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString() + "\n");
        return;
    }
    Err(QStringLiteral("%1 %2 %3 → %4")
            .arg(QString::fromStdString(IsoTimeUtc(timeMs)), QString::fromStdString(ShownLabel(entry, basic)),
                CellText(entry, from, basic, true), CellText(entry, to, basic, true)));
}
