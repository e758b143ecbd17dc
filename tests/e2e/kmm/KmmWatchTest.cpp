// kmm watch as a process against the controller simulator: rows per cycle, a link lost and found
// again, and a clean end on a signal.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "TrendCsv.h"
#include "WriteRequests.h"

namespace {

constexpr int kWaitMs = 20000;

QString FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits until `condition` holds, letting the process's output in meanwhile.
bool WaitFor(QProcess& process, const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
            return condition();
        process.waitForReadyRead(50);
    }
    return true;
}

// A port on 127.0.0.1 kept for the whole test, bound but never listened on: while the simulator
// is down no other test's free-port search can take it and connections to it are refused, and
// the simulator binds it beside this socket (both with SO_REUSEADDR, only one listening).
class KeptPort {
public:
    KeptPort()
        : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
            && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~KeptPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    KeptPort(const KeptPort&) = delete;
    KeptPort& operator=(const KeptPort&) = delete;

    uint16_t port = 0; // 0: no port could be had

private:
    int fd;
};

void StartWatch(QProcess& process, uint16_t port, const QStringList& arguments)
{
    StartKmm(process,
        QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("watch")}
            + arguments);
    ASSERT_TRUE(process.waitForStarted());
}

void Signal(QProcess& process, int number)
{
    ::kill(static_cast<pid_t>(process.processId()), number);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
}

// The simulator on a port of the test's choosing, so that it can come back where it was.
bool StartSimOn(QProcess& sim, uint16_t port)
{
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QString::fromLatin1(TSimHarness::kSimulatorPath), {QStringLiteral("--tcp"), QString::number(port)});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("listening on") && clock.elapsed() < kWaitMs && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(50);
        output += sim.readAll();
    }
    return output.contains("listening on");
}

void StopSim(QProcess& sim)
{
    sim.terminate();
    if (!sim.waitForFinished(kWaitMs))
        sim.kill();
    sim.waitForFinished();
}

class KmmWatchTest : public testing::TestWithParam<int> { };

// Each signal ends the watch with exit 0 and a recording that reads back whole.
TEST_P(KmmWatchTest, SignalEndsTheWatchCleanlyWithTheFileComplete)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {}, error)) << error.toStdString();
    const QString path = sim.FilePath(QStringLiteral("watch.csv"));
    QProcess watch;
    ASSERT_NO_FATAL_FAILURE(StartWatch(watch, sim.Port(), {"charge_current", "fault_state", "--csv", "--out", path}));
    ASSERT_TRUE(WaitFor(watch, [&] { return FileText(path).count(QLatin1Char('\n')) >= 8; }))
        << watch.readAllStandardError().toStdString();
    ASSERT_NO_FATAL_FAILURE(Signal(watch, GetParam()));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0) << watch.readAllStandardError().toStdString();

    const QString text = FileText(path);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines[0], QStringLiteral("kmm-verlauf-2,status,slave,charge_current,fault_state"));
    EXPECT_EQ(lines[2], QStringLiteral("UTC,,,mA,"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(",ok,2,16000,\"Fehler CP-Control\"")))
        << lines.last().toStdString();
    std::istringstream in(text.toStdString());
    TTrend trend;
    std::string message;
    EXPECT_TRUE(ReadTrendCsv(in, trend, message));
    EXPECT_TRUE(message.empty()) << message;
    // Nothing but reads went to the controller.
    EXPECT_TRUE(WritesAmong(sim.Requests()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, KmmWatchTest, testing::Values(SIGTERM, SIGINT),
    [](const testing::TestParamInfo<int>& info) { return info.param == SIGTERM ? "Sigterm" : "Sigint"; });

// The changes of the fault state a watch reported, as "from → to": stderr lines (shown with
// `label`) beside CSV rows, objects of their own among the JSON rows (always German, for scripts).
QStringList FaultChanges(const QString& output, bool json, const QString& label)
{
    QStringList changes;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!json) {
            if (line.contains(label))
                changes << line.section(label, 1);
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(QStringLiteral("event")) == QStringLiteral("fault_state")
            && object.value(QStringLiteral("label")) == QStringLiteral("Fehlerzustand:"))
            changes << object.value(QStringLiteral("from")).toString() + QStringLiteral(" → ")
                    + object.value(QStringLiteral("to")).toString();
    }
    return changes;
}

