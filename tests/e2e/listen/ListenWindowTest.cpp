// The window on a simulated RS485 bus: "Mithören" in the "Datenverkehr" window on a third
// port decodes another master's traffic, sends nothing and saves a capture tshark reads;
// it refuses the port of the window's own link; the window as a second master warns once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <modbus/modbus.h>
#include <thread>

#include "BusHarness.h"
#include "FormDriver.h"
#include "ListenBar.h"
#include "LogLines.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "StartOptions.h"
#include "Traffic.h"
#include "TrafficWindow.h"
#include "Unit1.h"

namespace {

constexpr int kBaud = 9600;
constexpr int kBaudIndex = 2; // 9600 in the window's choice

// Returns null when the port does not open; otherwise the caller owns the context and hands it to
// Free.
modbus_t* Master(const QString& path)
{
    modbus_t* context = modbus_new_rtu(path.toLocal8Bit().constData(), kBaud, 'N', 8, 1);
    // 0 s plus 300000 µs: a request without an answer holds the master up for 300 ms.
    modbus_set_response_timeout(context, 0, 300000);
    if (modbus_connect(context) != 0) {
        modbus_free(context);
        return nullptr;
    }
    return context;
}

void Free(modbus_t* context)
{
    modbus_close(context);
    modbus_free(context);
}

class ListenWindowTest : public testing::Test, protected FormDriver {
protected:
    // Null until Open has made the form, so nothing of the driver that needs the root may run
    // before it.
    QObject* Root() const override { return form.get(); }

    void Open(const QStringList& ports, bool deviceServer = false)
    {
        QString error;
        ASSERT_TRUE(bus.Start(ports, {"--slave", "3", "--slave", "4"}, error, deviceServer)) << error.toStdString();
        form = std::make_unique<TForm1>();
        // Messages are collected in `errors`, where a test can count and read them.
        form->showError = [this](const QString& message) { errors.push_back(message); };
        TStartOptions options;
        for (const QString& port : ports)
            options.ports << bus.Path(port);
        form->ApplyStartOptions(options);
        form->show();
    }

    TListenBar& OpenListenBar()
    {
        form->MenuTrafficClick();
        TTrafficWindow* monitor = form->TrafficWindow();
        monitor->showError = [this](const QString& message) { errors.push_back(message); };
        // Information goes to the same list as errors, so an empty list at the end of a test means
        // that the traffic window reported nothing of either kind.
        monitor->showInformation = monitor->showError;
        monitor->Listen().showError = monitor->showError;
        return monitor->Listen();
    }

    void Choose(TListenBar& bar, const QString& port)
    {
        auto* ports = bar.findChild<QComboBox*>("ListenPortBox");
        ports->setCurrentIndex(ports->findText(bus.Path(port)));
        bar.findChild<QComboBox*>("ListenBaudBox")->setCurrentText(QString::number(kBaud));
    }

