// Trends on a simulated RS485 bus: "Verlauf" fed from listening while another master writes
// the controller's current; kmm listen --record read back by "Aufzeichnung öffnen..."; kmm watch
// of a setting that another kmm changes meanwhile, and records as its write in the watch's file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <atomic>
#include <modbus/modbus.h>
#include <set>
#include <sstream>
#include <thread>

#include "BusHarness.h"
#include "KmmProcess.h"
#include "ListenBar.h"
#include "QtApplication.h"
#include "RunTicks.h"
#include "StartOptions.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendCsv.h"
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
    // The last answer is heard after its silence: wait until the recording holds it, a value heard
    // after the last of the writes.
    auto recorded = [&recording] {
        QFile file(recording);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_TRUE(RunTicks([] {},
        [&] {
            const QStringList lines = recorded();
            qsizetype lastWrite = -1;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                if (lines[k].contains(",fremd geschrieben,3,"))
                    lastWrite = k;
            }
            return lines.filter(",fremd geschrieben,3,").size() == kWrites
                && !lines.mid(lastWrite + 1).filter(",gehört,3,").isEmpty();
        },
        20000));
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

// kmm set --record into the file a running kmm watch --csv --out writes: the write is an event of
// this program between the watch's lines, every line whole, and "Aufzeichnung öffnen..." shows it.
TEST(TrendBus, KmmSetRecordsItsWriteInTheFileOfARunningWatch)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"watch", "set"}, {"--slave", "3"}, error)) << error.toStdString();
    const QStringList link{"--baud", QString::number(kBaud), "--unit", QString::number(kSlave)};
    const QString recording = bus.Path("nacht.csv");
    QProcess watch;
    // Cycles seconds apart, so that the set's requests rarely meet the watch's on the bus.
    StartKmm(watch,
        QStringList{"--port", bus.Path("watch")} + link
            + QStringList{"watch", "modbus_current", "--csv", "--out", recording, "--interval", "3"});
    ASSERT_TRUE(watch.waitForStarted());
    auto lines = [&recording] {
        QFile file(recording);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
    };
    ASSERT_TRUE(RunTicks([] {}, [&] { return !lines().filter(",ok,3,16000").isEmpty(); }, 20000))
        << lines().join('\n').toStdString();
    KmmRun set;
    for (int attempt = 0; attempt < 5 && set.exitCode != 0; ++attempt)
        set = Kmm(QStringList{"--port", bus.Path("set")} + link
            + QStringList{"set", "modbus_current=8000", "--record", recording});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    ASSERT_TRUE(RunTicks([] {}, [&] { return !lines().filter(",ok,3,8000").isEmpty(); }, 20000))
        << lines().join('\n').toStdString();
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0) << QString::fromUtf8(watch.readAllStandardError()).toStdString();

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    ASSERT_TRUE(text.endsWith('\n'));
    const QStringList all = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(all.size(), 5);
    EXPECT_EQ(all[0], QStringLiteral("kmm-verlauf-2,status,slave,modbus_current"));
    // Time, kind, slave, value: every line whole; reads of 16000, the write, then reads of 8000
    // (the watch may also see a gap where the other master's bytes met its cycle).
    QStringList order;
    for (const QString& line : all.mid(3)) {
        const QStringList cells = line.split(',');
        ASSERT_EQ(cells.size(), 4) << line.toStdString();
        if (cells[1] == QStringLiteral("lücke"))
            continue;
        EXPECT_EQ(cells[2], QStringLiteral("3")) << line.toStdString();
        const QString seen = cells[1] + ' ' + cells[3];
        if (order.isEmpty() || order.last() != seen)
            order << seen;
    }
    EXPECT_EQ(order, (QStringList{"ok 16000", "geschrieben 8000", "ok 8000"})) << text.toStdString();

    std::istringstream in(text.toStdString());
    TTrendSources sources;
    std::string message;
    ASSERT_TRUE(ReadTrendCsv(in, sources, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_TRUE(sources.HeardSlaves().empty());
    const TTrend& own = sources.Own();
    ASSERT_EQ(own.Writes().size(), 1u);
    const TrendWrite& write = own.Writes()[0];
    EXPECT_EQ(write.row, kModbusCurrent);
    EXPECT_EQ(write.oldValue, 16000);
    EXPECT_EQ(write.newValue, 8000);
    EXPECT_EQ(write.by, TrendWriter::Own);
    float value = 0;
    ASSERT_TRUE(own.ValueAt(kModbusCurrent, write.timeMs - 1, value));
    EXPECT_EQ(value, 16000);
    ASSERT_TRUE(own.ValueAt(kModbusCurrent, own.LastMs(), value));
    EXPECT_EQ(value, 8000);

    TForm1 form;
    std::vector<QString> errors;
    form.showError = [&errors](const QString& message) { errors.push_back(message); };
    TTrendWindow* opened = form.OpenRecording(recording);
    ASSERT_NE(opened, nullptr) << (errors.empty() ? "" : errors.back().toStdString());
    EXPECT_EQ(opened->Source(), 0);
    opened->SetChosenKeys({QStringLiteral("modbus_current")});
    opened->ShowAll();
    opened->Refresh();
    EXPECT_EQ(opened->ShownWrites(),
        QStringList{QStringLiteral("Modbus Ladestrom [mA]: 16000 → 8000, geschrieben von diesem Programm")});
    EXPECT_EQ(Levels(*opened), (std::set<int>{8000, 16000}));
    EXPECT_TRUE(errors.empty());
}

} // namespace
