#include <gtest/gtest.h>

#ifdef _WIN32
// These tests play the controller on a socat pseudo-terminal; on Windows the COM port path is
// exercised by tests/windows against the simulator behind a wine COM port.
TEST(QtSerialDriverTest, NeedsAPseudoTerminal)
{
    GTEST_SKIP() << "pseudo-terminals exist on Linux only; the COM path runs in tests/windows";
}
#else

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "EngineFixture.h"
#include "Frames.h"
#include "Ftdi.h"
#include "Paket.h"
#include "QtApplication.h"
#include "QtSerialDriver.h"

namespace {

// A pseudo-terminal pair made by socat: the program opens one end as its adapter,
// the test plays the controller on the other end.
class PtyPair {
public:
    // (Re)starts socat with a fresh pair under the same paths.
    bool Start()
    {
        Kill();
        if (far >= 0)
            ::close(far);
        far = -1;
        received.clear();
        if (!dir.isValid())
            return false;
        socat.setProcessChannelMode(QProcess::MergedChannels);
        socat.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + AdapterPath(), "pty,raw,echo=0,link=" + FarPath()});
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        while (clock.elapsed() < 5000 && !output.contains("starting data transfer loop")) {
            if (!socat.waitForReadyRead(100) && socat.state() == QProcess::NotRunning)
                return false;
            output += socat.readAll();
        }
        if (!QFileInfo::exists(AdapterPath()) || !QFileInfo::exists(FarPath()))
            return false;
        far = ::open(FarPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (far < 0)
            return false;
        termios raw{};
        ::tcgetattr(far, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(far, TCSANOW, &raw);
        return true;
    }
    ~PtyPair()
    {
        if (far >= 0)
            ::close(far);
        Kill();
    }
    void Kill()
    {
        if (socat.state() != QProcess::NotRunning) {
            socat.kill();
            socat.waitForFinished(2000);
        }
    }
    QString AdapterPath() const { return dir.filePath("adapter"); }
    QString FarPath() const { return dir.filePath("controller"); }

    // The controller's side: collects what the program sent, answers with written bytes.
    void Receive()
    {
        uint8_t chunk[256];
        ssize_t n = 0;
        while (far >= 0 && (n = ::read(far, chunk, sizeof chunk)) > 0)
            received.insert(received.end(), chunk, chunk + n);
    }
    void Send(const ByteArray& bytes) { ASSERT_EQ(::write(far, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    ByteArray received;

private:
    QTemporaryDir dir;
    QProcess socat;
    int far = -1;
};

// Waits for the next 10 ms tick of a paced loop.
void Pace(QElapsedTimer& clock, int tick)
{
    const qint64 due = 10LL * tick - clock.elapsed();
    if (due > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(due));
}

class QtSerialDriverTest : public EngineFixture<TQtSerialDriver> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Start()) << "socat did not make a pseudo-terminal pair";
        registers.InvalidateAll();
    }

    void OpenAdapter(uint32_t baudRate)
    {
        ASSERT_TRUE(adapter.Open(pty.AdapterPath().toStdString()));
        SerialSettings settings;
        adapter.DefaultSettings(settings);
        settings.baudRate = baudRate;
        ASSERT_TRUE(adapter.ApplySettings(settings));
    }

    // Ticks the engine every 10 ms; once the controller end has the whole request it answers
    // with `answer`, then `afterAnswer` is called on every tick with the ticks since the answer.
    // Between ticks the Qt event loop runs, as under the window's timer.
    int Run(const ByteArray& expectedRequest, const ByteArray& answer, const std::function<void(int)>& afterAnswer = {})
    {
        QElapsedTimer clock;
        clock.start();
        int answeredOn = 0;
        for (int t = 1; t <= 300; ++t) {
            pty.Receive();
            if (answeredOn == 0 && pty.received.size() >= expectedRequest.size()) {
                EXPECT_EQ(pty.received, expectedRequest);
                pty.Send(answer);
                answeredOn = t;
            }
            if (answeredOn != 0 && afterAnswer)
                afterAnswer(t - answeredOn);
            QCoreApplication::processEvents();
            paket.Tick();
            if (!paket.IsBusy())
                return t;
            Pace(clock, t);
        }
        return -1;
    }

    // The adapter lets go of the pseudo-terminal before socat ends.
    void TearDown() override { adapter.Close(); }

    PtyPair pty;
};

TEST_F(QtSerialDriverTest, EngineReadsRowsAndWritesARowOverAPseudoTerminal)
{
    OpenAdapter(kLineSpeeds[6].baudRate); // 75000 baud
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    EXPECT_GT(Run(kReadRequest, kReadResponse), 0);
    ASSERT_TRUE(paket.IsDone());
    for (int row = 0; row <= 4; ++row)
        EXPECT_TRUE(registers.IsValid(row)) << "row " << row;
    uint16_t identification = 0;
    ASSERT_TRUE(registers.GetU16(1, identification));
    EXPECT_EQ(identification, 0xA7C9);
    paket.Acknowledge();

    pty.received.clear();
    ASSERT_TRUE(registers.SetU16(45, 1));
    ASSERT_TRUE(paket.WriteRange(&registers, 200, 45, 45));
    EXPECT_GT(Run(kWriteRequest, kWriteResponse), 0);
    EXPECT_TRUE(paket.IsDone());
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(adapter.IsOpen());
}

TEST_F(QtSerialDriverTest, FarEndClosingMidTransactionClosesTheAdapterWithItsLogLine)
{
    // Closed at once after part of the answer, or a little later when that part has been counted.
    for (int closeAfterTicks : {0, 2}) {
        SCOPED_TRACE(closeAfterTicks);
        lines.clear();
        ASSERT_TRUE(pty.Start());
        OpenAdapter(kLineSpeeds[2].baudRate);
        ASSERT_TRUE(paket.ReadRange(&registers, 40, 0, 4));
        const ByteArray firstPart(kReadResponse.begin(), kReadResponse.begin() + 10);
        const int endTick = Run(kReadRequest, firstPart, [&](int ticksSinceAnswer) {
            if (ticksSinceAnswer == closeAfterTicks)
                pty.Kill();
        });
        EXPECT_GT(endTick, 0);
        EXPECT_TRUE(paket.State() == PaketState::TimedOut || paket.State() == PaketState::Invalid);
        EXPECT_FALSE(adapter.IsOpen());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind(" 0 - ERR: ", 0), 0u) << lines[0];
        EXPECT_FALSE(registers.IsValid(0));
        EXPECT_FALSE(paket.ReadRange(&registers, 40, 0, 4)); // no link left
    }
}

