// The real window on a Windows COM port (QSerialPort's overlapped I/O), against a controller
// simulator that the calling script serves behind the port: KMM_TEST_COM names the port
// (COM7), KMM_TEST_SLAVE the controller's address. Skipped where they are not set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <vector>

#include "FormDriver.h"
#include "QtApplication.h"
#include "StartOptions.h"
#include "Traffic.h"
#include "Unit1.h"

namespace {

class WindowComTest : public testing::Test, protected FormDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        port = qEnvironmentVariable("KMM_TEST_COM");
        slave = qEnvironmentVariable("KMM_TEST_SLAVE");
        if (port.isEmpty() || slave.isEmpty())
            GTEST_SKIP() << "needs KMM_TEST_COM and KMM_TEST_SLAVE (a simulator behind a COM port)";
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors.push_back(message); };
        TStartOptions options;
        options.ports = {port};
        form->ApplyStartOptions(options);
        form->show();
    }

    QString Text(const char* label) { return W<QLabel>(label)->text(); }
    QString Status() { return W<QStatusBar>("StatusBar1")->currentMessage(); }
    void Click(const char* button) { QTest::mouseClick(W(button), Qt::LeftButton); }

    QString port;
    QString slave;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

// The scan's first answer crashed the window when the engine read the port beside Qt's own
// overlapped reads; polling on after the connection keeps reading answers through it.
TEST_F(WindowComTest, ScanConnectAndPollingReadTheControllerThroughTheComPort)
{
    Click("SpeedButton7");
    auto* adapters = W<QListWidget>("ListBox2");
    const QList<QListWidgetItem*> items = adapters->findItems(port, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    adapters->setCurrentItem(items[0]);
    Click("SpeedButton8");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices->count() > 0; }, 20000)) << Status().toStdString();
    ASSERT_EQ(devices->item(0)->text(), slave);
    devices->setCurrentRow(0);
    W<QCheckBox>("CheckBox1")->setChecked(true);
    Click("ButtonUseDevice");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Status() == "Verbunden mit Firmware." && !Text("Label19").isEmpty(); }, 20000))
        << Status().toStdString();
    EXPECT_EQ(Text("Label59"), QByteArray("EVA-SIM-0000000" + slave.toLatin1()).toHex().toUpper());
    const TrafficCounters& counters = form->Traffic().Counters();
    const auto failed = [&] {
        return counters.Count(FrameOutcome::CrcError) + counters.Count(FrameOutcome::TimedOut)
            + counters.Count(FrameOutcome::Cut);
    };
    const uint64_t answered = counters.Count(FrameOutcome::Ok);
    const uint64_t failedBefore = failed(); // the scan's probes of empty addresses time out
    ASSERT_TRUE(QTest::qWaitFor([&] { return counters.Count(FrameOutcome::Ok) >= answered + 20; }, 30000));
    EXPECT_EQ(failed(), failedBefore);
    EXPECT_EQ(Status(), "Verbunden mit Firmware.");
    EXPECT_TRUE(errors.empty());
}

} // namespace
