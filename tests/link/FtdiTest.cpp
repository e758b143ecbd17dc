/*
 * Drives the adapter class against a scripted driver that records its calls, so that no hardware
 * is needed. Each test opens the adapter, or leaves it closed on purpose, then sets statuses or
 * waiting bytes in the fake and looks at three things: the return value, the log lines and the
 * state left in the driver. A failing driver call closes the adapter, so a test that goes on after
 * a failure has to open it again. The setting tables and the line selection are plain data and are
 * tested without the driver.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "EnglishTexts.h"
#include "FakeFtdiDriver.h"
#include "Ftdi.h"

namespace {

// The member order matters: the adapter is built from the log and the driver, and the log's
// callback writes to the line list. Being declared last, the adapter is destroyed first, while all
// of these still exist.
class FtdiTest : public ::testing::Test {
protected:
    std::vector<std::string> lines;
    TLog log{[this](const std::string& line) { lines.push_back(line); }};
    FakeFtdiDriver driver;
    TFtdi adapter{log, driver};
};

// One row of the failure table. When failing is CallCount, no driver call gets an error status,
// and the script alone has to bring about the failure.
struct FailureCase {
    const char* what;
    FakeFtdiDriver::Call failing;
    std::function<void(FakeFtdiDriver&)> script; // further scripting (short reads, waiting bytes)
    std::function<bool(TFtdi&)> operation;
    std::vector<std::string> expectedLines;
};

// Enumerate's outcome is not looked at here, so the helper returns a fixed false to fit the
// table's check; the log lines and the closed adapter are what prove the failure.
bool EnumerateOp(TFtdi& adapter)
{
    std::vector<std::string> list;
    adapter.Enumerate(list);
    return false;
}

// Asks for 8 bytes whatever is waiting, so the script decides whether the read meets too few
// bytes, a driver error or a short delivery.
bool ReadEight(TFtdi& adapter)
{
    uint8_t buffer[8];
    return adapter.Read(buffer, 8);
}

bool WriteEight(TFtdi& adapter)
{
    const uint8_t frame[8] = {0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C};
    return adapter.Write(frame, 8);
}

// Sends the defaults through three driver calls (baud rate, data characteristics, flow control),
// so one operation serves three rows of the table.
bool ApplyDefaults(TFtdi& adapter)
{
    SerialSettings settings;
    adapter.DefaultSettings(settings);
    return adapter.ApplySettings(settings);
}

bool CountWaiting(TFtdi& adapter)
{
    uint32_t count = 0;
    return adapter.RxCount(count);
}

void Nothing(FakeFtdiDriver&)
{ }

TEST_F(FtdiTest, EachFailingDriverCallLogsItsTextOnceAndClosesTheAdapter)
{
    using C = FakeFtdiDriver;
    // The expected lines name the operation first and then the driver call that failed. A queue
    // status error met during a read gives two lines, one from the count and one from the read
    // that needed it.
    const FailureCase cases[] = {
        {"create list", C::CreateList, [](C& d) { d.AddNode("FT1234"); }, EnumerateOp,
            {" 0 - ERR: EnumerateDevices FT_CreateDeviceInfoList"}},
        {"get list", C::GetList, [](C& d) { d.AddNode("FT1234"); }, EnumerateOp,
            {" 0 - ERR: EnumerateDevices FT_GetDeviceInfoList"}},
        {"open", C::Open, Nothing, [](TFtdi& a) { return a.Open("FT1234"); }, {" 0 - ERR: Connect FT_OpenEx"}},
        {"purge after open", C::PurgeCall, Nothing, [](TFtdi& a) { return a.Open("FT1234"); },
            {" 0 - ERR: Connect FT_Purge"}},
        {"purge", C::PurgeCall, Nothing, [](TFtdi& a) { return a.Purge(); }, {" 0 - ERR: Purge FT_Purge"}},
        {"baud rate", C::Baud, Nothing, ApplyDefaults, {" 0 - ERR: SetSettings FT_SetBaudRate"}},
        {"data characteristics", C::Data, Nothing, ApplyDefaults, {" 0 - ERR: SetSettings FT_SetDataCharacteristics"}},
        {"flow control", C::Flow, Nothing, ApplyDefaults, {" 0 - ERR: SetSettings FT_SetFlowControl"}},
        {"queue status", C::Queue, Nothing, CountWaiting, {" 0 - ERR: RecvBufCount FT_GetQueueStatus"}},
        {"queue status seen from read", C::Queue, Nothing, ReadEight,
            {" 0 - ERR: RecvBufCount FT_GetQueueStatus", " 0 - ERR: Read RecvBufCount"}},
        {"read of 8 with 5 waiting", C::CallCount,
            [](C& d) {
                // Five bytes wait where eight are asked for, and the line names the buffer and not
                // FT_Read, although no driver call was given an error status.
                d.rx = {1, 2, 3, 4, 5};
            },
            ReadEight, {" 0 - ERR: Read Buffer zu leer"}},
        {"read", C::ReadCall, [](C& d) { d.rx.assign(8, 7); }, ReadEight, {" 0 - ERR: Read FT_Read"}},
        {"short read", C::CallCount,
            [](C& d) {
                // Eight bytes wait, so the count is sufficient, but the driver hands over only 6.
                // A short delivery counts as a failed FT_Read even though its status is good.
                d.rx.assign(8, 7);
                d.readDelivers = 6;
            },
            ReadEight, {" 0 - ERR: Read FT_Read"}},
        {"write", C::WriteCall, Nothing, WriteEight, {" 0 - ERR: Send FT_Write"}},
        {"short write", C::CallCount, [](C& d) { d.writeAccepts = 7; }, WriteEight, {" 0 - ERR: Send FT_Write"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // Replacing the fake in place keeps the adapter's link to it. The adapter is closed at
        // this point, so the new handle count of 0 is true.
        driver = FakeFtdiDriver{};
        ASSERT_TRUE(adapter.Open("FT1234"));
        // The adapter keeps its first failure, and opening it again does not clear that. Without
        // this call every later row would compare against the text of the first one.
        adapter.ClearFailure();
        // The script and the error status come after the successful Open, so they act only on the
        // operation under test. The two rows about opening therefore open a second time.
        c.script(driver);
        if (c.failing != C::CallCount)
            driver.status[c.failing] = C::kFailure;
        EXPECT_FALSE(c.operation(adapter));
        EXPECT_EQ(lines, c.expectedLines);
        // The first failure is kept for the caller, as its line says it.
        EXPECT_EQ(" 0 - " + adapter.Failure(), c.expectedLines.front());
        EXPECT_FALSE(adapter.IsOpen());
        // The handle must be given back to the driver as well; a closed flag alone would leave it
        // leaked.
        EXPECT_EQ(driver.openHandles, 0);
    }
}

// The texts are installed for as long as the local object lives. Only the sentence is translated;
// a line made of a driver call name has no entry and stays as it is.
TEST_F(FtdiTest, FailureLineComesInTheInstalledLanguageWhileDriverCallNamesStay)
{
    const EnglishTexts english{{"TFtdi", "Read Buffer zu leer", "Read buffer too empty"}};
    ASSERT_TRUE(adapter.Open("FT1234"));
    driver.rx = {1, 2, 3};
    EXPECT_FALSE(ReadEight(adapter));
    // The failed read has closed the adapter, and a write on a closed adapter would fail without
    // the line expected below.
    ASSERT_TRUE(adapter.Open("FT1234"));
    driver.status[FakeFtdiDriver::WriteCall] = FakeFtdiDriver::kFailure;
    EXPECT_FALSE(WriteEight(adapter));
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: Read buffer too empty", " 0 - ERR: Send FT_Write"}));
    // Two failures have happened since the start, and the first is still the one reported.
    EXPECT_EQ(adapter.Failure(), "ERR: Read buffer too empty");
}

// Found serials are added behind what the list already holds. An empty field and the literal text
// "(null)" give no entry, and a name of 16 characters is taken whole without needing a zero byte.
TEST_F(FtdiTest, EnumerateAppendsSerialNumbersAndSkipsEmptyAndNullFields)
{
    driver.AddNode("FT1234");
    driver.AddNode("ABCDEFGHIJKLMNOP"); // fills the whole field, no zero byte
    driver.AddNode(""); // field begins with a zero byte
    driver.AddNode("(null)");
    driver.AddNode("FT9");
    std::vector<std::string> list{"already there"};
    adapter.Enumerate(list);
    EXPECT_EQ(list, (std::vector<std::string>{"already there", "FT1234", "ABCDEFGHIJKLMNOP", "FT9"}));
    EXPECT_TRUE(lines.empty());
}

TEST_F(FtdiTest, EnumerateWithoutAdaptersLeavesListAloneAndLogsNothing)
{
    std::vector<std::string> list{"old"};
    adapter.Enumerate(list);
    EXPECT_EQ(list, (std::vector<std::string>{"old"}));
    EXPECT_TRUE(lines.empty());
    // With a count of zero the second driver call is left out altogether.
    EXPECT_EQ(driver.Count(FakeFtdiDriver::GetList), 0);
}

TEST_F(FtdiTest, EnumerateReadsNoMoreNodesThanItAllocated)
{
    driver.AddNode("FT1");
    driver.AddNode("FT2");
    // Two nodes are allocated from the first count, then the driver claims 50. Trusting the second
    // number would read 48 nodes past the end.
    driver.reportedNodes = 50; // a driver that overstates the count it filled
    std::vector<std::string> list;
    adapter.Enumerate(list);
    EXPECT_EQ(list, (std::vector<std::string>{"FT1", "FT2"}));
}

TEST_F(FtdiTest, OpenPassesSerialBySerialNumberAndPurgesBothBuffers)
{
    ASSERT_TRUE(adapter.Open("FT1234"));
    EXPECT_TRUE(adapter.IsOpen());
    EXPECT_EQ(driver.openedWith, "FT1234");
    // In the driver's interface, flag 1 means opening by serial number, and mask 3 joins the
    // receive bit 1 with the transmit bit 2.
    EXPECT_EQ(driver.openFlags, 1u);
    EXPECT_EQ(driver.purgeMask, 3u);
    EXPECT_EQ(driver.calls, (std::vector<FakeFtdiDriver::Call>{FakeFtdiDriver::Open, FakeFtdiDriver::PurgeCall}));
}

TEST_F(FtdiTest, OpenClosesThePreviousAdapterFirst)
{
    ASSERT_TRUE(adapter.Open("FT1234"));
    ASSERT_TRUE(adapter.Open("FT1234"));
    EXPECT_EQ(driver.openHandles, 1);
    // One close for two opens leaves exactly one handle, so opening again does not leak the
    // earlier one.
    EXPECT_EQ(driver.Count(FakeFtdiDriver::CloseCall), 1);
}

TEST_F(FtdiTest, OpenWithUnknownSerialLogsAndStaysClosed)
{
    EXPECT_FALSE(adapter.Open("NOSUCH"));
    EXPECT_FALSE(adapter.IsOpen());
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: Connect FT_OpenEx"}));
}

TEST_F(FtdiTest, OpenPassesAtMost63Characters)
{
    const std::string longSerial(100, 'S');
    // The fake knows no such serial, so the open fails; what counts is the text that reached the
    // driver, cut from 100 characters to 63.
    EXPECT_FALSE(adapter.Open(longSerial));
    EXPECT_EQ(driver.openedWith, std::string(63, 'S'));
}

TEST_F(FtdiTest, ApplySettingsPassesEveryFieldUnchanged)
{
    ASSERT_TRUE(adapter.Open("FT1234"));
    SerialSettings settings;
    adapter.DefaultSettings(settings);
    EXPECT_EQ(settings.baudRate, 57600u);
    EXPECT_EQ(settings.wordLength, 8);
    EXPECT_EQ(settings.stopBits, 0);
    EXPECT_EQ(settings.parity, 0);
    EXPECT_EQ(settings.flowControl, 0);
    // The rows used are 75000 baud, odd parity (1) from 8O1 and two stop bits (2) from 8N2, so
    // each value differs from its default and a dropped field would show.
    settings.baudRate = kLineSpeeds[6].baudRate;
    settings.parity = kLineFormats[3].parity;
    settings.stopBits = kLineFormats[1].stopBits;
    ASSERT_TRUE(adapter.ApplySettings(settings));
    EXPECT_EQ(driver.baudRate, 75000u);
    EXPECT_EQ(driver.wordLength, 8);
    EXPECT_EQ(driver.parity, 1);
    EXPECT_EQ(driver.stopBits, 2);
    EXPECT_EQ(driver.flowControl, 0);
    EXPECT_EQ(driver.xon, 0);
    EXPECT_EQ(driver.xoff, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(FtdiTest, SettingTablesHoldTheChoiceBoxRows)
{
    const uint32_t baud[8] = {2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200};
    ASSERT_EQ(kLineSpeedCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kLineSpeeds[i].baudRate, baud[i]) << "row " << i;
    const uint32_t parityStop[4][2] = {{0, 0}, {0, 2}, {2, 0}, {1, 0}}; // even is row 2, odd row 3
    const char* names[4] = {"8N1", "8N2", "8E1", "8O1"};
    ASSERT_EQ(kLineFormatCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kLineFormats[i].parity, parityStop[i][0]) << "row " << i;
        EXPECT_EQ(kLineFormats[i].stopBits, parityStop[i][1]) << "row " << i;
        EXPECT_STREQ(kLineFormats[i].name, names[i]) << "row " << i;
    }
    // The tables' default row is 9600 baud, which is separate from the 57600 that DefaultSettings
    // fills in.
    EXPECT_EQ(kLineSpeeds[kDefaultLineSpeed].baudRate, 9600u);
    EXPECT_STREQ(kLineFormats[kDefaultLineFormat].name, "8N1");
}

TEST_F(FtdiTest, SelectLineTakesTableRowsOnlyAndLeavesTheRestAlone)
{
    SerialSettings settings;
    // A word length of 7 occurs in no table row, so finding it afterwards proves that the
    // selection left it alone.
    settings.wordLength = 7;
    ASSERT_TRUE(SelectLine(settings, 7, 2));
    EXPECT_EQ(settings.baudRate, 115200u);
    EXPECT_EQ(settings.parity, 2);
    EXPECT_EQ(settings.stopBits, 0);
    EXPECT_EQ(settings.wordLength, 7);
    // These are the indexes just outside each table, which has 8 speeds and 4 formats. A refusal
    // must not change even the half whose index was valid.
    for (const auto& [speed, format] : {std::pair{-1, 0}, std::pair{8, 0}, std::pair{0, -1}, std::pair{0, 4}}) {
        SerialSettings untouched = settings;
        EXPECT_FALSE(SelectLine(untouched, speed, format)) << speed << " " << format;
        EXPECT_EQ(untouched.baudRate, 115200u);
        EXPECT_EQ(untouched.parity, 2);
    }
}

TEST_F(FtdiTest, CallsOnAClosedAdapterFailSilently)
{
    SerialSettings settings;
    // The marker 99 must survive, since a closed adapter has no count to report.
    uint32_t count = 99;
    uint8_t buffer[4] = {};
    EXPECT_FALSE(adapter.ApplySettings(settings));
    EXPECT_FALSE(adapter.RxCount(count));
    EXPECT_FALSE(adapter.Read(buffer, 4));
    EXPECT_FALSE(adapter.Write(buffer, 4));
    EXPECT_FALSE(adapter.Purge());
    adapter.Close();
    EXPECT_EQ(count, 99u);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(FtdiTest, ReadTakesExactlyTheCountedBytes)
{
    ASSERT_TRUE(adapter.Open("FT1234"));
    driver.rx = {0x10, 0x20, 0x30, 0x40, 0x50};
    uint32_t count = 0;
    ASSERT_TRUE(adapter.RxCount(count));
    // The count is asked for first because a read wanting more than is waiting fails and closes
    // the adapter.
    EXPECT_EQ(count, 5u);
    uint8_t buffer[5] = {};
    ASSERT_TRUE(adapter.Read(buffer, 5));
    EXPECT_EQ(ByteArray(buffer, buffer + 5), (ByteArray{0x10, 0x20, 0x30, 0x40, 0x50}));
    EXPECT_TRUE(adapter.IsOpen());
}

TEST_F(FtdiTest, FailedRxCountLeavesTheCountUntouched)
{
    ASSERT_TRUE(adapter.Open("FT1234"));
    driver.status[FakeFtdiDriver::Queue] = FakeFtdiDriver::kFailure;
    uint32_t count = 77;
    EXPECT_FALSE(adapter.RxCount(count));
    EXPECT_EQ(count, 77u);
}

TEST_F(FtdiTest, DestructionClosesAnOpenAdapter)
{
    // This driver outlives the inner scope, so its handle count can still be read after the
    // adapter is gone.
    FakeFtdiDriver other;
    {
        TFtdi local(log, other);
        ASSERT_TRUE(local.Open("FT1234"));
    }
    EXPECT_EQ(other.openHandles, 0);
}

} // namespace
