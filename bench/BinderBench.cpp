// The binder's Refresh, the last step of every answered job in a tick, on the real window's
// controls: TForm1 is built and shown offscreen and a TAusgabe is bound to its controls the
// way the window binds its own (the window's binder is private to it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <array>
#include <memory>

#include "Ausgabe.h"
#include "Bindings.h"
#include "Register.h"
#include "Rgbw.h"
#include "Unit1.h"

namespace {

// The window with a second binder on its controls, and the register table as a polled
// standard controller (firmware 4) leaves it: rows 0..69 valid.
class TBoundWindow {
public:
    TBoundWindow()
        : binder(
            registers, [this] { form.RelabelStandard(); }, [this] { form.RelabelBasic(); })
    {
        form.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        form.findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
        form.show();
        for (const ControlBindingName& c : kBindings)
            binder.Bind(c.registerIndex, form.findChild<QWidget*>(QString::fromLatin1(c.control)));
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = std::make_unique<TRGBW>(form.findChild<QLabel*>(QString::fromLatin1(kRgbwCells[i].swatch)),
                form.findChild<QLineEdit*>(QString::fromLatin1(kRgbwCells[i].whiteEdit)));
            binder.Bind(kRgbwCells[i].registerIndex, cells[i].get());
        }
        registers.SetSlaveAddress(2);
        Store(0);
        binder.Refresh();
        QCoreApplication::processEvents();
    }

    // Stores one read of rows 0..69; `variation` changes the measured values (rows 6..17).
    void Store(uint16_t variation)
    {
        const uint16_t start = TRegister::AddressOf(0);
        ByteArray data(TRegister::EndAddressOf(69) - start, 0);
        const auto put = [&](int row, uint16_t value) {
            const size_t at = TRegister::AddressOf(row) - start;
            data[at] = static_cast<uint8_t>(value >> 8);
            data[at + 1] = static_cast<uint8_t>(value);
        };
        put(0, 1); // firmware
        put(1, 0xA7C9); // identification value
        put(2, 1); // standard controller
        put(3, 4); // version
        for (int row = 6; row <= 17; ++row)
            put(row, static_cast<uint16_t>(230 + row + variation));
        registers.StoreReadData(data, start);
    }

    TRegister registers;
    TForm1 form;
    TAusgabe binder;
    std::array<std::unique_ptr<TRGBW>, 4> cells;
};

// Built on first use, destroyed in main before the application object.
std::unique_ptr<TBoundWindow> window;

TBoundWindow& Window()
{
    if (!window)
        window = std::make_unique<TBoundWindow>();
    return *window;
}

// Polling a controller whose values stay the same: what most refreshes see.
void BinderRefreshUnchanged(benchmark::State& state)
{
    TBoundWindow& w = Window();
    w.Store(0);
    for (auto _ : state)
        w.binder.Refresh();
}
BENCHMARK(BinderRefreshUnchanged);

// Twelve measured values change between two refreshes.
void BinderRefreshChanging(benchmark::State& state)
{
    TBoundWindow& w = Window();
    uint16_t variation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Store(++variation % 50);
        state.ResumeTiming();
        w.binder.Refresh();
    }
}
BENCHMARK(BinderRefreshChanging);

// Refresh with changed values followed by the event loop pass that repaints the window.
void BinderRefreshChangingAndPaint(benchmark::State& state)
{
    TBoundWindow& w = Window();
    uint16_t variation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Store(++variation % 50);
        state.ResumeTiming();
        w.binder.Refresh();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BinderRefreshChangingAndPaint);

// The part of every Refresh that sets the ten variant captions, found by objectName.
void BinderRelabelStandard(benchmark::State& state)
{
    TBoundWindow& w = Window();
    for (auto _ : state)
        w.form.RelabelStandard();
}
BENCHMARK(BinderRelabelStandard);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    return 0;
}
