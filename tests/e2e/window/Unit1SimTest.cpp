// The real window offscreen, on its real TCP client and timers, against the controller
// simulator on 127.0.0.1: the technician's way from the TCP tab to the controller's values,
// a settings write, a firmware update, and a controller that falls silent during one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "MainWindowDriver.h"
#include "Manager.h"
#include "Paket.h"
#include "QtApplication.h"
#include "Register.h"
#include "SimHarness.h"
#include "StartOptions.h"
#include "Unit1.h"

using enum JobCode;

namespace {

constexpr int kSlave = 2; // probed first, so the scan finds it at once
// The longest a test waits for something that must happen; a passing test never waits it out,
// and a loaded machine gets all the time it needs.
constexpr int kEventMs = 20000;

class WindowSimTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    // Starts the simulator with `options` and opens the window on the TCP tab.
    void Start(const QStringList& options)
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, QStringList{"--slave", QString::number(kSlave)} + options, error))
            << error.toStdString();
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
    }

    QString Text(const char* label) { return W<QLabel>(label)->text(); }
    void Click(const char* button) { QTest::mouseClick(W(button), Qt::LeftButton); }

    // TCP tab: host, port, "Verbinden"; "Scan starten"; pick the controller; "Gerät verbinden".
    // Without the automatic refresh, the connection reads the controller exactly once.
    void ConnectThroughTheTcpTab(const TSimHarness& to, bool autoRefresh = true)
    {
        W<QCheckBox>("CheckBox1")->setChecked(autoRefresh);
        W<QLineEdit>("Edit7")->setText("127.0.0.1");
        W<QLineEdit>("Edit15")->setText(QString::number(to.Port()));
        Click("SpeedButton12");
        ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
        ASSERT_EQ(Text("Label83"), "Vebunden!");

        Click("SpeedButton14");
        auto* devices = W<QListWidget>("ListBox1");
        ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }, kEventMs)) << Status().toStdString();
        ASSERT_EQ(devices->item(0)->text(), QString::number(kSlave));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
        ASSERT_TRUE(
            WaitFor([&] { return Text("Label54") == "A7C9" && Status() == "Verbunden mit Firmware."; }, kEventMs))
            << Status().toStdString();
        if (!autoRefresh) {
            ASSERT_TRUE(WaitFor([&] { return Idle(); }, kEventMs));
        }
    }

    TSimHarness sim;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(WindowSimTest, ConnectingThroughTheTcpTabShowsTheControllersValues)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim));
    // The status block arrives with the read after the identity.
    ASSERT_TRUE(
        WaitFor([&] { return !Text("Label19").isEmpty() && !W<QLineEdit>("Edit10")->text().isEmpty(); }, kEventMs));

    EXPECT_EQ(Text("Label52"), "Firmware");
    EXPECT_EQ(Text("Label54"), "A7C9");
    EXPECT_EQ(Text("Label56"), "EV Ampliva Ladesteuerung");
    EXPECT_EQ(Text("Label58"), "4");
    EXPECT_EQ(Text("Label59"), QByteArray("EVA-SIM-00000002").toHex().toUpper()); // serial bytes in hex
    EXPECT_EQ(Text("Label19"), "Fehler CP-Control");
    EXPECT_EQ(Text("Label21"), "Stecker steckt am Fahrzeug");
    EXPECT_EQ(Text("Label25"), "Fehler in CP-Control");
    EXPECT_EQ(Text("Label29"), "31");
    EXPECT_EQ(W<QLineEdit>("Edit10")->text(), "16");
    // Only the controller of the scan is listed, and the automatic refresh keeps reading it.
    EXPECT_EQ(W<QListWidget>("ListBox1")->count(), 1);
    EXPECT_TRUE(W<QCheckBox>("CheckBox1")->isChecked());
    const size_t reads = sim.Requests().size();
    EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() >= reads + 6; }, kEventMs));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LogLines(), QStringList());
}

