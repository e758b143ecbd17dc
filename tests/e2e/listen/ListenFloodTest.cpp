// Listening through a serial device server that floods its client with junk at loopback speed:
// the window's ticks go on, memory stays bounded and "Mithören beenden" ends it at once; kmm
// listen stays bounded too and ends promptly on SIGTERM. KMM_FLOOD_SECONDS sets how long the
// flood runs (bench/listen-flood-bench.sh runs it for 10 s).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "FormDriver.h"
#include "JunkPeer.h"
#include "KmmProcess.h"
#include "ListenBar.h"
#include "QtApplication.h"
#include "RunTicks.h"
#include "TrafficWindow.h"
#include "Unit1.h"

namespace {

constexpr int kDefaultFloodMs = 2000;
constexpr int64_t kMaxGrowthKiB = 20 * 1024;
constexpr int64_t kMaxTickP99Ms = 50;
constexpr int kStopWithinMs = 1000;
constexpr int64_t kClickWithinMs = 200;
constexpr int kEventMs = 10000;

int FloodMs()
{
    const int seconds = qEnvironmentVariableIntValue("KMM_FLOOD_SECONDS");
    return seconds > 0 ? seconds * 1000 : kDefaultFloodMs;
}

// Resident memory of a process (its /proc/PID/status line VmRSS), in KiB; -1 when unknown.
int64_t ResidentKiB(const QString& pid = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

int64_t Percentile99(std::vector<int64_t> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

class ListenFloodTest : public testing::Test, protected FormDriver {
protected:
    QObject* Root() const override { return form.get(); }
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(ListenFloodTest, WindowListeningToAFloodingDeviceServerKeepsTickingAndStopsAtOnce)
{
    TJunkPeer peer;
    ASSERT_NE(peer.Port(), 0);
    form = std::make_unique<TForm1>();
    form->showError = [this](const QString& message) { errors.push_back(message); };
    form->show();
    form->MenuTrafficClick();
    TTrafficWindow* monitor = form->TrafficWindow();
    monitor->showError = form->showError;
    monitor->showInformation = form->showError;
    TListenBar& bar = monitor->Listen();
    bar.showError = form->showError;
    bar.findChild<QComboBox*>("ListenPortBox")->setEditText(peer.Endpoint());

    auto* timer = W<QTimer>("Timer1");
    ASSERT_NE(timer, nullptr);
    QElapsedTimer clock;
    clock.start();
    std::vector<int64_t> gapsMs;
    int64_t lastTickMs = -1;
    const QMetaObject::Connection ticking = QObject::connect(timer, &QTimer::timeout, [&] {
        const int64_t now = clock.elapsed();
        if (lastTickMs >= 0)
            gapsMs.push_back(now - lastTickMs);
        lastTickMs = now;
    });
    ASSERT_TRUE(RunTicks([] {}, [&] { return gapsMs.size() >= 20; }, kEventMs)) << "the window does not tick";
    gapsMs.clear();
    bar.findChild<QPushButton*>("ListenButton")->click();
    ASSERT_TRUE(bar.IsListening()) << (errors.empty() ? "" : errors.back().toStdString());
    ASSERT_TRUE(RunTicks([] {}, [&] { return peer.Connected(); }, kEventMs));
    const int64_t before = ResidentKiB();
    ASSERT_GT(before, 0);
    peer.Begin();
    int64_t peak = before;
    // "Mithören beenden" is clicked from a timer due at the end of the flood, as a user's click
    // waits for the event loop: how late it runs is how long the user waits.
    int64_t clickedAt = -1;
    int64_t stoppedAt = -1;
    const int64_t dueAt = clock.elapsed() + FloodMs();
    QTimer::singleShot(FloodMs(), Qt::PreciseTimer, [&] {
        clickedAt = clock.elapsed();
        bar.findChild<QPushButton*>("ListenButton")->click();
        stoppedAt = clock.elapsed();
    });
    ASSERT_TRUE(RunTicks(
        [&] { peak = std::max(peak, ResidentKiB()); }, [&] { return stoppedAt >= 0; }, FloodMs() + 6 * kEventMs));
    const int64_t p99 = Percentile99(gapsMs);
    const size_t ticks = gapsMs.size();
    QObject::disconnect(ticking);
    peer.Stop();

    std::printf("flood %d ms: %llu bytes sent, %zu ticks, tick p99 %lld ms, memory %lld -> peak %lld KiB, "
                "stop taken after %lld ms, took %lld ms\n",
        FloodMs(), static_cast<unsigned long long>(peer.BytesSent()), ticks, static_cast<long long>(p99),
        static_cast<long long>(before), static_cast<long long>(peak), static_cast<long long>(clickedAt - dueAt),
        static_cast<long long>(stoppedAt - clickedAt));
    EXPECT_FALSE(bar.IsListening());
    EXPECT_GT(peer.BytesSent(), 0u);
    EXPECT_GE(ticks, static_cast<size_t>(FloodMs() / 60)) << "the window's ticks stopped";
    EXPECT_LE(p99, kMaxTickP99Ms);
    EXPECT_LE(peak - before, kMaxGrowthKiB);
    EXPECT_LE(stoppedAt - dueAt, kClickWithinMs) << "\"Mithören beenden\" waited";
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST(ListenFloodKmm, KmmListeningToAFloodingDeviceServerStaysBoundedAndEndsOnSigterm)
{
    TJunkPeer peer;
    ASSERT_NE(peer.Port(), 0);
    QProcess kmm;
    kmm.setStandardOutputFile(QProcess::nullDevice());
    StartKmm(kmm, {"--rtu-tcp", peer.Endpoint(), "listen"});
    ASSERT_TRUE(kmm.waitForStarted(kEventMs));
    const QString pid = QString::number(kmm.processId());
    QElapsedTimer clock;
    clock.start();
    while (!peer.Connected() && clock.elapsed() < kEventMs && kmm.state() == QProcess::Running)
        kmm.waitForFinished(20);
    ASSERT_TRUE(peer.Connected()) << kmm.readAllStandardError().toStdString();
    const int64_t before = ResidentKiB(pid);
    ASSERT_GT(before, 0);
    peer.Begin();
    int64_t peak = before;
    clock.restart();
    while (clock.elapsed() < FloodMs() && kmm.state() == QProcess::Running) {
        kmm.waitForFinished(50);
        peak = std::max(peak, ResidentKiB(pid));
    }
    ASSERT_EQ(kmm.state(), QProcess::Running) << kmm.readAllStandardError().toStdString();

    clock.restart();
    ::kill(static_cast<pid_t>(kmm.processId()), SIGTERM);
    const bool ended = kmm.waitForFinished(kEventMs);
    const int64_t tookMs = clock.elapsed();
    if (!ended) {
        kmm.kill();
        kmm.waitForFinished();
    }
    peer.Stop();
    std::printf("kmm flood %d ms: %llu bytes sent, memory %lld -> peak %lld KiB, ended %lld ms after SIGTERM\n",
        FloodMs(), static_cast<unsigned long long>(peer.BytesSent()), static_cast<long long>(before),
        static_cast<long long>(peak), static_cast<long long>(tookMs));
    ASSERT_TRUE(ended);
    EXPECT_EQ(kmm.exitStatus(), QProcess::NormalExit);
    EXPECT_LE(tookMs, kStopWithinMs);
    EXPECT_LE(peak - before, kMaxGrowthKiB);
}

} // namespace
