// The real window on a Windows COM port (QSerialPort's overlapped I/O), against a controller
// simulator that the calling script serves behind the port: KMM_TEST_COM names the port
// (COM7), KMM_TEST_SLAVE the controller's address, KMM_TEST_FOLDER a folder for the window's
// files. Skipped where they are not set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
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
#include "TrafficWindow.h"
#include "TrendLanes.h"
#include "TrendWindow.h"
#include "Unit1.h"

namespace {

constexpr int kFaultStateRow = 5;

class WindowComTest : public testing::Test, protected FormDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        port = qEnvironmentVariable("KMM_TEST_COM");
        slave = qEnvironmentVariable("KMM_TEST_SLAVE");
        folder = qEnvironmentVariable("KMM_TEST_FOLDER");
        if (port.isEmpty() || slave.isEmpty() || folder.isEmpty())
            GTEST_SKIP() << "needs KMM_TEST_COM, KMM_TEST_SLAVE (a simulator behind a COM port) and KMM_TEST_FOLDER";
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

    // Scan on the port, then "6. Gerät verbinden" to the controller found.
    void Connect()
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
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Status() == "Verbunden mit Firmware." && !Text("Label19").isEmpty(); }, 20000))
            << Status().toStdString();
    }

    QByteArray Content(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::string Errors() const
    {
        std::string all;
        for (const QString& error : errors)
            all += error.toStdString() + "\n";
        return all;
    }

    QString port;
    QString slave;
    QString folder;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

// The scan's first answer crashed the window when the engine read the port beside Qt's own
// overlapped reads; polling on after the connection keeps reading answers through it.
TEST_F(WindowComTest, ScanConnectAndPollingReadTheControllerThroughTheComPort)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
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

// The window's recording, trend export and capture land under their Unicode names (a folder such
// as C:\Daten\Jürgen Ø 北站) and read back with what was polled.
TEST_F(WindowComTest, RecordingTrendExportAndCaptureGoIntoAFolderWithAnyUnicodeName)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    const QDir dir(folder);
    const QString recording = dir.filePath(QStringLiteral("Verlauf Jürgen.csv"));
    ASSERT_TRUE(form->StartRecording(recording)) << Errors();
    const uint64_t answered = form->Traffic().Counters().Count(FrameOutcome::Ok);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->Traffic().Counters().Count(FrameOutcome::Ok) >= answered + 10; }, 30000));
    form->MenuRecordStopClick();
    EXPECT_TRUE(Content(recording).startsWith("kmm-verlauf-"));
    TTrendWindow* opened = form->OpenRecording(recording);
    ASSERT_NE(opened, nullptr) << Errors();
    EXPECT_GT(opened->Lanes().Segments(kFaultStateRow).size(), 0u);
    opened->close();

    form->MenuTrendClick();
    ASSERT_NE(form->TrendWindow(), nullptr);
    const QString exported = dir.filePath(QStringLiteral("Export 北站.csv"));
    ASSERT_TRUE(form->TrendWindow()->ExportCsv(exported)) << Errors();
    EXPECT_TRUE(QString::fromUtf8(Content(exported))
                    .contains(QStringLiteral(",charge_current,\"Gültiger Ladestrom [mA]\",mA,16000")));

    form->MenuTrafficClick();
    ASSERT_NE(form->TrafficWindow(), nullptr);
    form->TrafficWindow()->Refresh();
    const QString capture = dir.filePath(QStringLiteral("Mitschnitt Ø.pcap"));
    ASSERT_TRUE(form->TrafficWindow()->SavePcap(capture)) << Errors();
    const QByteArray pcap = Content(capture);
    constexpr qsizetype kFileHeader = 24;
    ASSERT_GT(pcap.size(), kFileHeader);
    EXPECT_EQ(pcap.left(4), QByteArray::fromHex("D4C3B2A1"));
    EXPECT_EQ(pcap.mid(20, 4), QByteArray::fromHex("93000000")); // link type 147 (USER0): RTU frames
    EXPECT_TRUE(errors.empty()) << Errors();
}

} // namespace
