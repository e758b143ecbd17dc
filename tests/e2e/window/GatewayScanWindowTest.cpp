// The real window offscreen scanning through the simulator's model of a Modbus TCP->RTU gateway
// with its common defaults (a silent unit tried 4 times of 500 ms, then exception 0B; 100 ms
// pause between requests), controllers at 3 and 17. With the window's 1 s every answer comes
// after its probe's wait, and the log says so; with the wait raised the list holds both.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "MainWindowDriver.h"
#include "Manager.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Unit1.h"

namespace {

constexpr int kScanLast = 20; // 2..20: both controllers and enough absent units behind them
constexpr int kScanMs = 180000; // what a passing scan never waits out
const char* const kLate = "Antworten kommen verspätet (bis ";

class GatewayScanWindowTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp,
            {"--slave", "3", "--slave", "17", "--gateway-tries", "4", "--gateway-wait-ms", "500", "--gateway-pause-ms",
                "100"},
            error))
            << error.toStdString();
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors.push_back(message); };
        form->show();
        QApplication::setActiveWindow(form.get());
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
        Form().Manager().SetScanLast(kScanLast);
    }

    // Sets the wait through "Optionen > Verbindung über TCP > Wartezeit beim Scan...".
    void ChooseScanWait(int ms)
    {
        QTimer::singleShot(0, [ms] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QSpinBox*>(QStringLiteral("SpinScanWait"))->setValue(ms);
            dialog->accept();
        });
        Form().findChild<QAction*>(QStringLiteral("ActionScanWait"))->trigger();
    }

    // "Verbinden" on the TCP tab, then "Scan starten" until "Scan beendet.".
    void Scan()
    {
        W<QLineEdit>("Edit7")->setText("127.0.0.1");
        W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
        QTest::mouseClick(W("SpeedButton12"), Qt::LeftButton);
        ASSERT_EQ(W<QLabel>("Label83")->text(), "Vebunden!");
        QTest::mouseClick(W("SpeedButton14"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Status() == "Scan beendet."; }, kScanMs)) << Status().toStdString();
    }

    QStringList Listed() const
    {
        QStringList listed;
        auto* devices = W<QListWidget>("ListBox1");
        for (int row = 0; row < devices->count(); ++row)
            listed << devices->item(row)->text();
        return listed;
    }

    int LateLines() const { return static_cast<int>(LogLines().filter(QString::fromUtf8(kLate)).size()); }

    TSimHarness sim;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

// The window's own wait stays as it was: the answers come late, and one level-4 line says so.
TEST_F(GatewayScanWindowTest, WindowsWaitSeesLateAnswersAndSaysSoOnce)
{
    ASSERT_NO_FATAL_FAILURE(Scan());
    const QStringList late = LogLines().filter(QString::fromUtf8(kLate));
    ASSERT_EQ(late.size(), 1) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(late.front().startsWith(" 4 - ")) << late.front().toStdString();
    EXPECT_TRUE(late.front().endsWith(" ms): Gateway? Wartezeit beim Scan erhöhen (Optionen)"))
        << late.front().toStdString();
    EXPECT_NE(Listed(), QStringList({"3", "17"})) << "found both although every answer came late";
    EXPECT_TRUE(errors.empty());
}

// With the wait above the gateway's 4 x 500 ms, each probe gets its own answer in time.
TEST_F(GatewayScanWindowTest, RaisedWaitListsEveryController)
{
    ChooseScanWait(3000);
    ASSERT_EQ(Form().Manager().ScanWaitMs(true), 3000u);
    ASSERT_NO_FATAL_FAILURE(Scan());
    EXPECT_EQ(Listed(), QStringList({"3", "17"}));
    EXPECT_EQ(LateLines(), 0);
    EXPECT_TRUE(errors.empty());
}

} // namespace
