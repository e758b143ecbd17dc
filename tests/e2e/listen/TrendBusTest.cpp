// Trends on a simulated RS485 bus: "Verlauf" fed from listening while another master writes
// the controller's current; kmm listen --record read back by "Aufzeichnung öffnen..."; kmm watch
// of a setting that another kmm changes meanwhile.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <atomic>
#include <modbus/modbus.h>
#include <set>
#include <thread>

#include "BusHarness.h"
#include "KmmProcess.h"
#include "ListenBar.h"
#include "QtApplication.h"
#include "RunTicks.h"
#include "StartOptions.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendLanes.h"
#include "TrendSources.h"
#include "TrendWindow.h"
#include "Unit1.h"

namespace {

constexpr int kBaud = 9600;
constexpr int kSlave = 3;
constexpr int kModbusCurrentAddress = 93; // row 35
constexpr int kModbusCurrent = 35;
constexpr int kWrites = 6;
const char* const kDown = "Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von einem anderen Master";
const char* const kUp = "Modbus Ladestrom [mA]: 8000 → 16000, geschrieben von einem anderen Master";

// A load manager on the bus: writes the current alternately 16000 and 8000, reading it back
// after each write, as libmodbus does it.
void LoadManager(const QString& path, std::atomic<int>& written)
{
    modbus_t* context = modbus_new_rtu(path.toLocal8Bit().constData(), kBaud, 'N', 8, 1);
    if (context == nullptr)
        return;
    modbus_set_response_timeout(context, 10, 0);
    if (modbus_connect(context) == 0) {
        modbus_set_slave(context, kSlave);
        for (int i = 0; i < kWrites; ++i) {
            uint16_t value = 0;
            if (modbus_write_register(context, kModbusCurrentAddress, i % 2 == 0 ? 16000 : 8000) == 1)
                ++written;
            modbus_read_registers(context, kModbusCurrentAddress, 1, &value);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        modbus_close(context);
    }
    modbus_free(context);
}

// The levels a plotted row shows, from the chart's lines.
std::set<int> Levels(TTrendWindow& window)
{
    std::set<int> levels;
    for (QAbstractSeries* series : window.Chart().series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            for (const QPointF& p : line->points())
                levels.insert(static_cast<int>(p.y()));
        }
    }
    return levels;
}

void ExpectListenedCurrent(TTrendWindow& window)
{
    EXPECT_TRUE(window.SourceTexts().contains(QStringLiteral("Slave 3 (mitgehört)")))
        << window.SourceTexts().join('|').toStdString();
    ASSERT_TRUE(window.SetSource(kSlave));
    window.SetChosenKeys({QStringLiteral("modbus_current")});
    window.ShowAll();
    window.Refresh();
    EXPECT_EQ(Levels(window), (std::set<int>{8000, 16000}));
    const QStringList writes = window.ShownWrites();
    EXPECT_TRUE(writes.contains(QString::fromUtf8(kDown))) << writes.join('\n').toStdString();
    EXPECT_TRUE(writes.contains(QString::fromUtf8(kUp))) << writes.join('\n').toStdString();
    EXPECT_TRUE(window.Lanes().WritesShown());
}

TEST(TrendBus, VerlaufShowsTheListenedCurrentAndTheOtherMastersWritesAndSendsNothing)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"master", "listen"}, {"--slave", "3"}, error)) << error.toStdString();
    TForm1 form;
    std::vector<QString> errors;
    form.showError = [&errors](const QString& message) { errors.push_back(message); };
    TStartOptions options;
    options.ports << bus.Path("master") << bus.Path("listen");
    form.ApplyStartOptions(options);
    form.MenuTrafficClick();
    TListenBar& bar = form.TrafficWindow()->Listen();
    bar.showError = form.showError;
    auto* ports = bar.findChild<QComboBox*>("ListenPortBox");
    ports->setCurrentIndex(ports->findText(bus.Path("listen")));
    bar.findChild<QComboBox*>("ListenBaudBox")->setCurrentText(QString::number(kBaud));
    ASSERT_TRUE(bar.Start()) << (errors.empty() ? "" : errors.back().toStdString());
    const QString recording = bus.Path("listened.csv");
    ASSERT_TRUE(form.StartRecording(recording));

    std::atomic<int> written{0};
    std::atomic<bool> done{false};
    std::thread manager([&] {
        LoadManager(bus.Path("master"), written);
        done = true;
    });
    const TTrendSources& trends = form.Trends();
    const bool heard = RunTicks([] {},
        [&] {
            const TTrend* slave = trends.FindHeard(kSlave);
            return done && slave != nullptr && slave->Writes().size() >= static_cast<size_t>(kWrites);
        },
        20000);
    manager.join();
    ASSERT_EQ(written, kWrites);
    ASSERT_TRUE(heard);
    form.MenuTrendClick();
    ASSERT_NE(form.TrendWindow(), nullptr);
    ExpectListenedCurrent(*form.TrendWindow());

    bar.Stop();
    form.MenuRecordStopClick();
    const auto wrote = bus.Stop();
    EXPECT_EQ(wrote.at("listen"), 0u) << "the window put bytes onto the bus while listening";
    // The recording of what was heard opens on the slave heard.
    TTrendWindow* opened = form.OpenRecording(recording);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Source(), kSlave);
    ExpectListenedCurrent(*opened);
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST(TrendBus, KmmListenRecordsWhatOneWindowOpens)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"master", "listen"}, {"--slave", "3"}, error)) << error.toStdString();
    const QString recording = bus.Path("kmm-listened.csv");
    QProcess kmm;
    QString err;
    ASSERT_TRUE(StartKmmUntil(kmm,
        {"--port", bus.Path("listen"), "--baud", QString::number(kBaud), "listen", "--record", recording}, "Höre mit",
        err))
        << err.toStdString();
    std::atomic<int> written{0};
    LoadManager(bus.Path("master"), written);
    ASSERT_EQ(written, kWrites);
    QThread::msleep(300); // the last answer is heard after its silence
    kmm.terminate();
    ASSERT_TRUE(kmm.waitForFinished(10000));
    EXPECT_EQ(kmm.exitCode(), 0) << QString::fromUtf8(kmm.readAllStandardError()).toStdString();
    const auto wrote = bus.Stop();
    EXPECT_EQ(wrote.at("listen"), 0u) << "kmm put bytes onto the bus while listening";

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("kmm-verlauf-2,status,slave,")) << lines[0].toStdString();
    EXPECT_EQ(lines.filter(",fremd geschrieben,3,").size(), kWrites) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(",gehört,3,").isEmpty());

    TForm1 form;
    std::vector<QString> errors;
    form.showError = [&errors](const QString& message) { errors.push_back(message); };
    TTrendWindow* opened = form.OpenRecording(recording);
    ASSERT_NE(opened, nullptr) << (errors.empty() ? "" : errors.back().toStdString());
    EXPECT_EQ(opened->Source(), kSlave);
    ExpectListenedCurrent(*opened);
    EXPECT_TRUE(errors.empty());
}