TEST_F(WindowSimTest, TypedSettingIsWrittenByAenderungenUebernehmenAndTheControllerKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim));

    // Clicking into the edit stops the automatic refresh; the reads already under way end
    // (and show their values) before the technician has typed.
    auto* edit = W<QLineEdit>("Edit10");
    W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    Click("Edit10");
    ASSERT_FALSE(W<QCheckBox>("CheckBox1")->isChecked());
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kEventMs));
    ASSERT_EQ(edit->text(), "16");
    edit->selectAll();
    QTest::keyClicks(edit, "23");
    ASSERT_EQ(edit->text(), "23");
    const size_t mark = sim.Requests().size();
    Click("SpeedButton6");
    ASSERT_TRUE(WaitFor([&] { return Idle() && sim.Requests().size() >= mark + 2; }, kEventMs));

    // Rows 18 to 40 from address 51, with row 18 leading; then the extended settings.
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), mark + 2);
    EXPECT_EQ(requests[mark].function, 16);
    EXPECT_EQ(requests[mark].start, 51);
    EXPECT_EQ(requests[mark].quantity, 27);
    ASSERT_GE(requests[mark].data.size(), 2u);
    EXPECT_EQ(requests[mark].data[0], 0);
    EXPECT_EQ(requests[mark].data[1], 23);
    EXPECT_EQ(requests[mark + 1].function, 16);
    EXPECT_EQ(requests[mark + 1].start, 125);

    // Read back: "Auslesen" fills the edit from the controller again.
    edit->setText("7");
    Click("SpeedButton5");
    ASSERT_TRUE(WaitFor([&] { return edit->text() == "23" && Idle(); }, kEventMs)) << edit->text().toStdString();
    EXPECT_GT(sim.Requests().size(), mark + 2);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LogLines(), QStringList());
}

// A settings file loaded while the automatic refresh reads keeps its values in the inputs: the
// reads under way (the status block carries the settings) do not overwrite them, and
// "Änderungen übernehmen" writes the file's values, not the controller's old ones.
TEST_F(WindowSimTest, SettingsLoadedWhilePollingAreWrittenAsLoaded)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim));
    auto* edit = W<QLineEdit>("Edit10");
    ASSERT_TRUE(WaitFor([&] { return edit->text() == "16"; }, kEventMs));

    const QString saved = sim.FilePath("saved.json");
    form->chooseSaveFile = [&](QString& path, const QString&) {
        path = saved;
        return true;
    };
    form->findChild<QAction*>("ActionSaveSettings")->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject settings = root.value("settings").toObject();
    ASSERT_TRUE(settings.contains("profile1_current"));
    settings.insert("profile1_current", QJsonObject{{"value", 23}});
    root.insert("settings", settings);
    const QString loaded = sim.FilePath("loaded.json");
    QFile out(loaded);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(root).toJson());
    out.close();
    form->chooseFile = [&](QString& path) {
        path = loaded;
        return true;
    };

    // Load while the identity read runs, so that the status block is still to come.
    ASSERT_TRUE(WaitFor([&] { return form->Manager().Job() == ReadIdentity; }, kEventMs));
    form->findChild<QAction*>("ActionLoadSettings")->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(edit->text(), "23");
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kEventMs));
    EXPECT_EQ(edit->text(), "23");

    const size_t mark = sim.Requests().size();
    Click("SpeedButton6");
    ASSERT_TRUE(WaitFor([&] { return Idle() && sim.Requests().size() >= mark + 2; }, kEventMs));
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), mark + 2);
    EXPECT_EQ(requests[mark].function, 16);
    EXPECT_EQ(requests[mark].start, 51);
    ASSERT_GE(requests[mark].data.size(), 2u);
    EXPECT_EQ(requests[mark].data[0], 0);
    EXPECT_EQ(requests[mark].data[1], 23);
    EXPECT_TRUE(errors.empty());
}

// Each input of the settings tabs, by the name the window's design gives it, and the register
// its value is written to; written out here rather than taken from the binding table, so that
// a wrong binding shows as a value arriving in another register.
struct InputCase {
    const char* control;
    int row;
};

