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
#include "Register.h"
#include "Rgbw.h"
#include "Unit1.h"

namespace {

struct BoundControl {
    int registerIndex;
    const char* name;
};

// The window's binding: register index -> control name.
constexpr BoundControl kControls[] = {
    {0, "Label52"},     {1, "Label54"},     {2, "Label56"},     {3, "Label58"},     {4, "Label59"},
    {5, "Label19"},     {6, "Label21"},     {7, "Label23"},     {8, "Label25"},     {9, "Label27"},
    {10, "Label29"},    {11, "Label31"},    {12, "Label46"},    {13, "Label48"},    {14, "Label50"},
    {15, "Label33"},    {16, "Label77"},    {17, "Label79"},    {18, "Edit10"},     {19, "Edit11"},
    {20, "Edit12"},     {21, "Edit13"},     {22, "Edit14"},     {23, "ComboBox15"}, {24, "ComboBox3"},
    {25, "ComboBox9"},  {26, "ComboBox10"}, {31, "ComboBox7"},  {32, "ComboBox4"},  {33, "ComboBox5"},
    {34, "ComboBox8"},  {35, "Edit8"},      {36, "Edit9"},      {37, "ComboBox13"}, {38, "ComboBox6"},
    {39, "ComboBox14"}, {40, "ComboBox16"}, {41, "ComboBox11"}, {42, "ComboBox12"}, {43, "Edit6"},
    {47, "Label87"},    {48, "Label91"},    {49, "Label89"},    {50, "Label93"},    {51, "ComboBox25"},
    {52, "ComboBox24"}, {53, "ComboBox19"}, {54, "ComboBox20"}, {55, "ComboBox21"}, {56, "ComboBox22"},
    {57, "ComboBox23"}, {58, "ComboBox17"}, {59, "ComboBox18"}, {60, "Label95"},    {61, "Label97"},
    {62, "Label46"},    {63, "Label87"},    {64, "Label89"},    {65, "Label91"},    {66, "Label108"},
    {67, "Label106"},   {68, "Label104"},   {69, "Label31"},    {72, "Label62"},    {73, "Label75"},
    {74, "Label73"},
};

struct CellControls {
    int registerIndex;
    const char* swatch;
    const char* whiteEdit;
};
constexpr CellControls kCells[] = {
    {27, "Label34", "Edit2"}, {28, "Label36", "Edit3"}, {29, "Label37", "Edit4"}, {30, "Label38", "Edit5"}};

// The window with a second binder on its controls, and the register table as a polled
// standard controller (firmware 4) leaves it: rows 0..69 valid.
class TBoundWindow {
public:
    TBoundWindow()
        : binder(registers, [this] { form.RelabelStandard(); }, [this] { form.RelabelBasic(); })
    {
        form.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        form.findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
        form.show();
        for (const BoundControl& c : kControls)
            binder.Bind(c.registerIndex, form.findChild<QWidget*>(QString::fromLatin1(c.name)));
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = std::make_unique<TRGBW>(form.findChild<QLabel*>(QString::fromLatin1(kCells[i].swatch)),
                                               form.findChild<QLineEdit*>(QString::fromLatin1(kCells[i].whiteEdit)));
            binder.Bind(kCells[i].registerIndex, cells[i].get());
        }
        registers.SetSlaveAddress(2);
        Store(0);
        binder.Refresh();
        QCoreApplication::processEvents();
    }

    // Stores one read of rows 0..69; `variation` changes the measured values (rows 6..17).
    void Store(uint16_t variation)
    {
        const uint16_t start = registers.AddressOf(0);
        ByteArray data(registers.EndAddressOf(69) - start, 0);
        const auto put = [&](int row, uint16_t value) {
            const size_t at = registers.AddressOf(row) - start;
            data[at] = static_cast<uint8_t>(value >> 8);
            data[at + 1] = static_cast<uint8_t>(value);
        };
        put(0, 1);      // firmware
        put(1, 0xA7C9); // identification value
        put(2, 1);      // standard controller
        put(3, 4);      // version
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