    // Declared before the form and therefore destroyed after it: the window is gone before the
    // harness stops the bus and removes the folder with the ports.
    TBusHarness bus;
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

TEST_F(ListenWindowTest, ListensOnAThirdPortDecodesSendsNothingAndSavesACapture)
{
    Open({"master", "listen"});
    TListenBar& bar = OpenListenBar();
    Choose(bar, "listen");
    QTest::mouseClick(bar.findChild<QPushButton*>("ListenButton"), Qt::LeftButton);
    ASSERT_TRUE(bar.IsListening()) << (errors.empty() ? "" : errors.back().toStdString());

    // The libmodbus calls block until an answer or the time-out, so the master has a thread of its
    // own while this one drives the window.
    std::atomic<bool> done{false};
    std::thread master([&] {
        modbus_t* context = Master(bus.Path("master"));
        if (context != nullptr) {
            modbus_set_slave(context, 3);
            modbus_write_register(context, 93, 16000);
            uint16_t values[2] = {};
            modbus_set_slave(context, 4);
            modbus_read_registers(context, 91, 2, values);
            Free(context);
        }
        // Set even when the port did not open, so the wait below also asks for the frames
        // themselves.
        done = true;
    });
    TTraffic& traffic = form->Traffic();
    // Returns the meaning of the first entry that matches, going from the oldest sequence number
    // up to but not including EndSequence. Without a match it is an empty string, which makes the
    // comparison fail with a readable message.
    auto meaningOf = [&](FrameDirection direction, uint8_t slave, uint8_t function) {
        for (uint64_t s = traffic.FirstSequence(); s < traffic.EndSequence(); ++s) {
            const TrafficEntry* e = traffic.At(s);
            if (e->direction == direction && e->slave == slave && e->function == function)
                return TTraffic::MeaningText(*e);
        }
        return std::string();
    };
    // Four frames: the write and its echo, the read and its answer.
    const bool heard = RunTicks([] {}, [&] { return done && traffic.Size() >= 4; }, 10000);
    // Joined before the ASSERT, because a failed one returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    master.join();
    ASSERT_TRUE(heard) << traffic.Size();
    EXPECT_EQ(meaningOf(FrameDirection::Request, 3, 6), "Modbus Ladestrom [mA]: 16000 geschrieben an Slave 3");
    // rfind with position 0 yields 0 only when the text starts with the prefix; the values behind
    // it are left open.
    EXPECT_EQ(meaningOf(FrameDirection::Answer, 4, 3).rfind("SMART-Eingang: ", 0), 0u)
        << meaningOf(FrameDirection::Answer, 4, 3);
    EXPECT_EQ(
        traffic.LinkName(traffic.At(traffic.FirstSequence())->link), ("Mithören " + bus.Path("listen")).toStdString());

    const QString capture = bus.Path("window.pcap");
    form->TrafficWindow()->Refresh();
    ASSERT_TRUE(form->TrafficWindow()->SavePcap(capture));
    QTest::mouseClick(bar.findChild<QPushButton*>("ListenButton"), Qt::LeftButton);
    EXPECT_FALSE(bar.IsListening());
    // The totals come when the bus ends, so they cover the whole time of listening, its start and
    // its end included. The capture outlives this, as the folder belongs to the harness object and
    // not to the processes.
    const auto wrote = bus.Stop();
    EXPECT_EQ(wrote.at("listen"), 0u) << "the window put bytes onto the bus while listening";

    // The -o entry assigns link type 147 to the mbrtu dissector; it is a user-defined type, for
    // which tshark has no protocol of its own. Each line is unit and function: "3;6" twice for the
    // write and its echo, "4;3" twice for the read and its answer.
    QProcess tshark;
    tshark.start("tshark",
        {"-r", capture, "-o", R"x(uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0","")x", "-T", "fields", "-E",
            "separator=;", "-e", "mbrtu.unit_id", "-e", "modbus.func_code"});
    ASSERT_TRUE(tshark.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(tshark.readAllStandardOutput()), "3;6\n3;6\n4;3\n4;3\n");
    EXPECT_TRUE(errors.empty());
}

// HOST:PORT typed into the port box listens through the bus's serial device server: the frames
// arrive decoded, nothing is sent, and the server going away ends listening with its reason.
TEST_F(ListenWindowTest, ListensThroughADeviceServerTypedIntoThePortBox)
{
    // A failed ASSERT inside Open leaves only Open; the wrapper ends the test too, before the
    // missing form is used.
    ASSERT_NO_FATAL_FAILURE(Open({"master"}, true));
    TListenBar& bar = OpenListenBar();
    auto* box = bar.findChild<QComboBox*>("ListenPortBox");
    ASSERT_TRUE(box->isEditable());
    // The endpoint is known only once the bus runs and is not among the ports given to the window,
    // so it is typed and not picked from the list.
    box->setEditText(bus.TcpEndpoint());
    QTest::mouseClick(bar.findChild<QPushButton*>("ListenButton"), Qt::LeftButton);
    ASSERT_TRUE(bar.IsListening()) << (errors.empty() ? "" : errors.back().toStdString());
    EXPECT_EQ(bar.LinkName(), QString::fromUtf8("Mithören ") + bus.TcpEndpoint());

    std::atomic<bool> done{false};
    std::thread master([&] {
        modbus_t* context = Master(bus.Path("master"));
        if (context != nullptr) {
            modbus_set_slave(context, 3);
            modbus_write_register(context, 93, 8000);
            Free(context);
        }
        done = true;
    });
    TTraffic& traffic = form->Traffic();
    // Two frames are enough here: the single write and its echo.
    const bool heard = RunTicks([] {}, [&] { return done && traffic.Size() >= 2; }, 10000);
    master.join();
    ASSERT_TRUE(heard) << traffic.Size();
    const TrafficEntry* request = traffic.At(traffic.FirstSequence());
    EXPECT_EQ(TTraffic::MeaningText(*request), "Modbus Ladestrom [mA]: 8000 geschrieben an Slave 3");

    // This stop does two jobs: it yields the byte totals, and it takes the server away while the
    // bar still listens. The wait below then needs ticks for the window to notice the loss and end
    // listening by itself.
    const auto wrote = bus.Stop();
    ASSERT_EQ(wrote.count("tcp"), 1u);
    EXPECT_EQ(wrote.at("tcp"), 0u) << "the window sent bytes to the device server while listening";
    ASSERT_TRUE(RunTicks([] {}, [&] { return !bar.IsListening(); }, 10000));
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(
        errors.back().startsWith(QString::fromUtf8("Verbindung zum Geräteserver %1 getrennt").arg(bus.TcpEndpoint())))
        << errors.back().toStdString();
    EXPECT_NE(box->findText(bus.TcpEndpoint()), -1) << "kept in the list for the next time";
}

// The window first opens "master" as its own link, then the bar is pointed at the same port.
// Exactly one message may be there at the end, so opening the link must have brought none.
TEST_F(ListenWindowTest, RefusesThePortOfTheWindowsOwnLink)
{
    Open({"master", "listen"});
    QTest::mouseClick(form->findChild<QWidget*>("SpeedButton7"), Qt::LeftButton);
    auto* adapters = form->findChild<QListWidget*>("ListBox2");
    adapters->setCurrentItem(adapters->findItems(bus.Path("master"), Qt::MatchExactly).value(0));
    QTest::mouseClick(form->findChild<QWidget*>("SpeedButton8"), Qt::LeftButton); // opens the link and scans
    TListenBar& bar = OpenListenBar();
    Choose(bar, "master");
    EXPECT_FALSE(bar.Start());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("eigenen RTU-Verbindung")) << errors[0].toStdString();
}