constexpr InputCase kSettingInputs[] = {
    {"Edit10", 18},
    {"Edit11", 19},
    {"Edit12", 20},
    {"Edit13", 21},
    {"Edit14", 22},
    {"ComboBox15", 23},
    {"ComboBox3", 24},
    {"ComboBox9", 25},
    {"ComboBox10", 26},
    {"Edit2", 27},
    {"Edit3", 28},
    {"Edit4", 29},
    {"Edit5", 30},
    {"ComboBox7", 31},
    {"ComboBox4", 32},
    {"ComboBox5", 33},
    {"ComboBox8", 34},
    {"Edit8", 35},
    {"Edit9", 36},
    {"ComboBox13", 37},
    {"ComboBox6", 38},
    {"ComboBox14", 39},
    {"ComboBox16", 40},
    {"ComboBox25", 51},
    {"ComboBox24", 52},
    {"ComboBox19", 53},
    {"ComboBox20", 54},
    {"ComboBox21", 55},
    {"ComboBox22", 56},
    {"ComboBox23", 57},
    {"ComboBox17", 58},
    {"ComboBox18", 59},
};

// Every settings input set to a value of its own, one "Änderungen übernehmen": each value stands
// in the write frame the simulator received at the address of the input's register. Edits get
// distinct numbers (the colour cells' white level the top byte of their 32 bits), choice boxes
// the entry after the one the controller holds.
TEST_F(WindowSimTest, EachInputIsWrittenToItsRegister)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim, false));
    struct Expected {
        const char* control;
        int row;
        uint8_t high;
        uint8_t low; // unused for a colour row, whose frame leads with the white level
    };
    std::vector<Expected> expected;
    uint8_t number = 40;
    for (const InputCase& input : kSettingInputs) {
        if (auto* box = form->findChild<QComboBox*>(input.control)) {
            ASSERT_GT(box->count(), 1) << input.control;
            const int chosen = (box->currentIndex() + 1) % box->count();
            box->setCurrentIndex(chosen);
            expected.push_back({input.control, input.row, 0, static_cast<uint8_t>(chosen)});
        } else {
            ++number;
            W<QLineEdit>(input.control)->setText(QString::number(number));
            expected.push_back({input.control, input.row, 0, number});
        }
    }
    const size_t mark = sim.Requests().size();
    Click("SpeedButton6");
    ASSERT_TRUE(WaitFor([&] { return Idle() && sim.Requests().size() >= mark + 2; }, kEventMs));
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), mark + 2);

    const TRegister map;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.control);
        const uint16_t address = map.AddressOf(e.row);
        const SimRequest* frame = nullptr;
        for (size_t k = mark; k < requests.size(); ++k) {
            // Addresses count bytes, the quantity two-byte registers.
            if (requests[k].function == 16 && address >= requests[k].start
                && address < requests[k].start + 2 * requests[k].quantity)
                frame = &requests[k];
        }
        ASSERT_NE(frame, nullptr) << "no write carried register " << e.row;
        const size_t at = static_cast<size_t>(address - frame->start);
        ASSERT_LT(at + 1, frame->data.size());
        const bool colour = e.row >= 27 && e.row <= 30;
        if (colour) {
            EXPECT_EQ(frame->data[at], e.low) << "white level of register " << e.row;
        } else {
            EXPECT_EQ(frame->data[at], e.high) << "register " << e.row;
            EXPECT_EQ(frame->data[at + 1], e.low) << "register " << e.row;
        }
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LogLines(), QStringList());
}

TEST_F(WindowSimTest, FirmwareUpdateThroughThePathEditArrivesByteForByte)
{
    const QString received = sim.FilePath("received.bin");
    ASSERT_NO_FATAL_FAILURE(Start({"--image-out", received}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim));

    QByteArray image(4096, '\0');
    for (int k = 0; k < image.size(); ++k)
        image[k] = static_cast<char>(255 - (k * 13 + k / 256) % 256);
    const QString path = sim.FilePath("firmware.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(image), image.size());
    file.close();

    W<QLineEdit>("Edit1")->setText(path);
    Click("SpeedButton1");
    ASSERT_TRUE(form->Manager().IsUpdating());
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->maximum(), 4096);
    ASSERT_TRUE(WaitFor([&] { return !form->Manager().IsUpdating() && Idle(); }, 30000)) << Status().toStdString();

    EXPECT_TRUE(sim.WaitForOutput("image written to " + received, kEventMs)) << sim.Output().toStdString();
    QFile arrived(received);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arrived.readAll() == image);
    EXPECT_EQ(Status(), "Verbunden mit Firmware.");
    EXPECT_EQ(Text("Label52"), "Firmware");
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LogLines(), QStringList());
}

