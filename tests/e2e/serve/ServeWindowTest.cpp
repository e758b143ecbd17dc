// The real window offscreen as a client of kmm serve: its TCP tab, scan and connection reach the
// simulator's controllers on the RTU line behind the gateway.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "MainWindowDriver.h"
#include "QtApplication.h"
#include "ServeProcess.h"
#include "SimHarness.h"
#include "Unit1.h"

namespace {

constexpr int kEventMs = 60000; // a scan of 2..99 through the gateway with two controllers

class ServeWindowTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }
    void Click(const char* button) { QTest::mouseClick(W(button), Qt::LeftButton); }

    TSimHarness sim;
    TServeProcess serve;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(ServeWindowTest, TheWindowScansAndConnectsThroughTheGateway)
{
    QString error;
    ASSERT_TRUE(sim.Start(TSimHarness::Link::Rtu, {"--slave", "2", "--slave", "17"}, error)) << error.toStdString();
    ASSERT_TRUE(serve.Start(sim, {}, error)) << error.toStdString();
    form = std::make_unique<TForm1>();
    form->showError = [this](const QString& message) { errors.push_back(message); };
    form->show();
    QApplication::setActiveWindow(form.get());
    W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
    W<QCheckBox>("CheckBox1")->setChecked(false);
    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(serve.Port()));
    Click("SpeedButton12");
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_EQ(W<QLabel>("Label83")->text(), "Vebunden!");

    Click("SpeedButton14");
    ASSERT_TRUE(WaitFor([&] { return Status() == "Scan beendet."; }, kEventMs)) << Status().toStdString();
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->item(0)->text(), "2");
    EXPECT_EQ(devices->item(1)->text(), "17");

    devices->setCurrentRow(1);
    Click("ButtonUseDevice");
    ASSERT_TRUE(WaitFor(
        [&] { return W<QLabel>("Label54")->text() == "A7C9" && Status() == "Verbunden mit Firmware."; }, kEventMs))
        << Status().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kEventMs));
    EXPECT_EQ(form->Manager().SlaveAddress(), 17);
    EXPECT_TRUE(errors.empty());
}

} // namespace
