// The README's pictures of the window (German and English), of "Datenverkehr" and of "Verlauf",
// each taken while the window polls the controller simulator; bench_window's *-shot modes.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <memory>

#include "Language.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WindowBenchKit.h"

using namespace windowbench;

namespace {
// Saves what the widget shows; 2 when the file cannot be written.
int SaveShot(QWidget& widget, const QString& path)
{
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    std::printf("saved %s\n", qPrintable(path));
    return 0;
}
} // namespace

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
    return SaveShot(*monitor, path);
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
    return SaveShot(bench.form, path);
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
    return SaveShot(*window, path);
}

// The window in English on the "Status" tab after a refresh of a plain simulator over TCP; built in
// English from the start, so that every text the window composes is English too.
int ModeEnglishShot(const QString& path)
{
    TSimulator sim;
    if (!sim.Start({QStringLiteral("--tcp"), QStringLiteral("0")}))
        return 2;
    if (!InstallLanguage(TLanguage::English)) {
        std::fprintf(stderr, "no English texts\n");
        return 2;
    }
    TBench bench;
    bench.W<QTabWidget>("PageControl2")->setCurrentWidget(bench.W<QWidget>("TabSheet4"));
    bench.W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
    bench.W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
    bench.Click("SpeedButton12");
    QListWidget* devices = bench.W<QListWidget>("ListBox1");
    devices->addItem(QStringLiteral("2"));
    devices->setCurrentRow(0);
    bench.Click("ButtonUseDevice");
    if (!RunUntil(
            *bench.ticks, [&bench] { return bench.W<QLabel>("Label54")->text() == QStringLiteral("A7C9"); }, 5000)) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    bench.W<QTabWidget>("PageControl1")->setCurrentWidget(bench.W<QWidget>("Status"));
    RunFor(2000);
    return SaveShot(bench.form, path);
}