// A fault that comes and goes in the controller is an event at each change, in both formats and
// both languages: English reaches the lines people read, never the JSON that scripts read.
TEST(KmmWatchEventTest, StateChangesAreEventsOnStderrOrAsJsonObjects)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {"--fault-cycle-ms", "700"}, error)) << error.toStdString();
    const QStringList german{
        QStringLiteral("Fehler CP-Control → Kein Fehler"), QStringLiteral("Kein Fehler → Fehler CP-Control")};
    const QStringList english{
        QStringLiteral("CP-Control fault → No fault"), QStringLiteral("No fault → CP-Control fault")};
    const struct {
        bool json;
        const char* language;
        const char* label;
        const QStringList& expected;
    } cases[] = {
        {false, "de", " Fehlerzustand: ", german},
        {true, "de", nullptr, german},
        {false, "en", " Fault state: ", english},
        {true, "en", nullptr, german},
    };
    for (const auto& c : cases) {
        const QString label = QString::fromUtf8(c.label != nullptr ? c.label : "");
        const std::string name = std::string(c.json ? "json " : "csv ") + c.language;
        QProcess watch;
        ASSERT_NO_FATAL_FAILURE(
            StartWatch(watch, sim.Port(), {"fault_state", c.json ? "--json" : "--csv", "--lang", c.language}));
        QString seen;
        const bool both = WaitFor(watch, [&] {
            seen += QString::fromUtf8(c.json ? watch.readAllStandardOutput() : watch.readAllStandardError());
            const QStringList changes = FaultChanges(seen, c.json, label);
            return changes.contains(c.expected[0]) && changes.contains(c.expected[1]);
        });
        for (const QString& change : FaultChanges(seen, c.json, label))
            EXPECT_TRUE(c.expected.contains(change)) << name << ": " << change.toStdString();
        ASSERT_NO_FATAL_FAILURE(Signal(watch, SIGTERM));
        EXPECT_TRUE(both) << name << ": " << FaultChanges(seen, c.json, label).join('|').toStdString();
        EXPECT_EQ(watch.exitCode(), 0) << name;
    }
    EXPECT_TRUE(WritesAmong(sim.Requests()).empty());
}

TEST(KmmWatchLinkTest, LostLinkIsAGapAndWatchGoesOnWhenTheControllerIsBack)
{
    const KeptPort kept;
    ASSERT_NE(kept.port, 0) << std::strerror(errno);
    const uint16_t port = kept.port;
    QProcess sim;
    ASSERT_TRUE(StartSimOn(sim, port));
    QProcess watch;
    ASSERT_NO_FATAL_FAILURE(StartWatch(watch, port, {"temperature", "--json"}));
    QString out;
    auto lines = [&] {
        out += QString::fromUtf8(watch.readAllStandardOutput());
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(WaitFor(watch, [&] { return lines().size() >= 3; }));

    StopSim(sim);
    auto gapSeen = [&] { return !lines().filter(QStringLiteral("\"gap\":true")).isEmpty(); };
    ASSERT_TRUE(WaitFor(watch, gapSeen)) << out.toStdString();
    // Back only after a reconnect failed, so that the retry goes on after a failure.
    QString messages;
    ASSERT_TRUE(WaitFor(watch, [&] {
        messages += QString::fromUtf8(watch.readAllStandardError());
        return messages.contains(QStringLiteral("Keine Verbindung zu"));
    })) << messages.toStdString();
    ASSERT_TRUE(StartSimOn(sim, port));
    const qsizetype before = lines().size();
    ASSERT_TRUE(WaitFor(watch, [&] {
        const QStringList all = lines();
        return all.size() > before && all.last().contains(QStringLiteral("\"temperature\":31"));
    })) << out.toStdString();
    ASSERT_NO_FATAL_FAILURE(Signal(watch, SIGTERM));
    EXPECT_EQ(watch.exitCode(), 0);
    StopSim(sim);

    // Values, then only gaps, then values again; every line a JSON object.
    int phase = 0;
    for (const QString& line : lines()) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        ASSERT_FALSE(object.isEmpty()) << line.toStdString();
        const bool gap = object.value(QStringLiteral("gap")).toBool();
        if ((phase == 0 && gap) || (phase == 1 && !gap))
            ++phase;
        EXPECT_EQ(gap, phase == 1) << line.toStdString();
        if (!gap) {
            EXPECT_EQ(
                object.value(QStringLiteral("values")).toObject().value(QStringLiteral("temperature")).toInt(), 31);
        }
    }
    EXPECT_EQ(phase, 2);
    messages += QString::fromUtf8(watch.readAllStandardError());
    EXPECT_TRUE(messages.contains(QStringLiteral("Verbindung verloren"))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Verbindung wieder da"))) << messages.toStdString();
}

TEST(KmmWatchUsageTest, BadArgumentsEndWithUsageErrorBeforeAnythingIsSent)
{
    TSimHarness sim;
    QString error;
    ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {}, error)) << error.toStdString();
    const QStringList link = {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(sim.Port()), "watch"};
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"grid_frequency"}, "Unbekannter Schlüssel"},
        {{"serial_number"}, "Unbekannter Schlüssel"}, // the identity, read once
        {{"--interval", "0"}, "--interval"},
        {{"--seconds", "kurz"}, "--seconds"},
        {{"--csv", "--json"}, "nur eines"},
    };
    for (const auto& c : cases) {
        QProcess kmm;
        StartKmm(kmm, link + c.arguments);
        ASSERT_TRUE(kmm.waitForFinished(kWaitMs));
        EXPECT_EQ(kmm.exitCode(), 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(kmm.readAllStandardError()).contains(QString::fromUtf8(c.says)))
            << c.arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(sim.Requests().empty());
    // A file that cannot be written: no rows anywhere, exit 2.
    QProcess kmm;
    StartKmm(kmm, link + QStringList{"--out", "/nonexistent/watch.csv"});
    ASSERT_TRUE(kmm.waitForFinished(kWaitMs));
    EXPECT_EQ(kmm.exitCode(), 2);
}

} // namespace