// kmm watch takes a setting; what another master sets meanwhile shows in its next lines.
TEST(TrendBus, KmmWatchShowsASettingAnotherKmmSetsMeanwhile)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"watch", "set"}, {"--slave", "3"}, error)) << error.toStdString();
    const QStringList link{"--baud", QString::number(kBaud), "--unit", QString::number(kSlave)};
    QProcess watch;
    StartKmm(watch,
        QStringList{"--port", bus.Path("watch")} + link
            + QStringList{"watch", "modbus_current", "--json", "--interval", "0.5"});
    ASSERT_TRUE(watch.waitForStarted());
    QByteArray out;
    auto seen = [&](int value) {
        watch.waitForReadyRead(50);
        out += watch.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            const QJsonObject values = QJsonDocument::fromJson(line).object().value("values").toObject();
            if (values.value("modbus_current").toInt(-1) == value)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(RunTicks([] {}, [&] { return seen(16000); }, 20000)) << out.toStdString();
    // Two masters on one bus may collide; kmm set says so and is tried again.
    KmmRun set;
    for (int attempt = 0; attempt < 5 && set.exitCode != 0; ++attempt)
        set = Kmm(QStringList{"--port", bus.Path("set")} + link + QStringList{"set", "modbus_current=8000"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(RunTicks([] {}, [&] { return seen(8000); }, 20000)) << out.toStdString();
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0) << QString::fromUtf8(watch.readAllStandardError()).toStdString();
}

} // namespace
