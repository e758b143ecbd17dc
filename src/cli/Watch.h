#pragma once
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "Catalog.h"
#include "Trace.h"
#include "Trend.h"

class TSession;

struct TWatchOptions {
    enum class Format { Text, Csv, Json };
    std::vector<const CatalogEntry*> keys; // empty: every number with a unit and every state the controller reports
    int64_t intervalMs = 0; // 0: the next cycle as soon as the chain ended
    int64_t durationMs = 0; // 0: until SIGINT or SIGTERM
    Format format = Format::Text;
    QString outPath; // empty: stdout
};

// "kmm watch": runs the window's read chain again and again and writes one line per cycle. A
// lost link is logged, written as a gap and retried with growing pauses; SIGINT and SIGTERM end
// it with the output complete.
class TWatch : private ITraceListener {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static constexpr int64_t kFirstBackOffMs = 1000;
    static constexpr int64_t kLastBackOffMs = 30000;

    // `reconnect` closes the link, opens it again and connects the controller; false (after
    // its own message) when that did not work.
    TWatch(TSession& session, TWatchOptions options, std::function<bool()> reconnect);
    // The exit code: 0 when ended by time or signal, 2 when the output cannot be written.
    int Run();

private:
    void Tick();
    void OnTrace(const TraceNote& note) override;
    void OnCycle(const TrendCycle& cycle);
    void Gap(int64_t nowMs, const QString& why);
    void Emit(const TrendCycle& cycle);
    void EmitEvent(const CatalogEntry& entry, int64_t timeMs, int64_t from, int64_t to);
    void Finish(const TrendCycle& cycle);
    bool ExtraReadTick();
    bool Put(const std::string& text);
    int64_t Now() const;

    TSession& session;
    TWatchOptions options;
    std::function<bool()> reconnect;
    std::vector<const CatalogEntry*> columns;
    bool basic = false;
    TTrace trace; // keeps no traffic, and a small own trend
    std::FILE* out = stdout;
    bool outFailed = false;
    bool stop = false;
    bool inReconnect = false;
    bool chainRunning = false;
    bool cycleSeen = false;
    bool needReconnect = false;
    bool outage = false;
    int failedCycles = 0;
    int64_t startMs = 0;
    int64_t lastStartMs = -1;
    int64_t waitUntilMs = 0;
    int64_t backOffMs = kFirstBackOffMs;
    int64_t outageSinceMs = 0;
    std::vector<int64_t> lastState; // by row
    // Rows asked for that the read chain does not read on this controller: one more read after it.
    int extraFirst = -1;
    int extraLast = -1;
    bool extraDue = false;
    bool extraRunning = false;
    TrendCycle pendingCycle;
};
