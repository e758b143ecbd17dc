// The README's pictures of the window, of "Datenverkehr" and of "Verlauf", each taken while the
// window polls the controller simulator; bench_window's *-shot modes.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WindowBenchKit.h"

using namespace windowbench;

int ModeMonitorShot(const QString& path)
{
    TSimulator sim;
    if (!sim.Start(
            {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--exception-every"), QStringLiteral("5")}))
        return 2;
    TBench bench;
    if (!bench.ConnectTcp(sim.Port()) || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    bench.form.findChild<QAction*>(QStringLiteral("ActionTraffic"))->trigger();
    TTrafficWindow* monitor = bench.form.TrafficWindow();
    monitor->resize(1400, 560);
    RunFor(3000);
    monitor->Refresh();
    QCoreApplication::processEvents();
    if (!monitor->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}

int ModeWindowShot(const QString& path)
{
    TSimulator sim;
    if (!sim.Start({QStringLiteral("--tcp"), QStringLiteral("0")}))
        return 2;
    TBench bench;
    if (!bench.ConnectTcp(sim.Port()) || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    RunFor(2000);
    if (!bench.form.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}

// "Verlauf" over a fault that comes and goes: the simulator starts with a fault, the window resets
// it; the simulator is then started anew on the same port (with its fault), the window connects
// again and resets it once more.
int ModeTrendShot(const QString& path)
{
    auto sim = std::make_unique<TSimulator>();
    if (!sim->Start({QStringLiteral("--tcp"), QStringLiteral("0")}))
        return 2;
    const uint16_t port = sim->Port();
    TBench bench;
    if (!bench.ConnectTcp(port) || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    bench.form.findChild<QAction*>(QStringLiteral("ActionTrend"))->trigger();
    TTrendWindow* window = bench.form.TrendWindow();
    window->resize(1300, 640);
    window->SetChosenKeys(
        {QStringLiteral("charge_current"), QStringLiteral("temperature"), QStringLiteral("temperature_current_limit"),
            QStringLiteral("fault_state"), QStringLiteral("charge_state"), QStringLiteral("plug_state")});
    auto resetFault = [&bench] {
        RunFor(4000);
        bench.Click("SpeedButton3");
        RunFor(500);
        bench.W<QCheckBox>("CheckBox1")->setChecked(true);
        RunFor(4000);
    };
    resetFault();
    sim.reset();
    RunFor(2000);
    TSimulator again;
    if (!again.Start({QStringLiteral("--tcp"), QString::number(port)}) || !bench.ConnectTcp(port)
        || !bench.ConnectDevice(2)) {
        std::fprintf(stderr, "no second connection to the simulator\n");
        return 2;
    }
    bench.W<QCheckBox>("CheckBox1")->setChecked(true);
    resetFault();
    window->TrendChanged();
    window->Refresh();
    window->ShowAll();
    window->CursorAt(bench.form.Trend().FirstMs() + 2000);
    QCoreApplication::processEvents();
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}
