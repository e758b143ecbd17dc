// "Verlauf" and the recording on the real window offscreen, fed by its own polling of the
// controller simulator: the simulator's fault, cleared through the window, is a segment.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>

#include "MainWindowDriver.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Trend.h"
#include "TrendLanes.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WriteRequests.h"

namespace {

constexpr int kFaultState = 5;
constexpr int kChargeCurrent = 15;
constexpr int32_t kFaultCpControl = 2; // the simulator starts with it
constexpr int32_t kNoFault = 0;

class TrendWindowSimTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, simOptions, error)) << error.toStdString();
        settings = std::make_shared<QSettings>(sim.FilePath("choices.conf"), QSettings::IniFormat);
        form = std::make_unique<TForm1>();
        form->RememberChoicesIn(settings);
        form->showError = [this](const QString& message) { errors << message; };
        form->chooseSaveFile = [this](QString& path, const QString&) {
            path = savePath;
            return true;
        };
        form->show();
        W<QTabWidget>("PageControl2")->setCurrentWidget(W("TabSheet4"));
        W<QCheckBox>("CheckBox1")->setChecked(true);
        W<QLineEdit>("Edit7")->setText("127.0.0.1");
        W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
        QTest::mouseClick(W("SpeedButton12"), Qt::LeftButton);
        QTest::mouseClick(W("SpeedButton14"), Qt::LeftButton);
        auto* devices = W<QListWidget>("ListBox1");
        ASSERT_TRUE(WaitFor([&] { return devices->count() > 0; }));
        devices->setCurrentRow(0);
        QTest::mouseClick(W("ButtonUseDevice"), Qt::LeftButton);
    }

    void Trigger(const char* action) { form->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    int32_t FaultNow() { return form->Trend().StateAt(kFaultState, form->Trend().LastMs()); }

    QStringList simOptions;
    TSimHarness sim;
    std::shared_ptr<QSettings> settings;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    QString savePath;
};

TEST_F(TrendWindowSimTest, FaultSetAndClearedShowsAsASegmentAndInTheRecording)
{
    Trigger("ActionTrend");
    TTrendWindow* window = form->TrendWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsLive());

    const QString recording = sim.FilePath("aufzeichnung.csv");
    savePath = recording;
    Trigger("ActionRecordStart");
    ASSERT_TRUE(form->IsRecording()) << errors.join('\n').toStdString();
    EXPECT_FALSE(form->findChild<QAction*>("ActionRecordStart")->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return FaultNow() == kFaultCpControl; }));
    ASSERT_TRUE(WaitFor([&] { return form->Trend().LastMs() - form->Trend().FirstMs() > 500; }));
    QTest::mouseClick(W("SpeedButton3"), Qt::LeftButton); // "Fehler zurücksetzen", which stops the refresh
    ASSERT_TRUE(WaitFor([&] {
        return W<QStatusBar>("StatusBar1")->currentMessage() == QStringLiteral("Fehler erfolgreich zurückgesetzt.");
    }));
    W<QCheckBox>("CheckBox1")->setChecked(true);
    ASSERT_TRUE(WaitFor([&] { return FaultNow() == kNoFault; }));
    const int64_t clearedAt = form->Trend().LastMs();
    ASSERT_TRUE(WaitFor([&] { return form->Trend().LastMs() - clearedAt > 500; }));
    Trigger("ActionRecordStop");
    EXPECT_FALSE(form->IsRecording());

    // The lane of the fault state: the fault as a segment of its own, ended where it was cleared.
    ASSERT_TRUE(WaitFor([&] { return window->Lanes().Segments(kFaultState).size() >= 2; }));
    const std::vector<TTrendLanes::Segment> segments = window->Lanes().Segments(kFaultState);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].text, QStringLiteral("Fehler CP-Control"));
    EXPECT_EQ(segments[1].text, QStringLiteral("Kein Fehler"));
    EXPECT_EQ(segments[0].toMs, segments[1].fromMs);
    EXPECT_GT(segments[0].toMs, segments[0].fromMs);
    // The reset is an event of its own, so that the fault's end can be told from its cause.
    const QString reset = QStringLiteral("Fehler zurücksetzen, geschrieben von diesem Programm");
    window->Refresh();
    EXPECT_EQ(window->ShownWrites(), QStringList{reset});
    EXPECT_TRUE(window->Lanes().WritesShown());

    // The cursor inside the fault names every chosen value at that instant.
    const QString cursor = window->CursorAt(segments[0].fromMs + (segments[0].toMs - segments[0].fromMs) / 2);
    EXPECT_TRUE(cursor.contains(QStringLiteral("Fehlerzustand: Fehler CP-Control"))) << cursor.toStdString();
    EXPECT_TRUE(cursor.contains(QStringLiteral("Gültiger Ladestrom [mA]: 16000 mA"))) << cursor.toStdString();
    EXPECT_EQ(window->findChild<QLabel*>("CursorLabel")->text(), cursor);
    // The current is plotted on an axis of its own unit.
    bool plotted = false;
    for (QAbstractSeries* series : window->Chart().series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        plotted = plotted
            || (line != nullptr && line->name().startsWith(QStringLiteral("Gültiger Ladestrom")) && line->count() > 0);
    }
    EXPECT_TRUE(plotted);

    // The recording reads back with the same fault and its end.
    TTrendWindow* opened = form->OpenRecording(recording);
    ASSERT_NE(opened, nullptr) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(opened->IsLive());
    const std::vector<TTrendLanes::Segment> read = opened->Lanes().Segments(kFaultState);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text, QStringLiteral("Fehler CP-Control"));
    EXPECT_EQ(read[1].text, QStringLiteral("Kein Fehler"));
    EXPECT_LE(std::abs(read[0].toMs - segments[0].toMs), 1); // milliseconds in the file
    EXPECT_EQ(opened->ShownWrites(), QStringList{reset});
    opened->close();

    // Export of the shown span: the values and the fault's events.
    const QString csv = sim.FilePath("export.csv");
    ASSERT_TRUE(window->ExportCsv(csv));
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(exported.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\"Fehler CP-Control\",\"Kein Fehler\""))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",charge_current,\"Gültiger Ladestrom [mA]\",mA,16000,,")));
    const QString png = sim.FilePath("export.png");
    ASSERT_TRUE(window->ExportPng(png));
    EXPECT_TRUE(QImage(png).width() > 100);
    // An export that cannot be written says so with the file and the reason, and leaves no file.
    for (const auto& [button, name] :
        {std::pair{"ExportCsvButton", "export.csv"}, std::pair{"ExportPngButton", "export.png"}}) {
        SCOPED_TRACE(button);
        errors.clear();
        savePath = sim.FilePath("no/such/folder/") + name;
        window->findChild<QPushButton*>(button)->click();
        ASSERT_EQ(errors.size(), 1);
        const QString says = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: ").arg(savePath);
        EXPECT_TRUE(errors.front().startsWith(says) && errors.front().size() > says.size())
            << errors.front().toStdString();
        EXPECT_FALSE(QFile::exists(savePath));
    }
    errors.clear();

    // Only reads went to the controller, and the one reset the user asked for.
    EXPECT_EQ(WritesAmong(sim.Requests()).size(), 1u);
}

