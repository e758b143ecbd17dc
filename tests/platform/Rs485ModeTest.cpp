#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Rs485Mode.h"

#ifdef __linux__
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// A driver that answers each call as scripted and remembers what it was asked to set.
struct ScriptedDriver {
    int setError = 0;
    int getError = 0;
    TRs485Mode::State keeps; // what the read-back gives
    std::vector<TRs485Mode::State> asked;

    TRs485Mode::Calls Calls()
    {
        return {[this](int, const TRs485Mode::State& wanted) {
                    asked.push_back(wanted);
                    return setError;
                },
            [this](int, TRs485Mode::State& got) {
                got = keeps;
                return getError;
            }};
    }
};

struct RefusalCase {
    const char* name;
    int setError;
    int getError;
    bool keptEnabled;
    const char* messagePart;
};

class Rs485ModeRefusalTest : public testing::TestWithParam<RefusalCase> { };

TEST_P(Rs485ModeRefusalTest, FailsWithItsReasonAndLeavesKeptAlone)
{
    const RefusalCase& c = GetParam();
    ScriptedDriver driver;
    driver.setError = c.setError;
    driver.getError = c.getError;
    driver.keeps.enabled = c.keptEnabled;
    const TRs485Mode mode(driver.Calls());
    TRs485Mode::State kept;
    kept.delayAfterMs = 77;
    std::string message;
    EXPECT_FALSE(mode.Enable(3, "/dev/ttyS1", 0, 0, kept, message));
    EXPECT_NE(message.find("/dev/ttyS1"), std::string::npos) << message;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_EQ(kept.delayAfterMs, 77U);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Rs485ModeRefusalTest,
    testing::Values(RefusalCase{"NoSuchIoctl", ENOTTY, 0, true, "ohne --rs485"},
        RefusalCase{"NotForThisPort", EINVAL, 0, true, "ohne --rs485"},
        RefusalCase{"OtherError", EIO, 0, true, "nicht eingeschaltet"},
        RefusalCase{"ReadBackFails", 0, EIO, true, "nicht zurückzulesen"},
        RefusalCase{"DriverKeptItOff", 0, 0, false, "nicht eingeschaltet"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(Rs485ModeTest, AsksForRtsHighWhileSendingAndSaysWhatTheDriverKept)
{
    ScriptedDriver driver;
    driver.keeps = {true, true, false, 2, 3};
    const TRs485Mode mode(driver.Calls());
    TRs485Mode::State kept;
    std::string message;
    ASSERT_TRUE(mode.Enable(3, "/dev/ttyS1", 2, 3, kept, message)) << message;
    ASSERT_EQ(driver.asked.size(), 1U);
    EXPECT_TRUE(driver.asked[0].enabled);
    EXPECT_TRUE(driver.asked[0].rtsOnSend);
    EXPECT_FALSE(driver.asked[0].rtsAfterSend);
    EXPECT_EQ(driver.asked[0].delayBeforeMs, 2U);
    EXPECT_EQ(driver.asked[0].delayAfterMs, 3U);
    EXPECT_TRUE(kept.enabled);
    EXPECT_EQ(
        message, "RS485-Modus an /dev/ttyS1: RTS beim Senden an, danach aus, Verzögerung vorher 2 ms, nachher 3 ms.");
}

TEST(Rs485ModeTest, SaysWhereTheDriverChangedTheDelays)
{
    ScriptedDriver driver;
    driver.keeps = {true, true, false, 100, 100}; // the kernel caps each delay
    const TRs485Mode mode(driver.Calls());
    TRs485Mode::State kept;
    std::string message;
    ASSERT_TRUE(mode.Enable(3, "/dev/ttyS1", 500, 100, kept, message)) << message;
    EXPECT_EQ(kept.delayBeforeMs, 100U);
    EXPECT_NE(message.find("Verzögerung vorher 100 ms"), std::string::npos) << message;
    EXPECT_NE(message.find("verlangt: vorher 500 ms, nachher 100 ms"), std::string::npos) << message;
}

#ifdef __linux__
// The real ioctls on a pseudo-terminal, whose driver has no RS485 mode: refused with the reason,
// and the terminal goes on carrying bytes.
TEST(Rs485ModeTest, RealCallOnAPseudoTerminalIsRefusedCleanly)
{
    int master = -1;
    int slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    const TRs485Mode mode;
    TRs485Mode::State kept;
    std::string message;
    EXPECT_FALSE(mode.Enable(slave, "/dev/pts/x", 0, 0, kept, message));
    EXPECT_NE(message.find("kennt keinen RS485-Modus"), std::string::npos) << message;
    EXPECT_FALSE(kept.enabled);
    const char byte = 'x';
    EXPECT_EQ(::write(master, &byte, 1), 1);
    char got = 0;
    EXPECT_EQ(::read(slave, &got, 1), 1);
    EXPECT_EQ(got, 'x');
    ::close(slave);
    ::close(master);
}
#endif

} // namespace