TEST_F(QtSerialDriverTest, AcceptsTheLineSettingsOfTheTablesThatAPtyCanTake)
{
    OpenAdapter(9600);
    for (const LineSpeed& speed : kLineSpeeds) {
        SerialSettings settings;
        adapter.DefaultSettings(settings);
        settings.baudRate = speed.baudRate;
        EXPECT_TRUE(adapter.ApplySettings(settings)) << speed.baudRate;
    }
    // Even parity is refused by a pseudo-terminal itself, so only the other rows are tried here.
    for (int row : {0, 1, 3}) {
        SerialSettings settings;
        adapter.DefaultSettings(settings);
        settings.parity = kLineFormats[row].parity;
        settings.stopBits = kLineFormats[row].stopBits;
        EXPECT_TRUE(adapter.ApplySettings(settings)) << "row " << row;
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(QtSerialDriverTest, QueueCountAndReadTakeWhatTheEventLoopHasRead)
{
    OpenAdapter(kLineSpeeds[5].baudRate);
    pty.Send({1, 2, 3, 4, 5});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint32_t count = 0;
    ASSERT_TRUE(adapter.RxCount(count));
    EXPECT_EQ(count, 0u) << "only the event loop reads the port";
    QElapsedTimer clock;
    clock.start();
    while (count < 5 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(adapter.RxCount(count));
    }
    ASSERT_EQ(count, 5u);
    uint8_t buffer[5] = {};
    ASSERT_TRUE(adapter.Read(buffer, 5));
    EXPECT_EQ(ByteArray(buffer, buffer + 5), (ByteArray{1, 2, 3, 4, 5}));
    EXPECT_TRUE(adapter.Purge());
}

TEST_F(QtSerialDriverTest, DriverRefusesWhatItCannotDo)
{
    IFtdiDriver::Handle handle = 0;
    EXPECT_EQ(driver.OpenEx("/nonexistent/ttyUSB9", IFtdiDriver::kOpenBySerialNumber, handle),
        TQtSerialDriver::kDeviceNotFound);
    EXPECT_EQ(driver.OpenEx("", IFtdiDriver::kOpenBySerialNumber, handle), TQtSerialDriver::kDeviceNotFound);
    EXPECT_EQ(handle, 0u);
    uint32_t count = 0;
    EXPECT_EQ(driver.GetQueueStatus(12345, count), TQtSerialDriver::kInvalidHandle);
    EXPECT_EQ(driver.Close(12345), TQtSerialDriver::kInvalidHandle);

    ASSERT_EQ(driver.OpenEx(pty.AdapterPath().toLocal8Bit().constData(), IFtdiDriver::kOpenBySerialNumber, handle),
        IFtdiDriver::kOk);
    EXPECT_EQ(driver.SetDataCharacteristics(handle, 8, 0, 5), TQtSerialDriver::kInvalidParameter); // no parity 5
    EXPECT_EQ(driver.SetDataCharacteristics(handle, 8, 1, 0), TQtSerialDriver::kInvalidParameter); // 1.5 stop bits
    EXPECT_EQ(driver.SetDataCharacteristics(handle, 9, 0, 0), TQtSerialDriver::kInvalidParameter);
    EXPECT_EQ(driver.SetFlowControl(handle, 0x0200, 0, 0), TQtSerialDriver::kInvalidParameter); // DTR/DSR
    EXPECT_EQ(driver.SetBaudRate(handle, 0), TQtSerialDriver::kInvalidParameter);
    EXPECT_EQ(driver.Close(handle), IFtdiDriver::kOk);
    EXPECT_EQ(driver.Close(handle), TQtSerialDriver::kInvalidHandle);
}

TEST_F(QtSerialDriverTest, OpenFailureIsLoggedByTheAdapter)
{
    EXPECT_FALSE(adapter.Open("/nonexistent/ttyUSB9"));
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: Connect FT_OpenEx"}));
}

// The system's ports as a stand-in lists them: there is no USB adapter on the test machine.
using PortEntry = TQtSerialDriver::PortEntry;

class ListedPortsDriver : public TQtSerialDriver {
public:
    std::vector<PortEntry> ports;

protected:
    std::vector<PortEntry> AvailablePorts() const override { return ports; }
};

// The adapter list over a made-up set of system ports: FTDI adapters by a serial number that
// is unique and fits the node's 16 characters, then every other port by its device path (or,
// without a path, its name), in the system's order; each listed text opens its own port.
TEST_F(QtSerialDriverTest, ListsFtdiBySerialThenEveryOtherPortByPathAndEachTextOpensItsPort)
{
    struct Row {
        PortEntry port;
        const char* listedAs;
    };
    const Row rows[] = {
        {{"ttyUSB0", true, 0x0403, 0x6001, "FT1234AB", "FT232R USB UART", "/dev/ttyUSB0", "FTDI"}, "FT1234AB"},
        {{"ttyUSB1", true, 0x0403, 0x6001, "", "FTDI without serial", "/dev/ttyUSB1", "FTDI"}, "/dev/ttyUSB1"},
        {{"ttyUSB2", true, 0x0403, 0x6015, "A1B2C3D4E5F6G7H8I9J0", "FTDI, 20-character serial", "/dev/ttyUSB2", ""},
            "/dev/ttyUSB2"},
        {{"ttyUSB3", true, 0x10C4, 0xEA60, "0001", "CP2102 first", "/dev/ttyUSB3", "Silicon Labs"}, "/dev/ttyUSB3"},
        {{"ttyUSB4", true, 0x10C4, 0xEA60, "0001", "CP2102 second", "/dev/ttyUSB4", "Silicon Labs"}, "/dev/ttyUSB4"},
        {{"ttyUSB5", true, 0x1A86, 0x7523, "", "CH340 serial converter", "/dev/ttyUSB5", ""}, "/dev/ttyUSB5"},
        {{"ttyUSB6", true, 0x10C4, 0xEA60, "8e2a3b4c5d6e7f8091a2b3c4", "CP2102N", "/dev/ttyUSB6", ""}, "/dev/ttyUSB6"},
        {{"ttyUSB7", true, 0x0403, 0x6001, "DUP00001", "FTDI twin one", "/dev/ttyUSB7", ""}, "/dev/ttyUSB7"},
        {{"ttyUSB8", true, 0x0403, 0x6001, "DUP00001", "FTDI twin two", "/dev/ttyUSB8", ""}, "/dev/ttyUSB8"},
        {{"ttyS0", false, 0, 0, "", "", "/dev/ttyS0", ""}, "/dev/ttyS0"},
        {{"COM3", true, 0x0403, 0x6001, "", "USB Serial Port", "\\\\.\\COM3", "FTDI"}, "COM3"},
    };
    std::vector<PortEntry> ports;
    for (const Row& row : rows)
        ports.push_back(row.port);

    const std::vector<TQtSerialDriver::ListedPort> listing = TQtSerialDriver::Listing(ports);
    std::vector<std::string> texts;
    for (const auto& listed : listing)
        texts.push_back(listed.text.toStdString());
    std::vector<std::string> expected = {"FT1234AB"};
    for (const Row& row : rows) {
        if (std::string(row.listedAs) != "FT1234AB")
            expected.push_back(row.listedAs);
    }
    EXPECT_EQ(texts, expected);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port.description.toStdString());
        EXPECT_EQ(TQtSerialDriver::Resolve(ports, QString::fromLatin1(row.listedAs)), row.port.location);
    }
    EXPECT_EQ(TQtSerialDriver::Resolve(ports, QStringLiteral("/tmp/sim/window")), QStringLiteral("/tmp/sim/window"))
        << "a path given on the command line opens as it is";
    EXPECT_EQ(
        listing[0].details, QStringLiteral("FT232R USB UART, FTDI, 0403:6001, Seriennummer FT1234AB, /dev/ttyUSB0"));
}