// A fault that comes and goes on its own, as on site: the simulator raises and clears it by the clock.
class TrendWindowFaultCycleTest : public TrendWindowSimTest {
protected:
    TrendWindowFaultCycleTest() { simOptions = {"--fault-cycle-ms", "1500"}; }
};

TEST_F(TrendWindowFaultCycleTest, FaultComingAndGoingInTheControllerShowsAsSegments)
{
    Trigger("ActionTrend");
    TTrendWindow* window = form->TrendWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FaultNow() == kFaultCpControl; }));
    ASSERT_TRUE(WaitFor([&] { return FaultNow() == kNoFault; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return FaultNow() == kFaultCpControl; }, 20000));
    // The trend may begin inside a pause of the fault (a slow start), and on a loaded machine a
    // read may fail and leave a gap, or a poll miss a phase: what must show is a fault, its end
    // and its return as three segments that meet, wherever they first do.
    auto faultGoneAndBack = [&] {
        const std::vector<TTrendLanes::Segment> all = window->Lanes().Segments(kFaultState);
        for (size_t k = 0; k + 2 < all.size(); ++k) {
            if (all[k].text == QStringLiteral("Fehler CP-Control") && all[k + 1].text == QStringLiteral("Kein Fehler")
                && all[k + 2].text == QStringLiteral("Fehler CP-Control") && all[k].toMs == all[k + 1].fromMs
                && all[k + 1].toMs == all[k + 2].fromMs)
                return std::vector<TTrendLanes::Segment>(all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
        }
        return std::vector<TTrendLanes::Segment>();
    };
    ASSERT_TRUE(WaitFor([&] { return !faultGoneAndBack().empty(); }, 60000))
        << window->Lanes().Segments(kFaultState).size() << " segments";
    const std::vector<TTrendLanes::Segment> segments = faultGoneAndBack();
    EXPECT_GT(segments[0].toMs, segments[0].fromMs);
    EXPECT_GT(segments[1].toMs, segments[1].fromMs);
    EXPECT_TRUE(WritesAmong(sim.Requests()).empty()) << "the trend wrote to the controller";
}

TEST_F(TrendWindowSimTest, ChosenRowsAndPlaceAreRememberedAndAFullDiskStopsOnlyTheRecording)
{
    Trigger("ActionTrend");
    form->TrendWindow()->SetChosenKeys({"temperature", "plug_state"});
    form->TrendWindow()->hide();
    EXPECT_EQ(settings->value("trend/keys").toStringList(), QStringList({"plug_state", "temperature"}));
    EXPECT_FALSE(settings->value("trend/geometry").toByteArray().isEmpty());

    ASSERT_TRUE(WaitFor([&] { return form->Trend().HasSamples(); }));
    // A disk that fills up: the file may grow to a few lines only, then every write fails.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool started = form->StartRecording(sim.FilePath("voll.csv"));
    const bool stopped = WaitFor([&] { return !form->IsRecording(); });
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);
    ASSERT_TRUE(started);
    ASSERT_TRUE(stopped);
    EXPECT_GT(QFile(sim.FilePath("voll.csv")).size(), 1000); // what fitted stays
    ASSERT_TRUE(WaitFor([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Aufzeichnung beendet"))) << errors.front().toStdString();
    EXPECT_TRUE(form->findChild<QAction*>("ActionRecordStart")->isEnabled());
    const int64_t stoppedAt = form->Trend().LastMs();
    EXPECT_TRUE(WaitFor([&] { return form->Trend().LastMs() > stoppedAt + 300; })); // polling goes on

    TForm1 again;
    again.RememberChoicesIn(settings);
    again.findChild<QAction*>("ActionTrend")->trigger();
    EXPECT_EQ(again.TrendWindow()->ChosenKeys(), QStringList({"plug_state", "temperature"}));
}

} // namespace