TEST_F(WindowSimTest, ControllerFallingSilentDuringAnUpdateIsLoggedAndTheWindowStaysUsable)
{
    // Answered: the scan's probe, the three reads of the connection, the bootloader start,
    // one identity read in the bootloader, the update begin, then 20 blocks.
    ASSERT_NO_FATAL_FAILURE(Start({"--silent-after", "27"}));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim, false));
    ASSERT_EQ(sim.Requests().size(), 5u); // probes of 2 and 3, identity, status, extended block

    const QString path = sim.FilePath("firmware.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(4096, '\x3C')), 4096);
    file.close();
    W<QLineEdit>("Edit1")->setText(path);
    Click("SpeedButton1");
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000)) << Status().toStdString();

    EXPECT_EQ(LogLines(),
        (QStringList{QString::fromUtf8(" 2 - Keine oder fehlerhafte Antwort vom Gerät."),
            QString::fromUtf8(" 4 - Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. "
                              "\"Auslesen\" und danach erneut \"Firmware-Update\" beendet das Update.")}));
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->value(), 21 * 64); // the unanswered block was handed over too
    EXPECT_TRUE(form->Manager().IsUpdating());

    // The window goes on: "Trennen", then the technician reaches another controller.
    Click("SpeedButton13");
    ASSERT_TRUE(WaitFor([&] { return Text("Label83") == "Verbindung getrennt."; }, kEventMs));
    EXPECT_FALSE(form->Manager().GetPaket().IsTcpActive());
    TSimHarness other;
    QString error;
    ASSERT_TRUE(other.Start(TSimHarness::Link::Tcp, {"--slave", QString::number(kSlave), "--basic"}, error))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(other, false));
    EXPECT_EQ(Text("Label56"), "EV Ampliva BASIC Ladesteuerung");
    EXPECT_FALSE(form->Manager().IsUpdating());
    EXPECT_EQ(LogLines().size(), 2);
    EXPECT_TRUE(errors.empty());
}

// With "Update-Pakete bei Fehler wiederholen" checked, an update through answers the simulator
// corrupts after taking the block arrives whole; each retry is a log line of its own.
TEST_F(WindowSimTest, UpdateWithTheRetryEntryCheckedSurvivesCorruptedAnswersAndLogsEachRetry)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--bad-crc-every", "11", "--image-out", sim.FilePath("received.bin")}));
    form->findChild<QAction*>(QStringLiteral("ActionUpdateRetries"))->trigger();
    ASSERT_EQ(form->Manager().UpdateRetries(), 5);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughTheTcpTab(sim, false));

    QByteArray image(16 * 64, Qt::Uninitialized);
    for (qsizetype k = 0; k < image.size(); ++k)
        image[k] = static_cast<char>(k * 7 + k / 64);
    const QString path = sim.FilePath("firmware.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    W<QLineEdit>("Edit1")->setText(path);
    Click("SpeedButton1");
    ASSERT_TRUE(WaitFor([&] { return Idle() && !form->Manager().IsUpdating(); }, 30000)) << Status().toStdString();

    QFile received(sim.FilePath("received.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_TRUE(received.readAll() == image);
    const QStringList lines = LogLines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral(" 2 - Wiederholung "))) << line.toStdString();
    EXPECT_EQ(static_cast<int>(lines.size()), form->Manager().RetriesUsed());
    EXPECT_TRUE(errors.empty());
}

