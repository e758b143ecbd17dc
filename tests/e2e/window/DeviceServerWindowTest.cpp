// The real window offscreen with "Optionen > Verbindung über TCP > Modbus RTU über TCP
// (Geräteserver)": the specified TCP tab reaches an RTU line through a serial device server,
// here the simulator serving RTU frames over TCP itself and socat passing a TCP connection to
// the simulator's pseudo-terminal. Scan, read, a settings write and a firmware update.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "FirmwareImage.h"
#include "LinkName.h"
#include "MainWindowDriver.h"
#include "Manager.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Unit1.h"

namespace {

using Link = TSimHarness::Link;

// The simulator is started with this address, and the first request it parsed is later compared
// with it.
constexpr int kSlave = 2;
constexpr int kEventMs = 20000;
constexpr uint8_t kWriteMultiple = 16;

// One test body runs once per link parameter. The temporary directory, the simulator and the
// collected errors outlive a single window, because the test closes the form and opens a second
// one on the same settings file.
class DeviceServerWindowTest : public testing::TestWithParam<Link>, protected MainWindowDriver {
protected:
    // Null until OpenWindow has run. It reads the member on each call, so lookups after the second
    // OpenWindow go to the new form.
    QObject* Root() const override { return form.get(); }

    // Each call opens the same file in the temporary directory, so a second window finds what the
    // first one stored while the user's own settings stay untouched.
    std::shared_ptr<QSettings> Choices()
    {
        return std::make_shared<QSettings>(dir.filePath(QStringLiteral("choices.ini")), QSettings::IniFormat);
    }
    // The settings and the error handler are attached before the window is shown. Messages land in
    // errors, where the test can assert on them. Reset an existing form before calling this again,
    // since the assignment would build the new window before destroying the old one.
    void OpenWindow()
    {
        form = std::make_unique<TForm1>();
        form->RememberChoicesIn(Choices());
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
        // Widgets on a page that is not current are hidden, so the tab is brought forward before
        // the test clicks its buttons.
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
    }
    QString Text(const char* label) { return W<QLabel>(label)->text(); }
    void Click(const char* button) { QTest::mouseClick(W(button), Qt::LeftButton); }

    QTemporaryDir dir;
    TSimHarness sim;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_P(DeviceServerWindowTest, TheTcpTabScansReadsWritesAndUpdatesInRtuFrames)
{
    QString error;
    const QString received = dir.filePath("received.bin");
    ASSERT_TRUE(sim.Start(GetParam(), {"--slave", QString::number(kSlave), "--image-out", received}, error))
        << error.toStdString();
    OpenWindow();
    auto* mbap = W<QAction>("ActionFramingMbap");
    auto* rtu = W<QAction>("ActionFramingRtu");
    EXPECT_TRUE(mbap->isChecked()) << "Modbus TCP is the default";
    EXPECT_EQ(rtu->text(), QString::fromUtf8("Modbus RTU über TCP (Geräteserver)"));
    // The framing is chosen before connecting, because the entry is disabled once the connection
    // stands.
    rtu->trigger();
    ASSERT_TRUE(rtu->isChecked());

    // The specified tab, unchanged: host, port, "3. Verbinden", "4. Scan starten", "6. Gerät verbinden".
    W<QCheckBox>("CheckBox1")->setChecked(false);
    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
    Click("SpeedButton12");
    // The message after the assertion is evaluated on failure alone, so front() is not called on
    // an empty vector.
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_EQ(Text("Label83"), QString::fromUtf8("Verbunden (RTU über TCP)"));
    EXPECT_FALSE(rtu->isEnabled()) << "the framing stays as the connection was made";
    // Stops the test before LogLines()[0] if nothing was logged. The comparison below uses
    // endsWith, so text in front of the message does not matter.
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_TRUE(LogLines()[0].endsWith(
        QString::fromUtf8("Verbunden mit 127.0.0.1:%1: Modbus RTU über TCP (Geräteserver)").arg(sim.Port())))
        << LogLines()[0].toStdString();
    Click("SpeedButton14");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }, kEventMs)) << Status().toStdString();
    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    // Waiting for Idle as well as the label lets the reads finish before the fields are checked
    // and the requests are counted.
    ASSERT_TRUE(WaitFor([&] { return Text("Label54") == "A7C9" && Idle(); }, kEventMs))
        << Status().toStdString() << LogLines().join('\n').toStdString() << sim.Output().toStdString();
    EXPECT_EQ(Text("Label56"), "EV Ampliva Ladesteuerung");
    EXPECT_EQ(W<QLineEdit>("Edit10")->text(), "16");
    const std::vector<SimRequest> probes = sim.Requests();
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes.front().slave, kSlave) << "the simulator parsed RTU frames";

    // A typed setting, written by "Änderungen übernehmen".
    W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    auto* edit = W<QLineEdit>("Edit10");
    // Without the selection the digits would join the 16 already there instead of replacing it.
    edit->selectAll();
    QTest::keyClicks(edit, "23");
    // The count before the click is the index of the first request after it. With 10 requests so
    // far, the write is requests[10], and the wait below needs at least 12, so one more request
    // must have followed the write.
    const size_t mark = sim.Requests().size();
    Click("SpeedButton6");
    ASSERT_TRUE(WaitFor([&] { return Idle() && sim.Requests().size() >= mark + 2; }, kEventMs));
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests[mark].function, kWriteMultiple);
    EXPECT_EQ(requests[mark].start, 51);
    // Registers travel high byte first, so 23 arrives as the bytes 0 and 23, and index 1 holds the
    // low byte.
    ASSERT_GE(requests[mark].data.size(), 2u);
    EXPECT_EQ(requests[mark].data[1], 23);

    // The firmware, block by block, arrives byte for byte.
    const QString path = dir.filePath("firmware.bin");
    const QByteArray image = WriteRandomImage(path, 64);
    ASSERT_FALSE(image.isEmpty());
    W<QLineEdit>("Edit1")->setText(path);
    Click("SpeedButton1");
    // Proves the update has begun. Otherwise the wait for its end could succeed before anything
    // had started.
    ASSERT_TRUE(form->Manager().IsUpdating());
    ASSERT_TRUE(WaitFor([&] { return !form->Manager().IsUpdating() && Idle(); }, 60000)) << Status().toStdString();
    // The file is opened after the simulator reports it written, so the comparison does not read a
    // partial image.
    EXPECT_TRUE(sim.WaitForOutput("image written to " + received, kEventMs)) << sim.Output().toStdString();
    QFile arrived(received);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    // A plain comparison keeps a mismatch from printing both images in full.
    EXPECT_TRUE(arrived.readAll() == image);
    EXPECT_EQ(Status(), "Verbunden mit Firmware.");
    EXPECT_TRUE(errors.empty());

    // Closed, the framing can be chosen again; the choice is there at the next start.
    Click("SpeedButton13");
    ASSERT_TRUE(WaitFor([&] { return rtu->isEnabled(); }, kEventMs));
    // This destroys the widgets behind rtu, mbap, edit and devices, so the checks below look the
    // actions up again.
    form.reset();
    OpenWindow();
    EXPECT_TRUE(W<QAction>("ActionFramingRtu")->isChecked());
    EXPECT_FALSE(W<QAction>("ActionFramingMbap")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DeviceServerWindowTest, testing::Values(Link::RtuOverTcp, Link::DeviceServer), LinkName());

} // namespace