// The driver's nodes carry the listed text in the serial field (filled completely where it
// has 16 characters) and the port's details in the description; opening the text opens the port.
TEST_F(QtSerialDriverTest, NodesCarryTheListedTextAndOpeningItOpensThatPort)
{
    ListedPortsDriver listing;
    listing.ports = {
        {"ttyS0", false, 0, 0, "", "", "/dev/ttyS0", ""},
        {"ttyUSB0", true, 0x0403, 0x6001, "A1B2C3D4E5F6G7H8", "USB-RS485", "/dev/ttyUSB0", "FTDI"},
        {"window", true, 0x0403, 0x6015, "FT5XK2", "USB-RS485 on the test's pty", pty.AdapterPath(), ""},
    };
    TFtdi listingAdapter(log, listing);
    std::vector<std::string> texts;
    std::vector<std::string> details;
    listingAdapter.Enumerate(texts, &details);
    EXPECT_EQ(texts, (std::vector<std::string>{"A1B2C3D4E5F6G7H8", "FT5XK2", "/dev/ttyS0"}));
    ASSERT_EQ(details.size(), 3u);
    // The description field holds 63 characters and a terminating zero.
    EXPECT_EQ(details[0], "USB-RS485, FTDI, 0403:6001, Seriennummer A1B2C3D4E5F6G7H8, /dev");
    EXPECT_EQ(details[2], "/dev/ttyS0");

    uint32_t count = 0;
    ASSERT_EQ(listing.CreateDeviceInfoList(count), IFtdiDriver::kOk);
    ASSERT_EQ(count, 3u);
    std::vector<uint8_t> nodes(count * IFtdiDriver::kNodeSize, 0xEE);
    ASSERT_EQ(listing.GetDeviceInfoList(nodes.data(), count), IFtdiDriver::kOk);
    EXPECT_EQ(std::memcmp(&nodes[16], "A1B2C3D4E5F6G7H8", 16), 0);
    EXPECT_EQ(nodes[32], 'U'); // the description follows the serial number field
    EXPECT_EQ((ByteArray{nodes[8], nodes[9], nodes[10], nodes[11]}), (ByteArray{0x01, 0x60, 0x03, 0x04}));

    EXPECT_TRUE(listingAdapter.Open("FT5XK2"));
    pty.Send({0x55});
    uint32_t waiting = 0;
    QElapsedTimer clock;
    clock.start();
    while (waiting == 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(listingAdapter.RxCount(waiting));
    }
    EXPECT_EQ(waiting, 1u);
    EXPECT_TRUE(lines.empty());
}

} // namespace
#endif