// While a scan runs the progress bar counts the addresses probed out of 98, step by step,
// the status line keeps "Scanne..."; when the scan ends the bar is back at 0.
TEST_F(WindowSimTest, ScanProgressCountsTheProbedAddressesAndReturnsToZeroAtTheEnd)
{
    QStringList everyAddress;
    for (int address = kSlave + 1; address <= 99; ++address)
        everyAddress << "--slave" << QString::number(address);
    ASSERT_NO_FATAL_FAILURE(Start(everyAddress)); // every probe answered: the whole scan takes about 4 s
    W<QCheckBox>("CheckBox1")->setChecked(false);
    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
    Click("SpeedButton12");
    ASSERT_EQ(Text("Label83"), "Vebunden!");

    auto* bar = W<QProgressBar>("ProgressBar1");
    std::vector<int> seen;
    Click("SpeedButton14");
    const bool ended = RunTicks(
        [&] {
            if (seen.empty() || seen.back() != bar->value())
                seen.push_back(bar->value());
            if (bar->value() > 0) {
                EXPECT_EQ(bar->maximum(), 98);
                EXPECT_EQ(Status(), "Scanne...");
            }
        },
        [&] { return Status() == "Scan beendet."; }, 20000);
    ASSERT_TRUE(ended) << Status().toStdString();
    EXPECT_EQ(W<QListWidget>("ListBox1")->count(), 98);
    ASSERT_GE(seen.size(), 10u) << "the bar moved in steps";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
    EXPECT_EQ(seen[seen.size() - 2], 98);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(errors.empty());
}

// "6. Gerät verbinden" while the scan still waits on absent addresses (1 s each over TCP):
// the connection takes over at once, the bar returns to 0.
TEST_F(WindowSimTest, ConnectingDuringTheScanReadsTheControllerWithoutWaitingForTheScanToEnd)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
    Click("SpeedButton12");
    Click("SpeedButton14");
    auto* devices = W<QListWidget>("ListBox1");
    auto* bar = W<QProgressBar>("ProgressBar1");
    ASSERT_TRUE(WaitFor([&] { return devices->count() > 0 && bar->value() >= 2; }, kEventMs));
    devices->setCurrentRow(0);
    // Counted in the window's ticks, which a loaded machine fires late but never more often:
    // the probe in progress (at most 100) and the identity read, not the 94 probes left.
    int ticks = 0;
    const QMetaObject::Connection counting
        = QObject::connect(form->findChild<QTimer*>("Timer1"), &QTimer::timeout, [&ticks] { ++ticks; });
    Click("ButtonUseDevice");
    ASSERT_TRUE(WaitFor([&] { return Status() == "Verbunden mit Firmware."; }, kEventMs)) << Status().toStdString();
    QObject::disconnect(counting);
    EXPECT_LT(ticks, 150) << "waited for more than the probe in progress";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(Text("Label54"), "A7C9");
    EXPECT_TRUE(errors.empty());
}

// Over RTU: a pseudo-terminal given on the command line (--port) is listed by
// "1. Aktualisieren" after the system's ports; a scan on it finds the controller and
// "6. Gerät verbinden" fills the "Status" tab.
TEST_F(WindowSimTest, PortFromTheCommandLineIsListedScannedAndConnected)
{
    TSimHarness rtu;
    QString error;
    ASSERT_TRUE(rtu.Start(TSimHarness::Link::Rtu, {"--slave", "3"}, error)) << error.toStdString();
    form = std::make_unique<TForm1>();
    form->showError = [this](const QString& message) { errors.push_back(message); };
    TStartOptions options;
    options.ports = {rtu.MasterDevice()};
    form->ApplyStartOptions(options);
    form->show();
    W<QCheckBox>("CheckBox1")->setChecked(false);

    Click("SpeedButton7");
    auto* adapters = W<QListWidget>("ListBox2");
    const QList<QListWidgetItem*> items = adapters->findItems(rtu.MasterDevice(), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(adapters->row(items[0]), adapters->count() - 1) << "after the system's ports";
    adapters->setCurrentItem(items[0]);
    Click("SpeedButton8");
    EXPECT_EQ(Status(), "Scanne...");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }, kEventMs)) << "slave 3 is the second address probed";
    ASSERT_EQ(devices->item(0)->text(), "3");
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    ASSERT_TRUE(WaitFor([&] { return Status() == "Verbunden mit Firmware." && !Text("Label19").isEmpty(); }, kEventMs))
        << Status().toStdString();
    EXPECT_EQ(Text("Label59"), QByteArray("EVA-SIM-00000003").toHex().toUpper());
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