// The other master keeps polling slave 4 while the window scans from its own port, so the window
// hears requests that it did not send.
TEST_F(ListenWindowTest, ScanOnABusyBusWarnsOnceOfTheOtherMaster)
{
    Open({"master", "window"});
    std::atomic<bool> stop{false};
    std::thread master([&] {
        modbus_t* context = Master(bus.Path("master"));
        uint16_t value = 0;
        // A null context ends the loop at once; the test then fails on the missing warning. The
        // pause of 30 ms leaves the window gaps for its own requests.
        while (context != nullptr && !stop) {
            modbus_set_slave(context, 4);
            modbus_read_registers(context, 93, 1, &value);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (context != nullptr)
            Free(context);
    });
    // Chosen before the link is opened, so that the window works at the same 9600 baud as the
    // other master.
    form->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(kBaudIndex);
    QTest::mouseClick(form->findChild<QWidget*>("SpeedButton7"), Qt::LeftButton);
    auto* adapters = form->findChild<QListWidget*>("ListBox2");
    adapters->setCurrentItem(adapters->findItems(bus.Path("window"), Qt::MatchExactly).value(0));
    QTest::mouseClick(form->findChild<QWidget*>("SpeedButton8"), Qt::LeftButton);
    auto warnings = [&] { return LogLines().filter("zweiter Master").size(); };
    const bool warned = RunTicks([] {}, [&] { return warnings() > 0; }, 10000);
    // The condition never holds, so the full second passes, and a repeated warning would have time
    // to reach the log.
    RunTicks([] {}, [] { return false; }, 1000); // more foreign requests come, but no second line
    stop = true;
    master.join();
    ASSERT_TRUE(warned);
    const QStringList lines = LogLines().filter("zweiter Master");
    ASSERT_EQ(lines.size(), 1) << lines.join("\n").toStdString();
    // The line starts with the slave that the foreign requests were addressed to.
    EXPECT_TRUE(lines[0].startsWith(" 4 - ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Mithören")) << lines[0].toStdString();
}

} // namespace
