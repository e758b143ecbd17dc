#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnglishTexts.h"
#include "ForeignMasterWatch.h"
#include "Frames.h"

namespace {

constexpr int64_t kFrameGapUs = 100000; // far above the splitter's silence

// Our read of slave 2 goes out and is heard back, then another master reads slave 5 with
// function 3 twice; the line after each frame is the next one, or the closing read.
std::vector<std::string> Warnings()
{
    std::vector<std::string> lines;
    TForeignMasterWatch watch([&](const std::string& line) { lines.push_back(line); });
    const ByteArray foreign = WithCrc({0x05, 0x03, 0x00, 0x01, 0x00, 0x02});
    int64_t now = 0;
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadResponse.data(), kReadResponse.size(), false, now += kFrameGapUs);
    for (int i = 0; i < 2; ++i)
        watch.OnBytes(foreign.data(), foreign.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now += kFrameGapUs);
    EXPECT_EQ(watch.ForeignRequests(), 2u);
    return lines;
}

TEST(ForeignMasterWatchTest, WarnsOnceOfARequestItDidNotSendNamingSlaveAndFunctionInTheInstalledLanguage)
{
    EXPECT_EQ(Warnings(),
        std::vector<std::string>{
            "Ein zweiter Master sendet auf dem Bus (Anfrage an Slave 5, Funktion 3); Antworten können gestört sein. "
            "\"Mithören\" im Datenverkehr zeigt, was auf dem Bus geschieht."});
    const EnglishTexts english{{"TForeignMasterWatch",
        "Ein zweiter Master sendet auf dem Bus (Anfrage an Slave %1, Funktion %2); Antworten können gestört sein. "
        "\"Mithören\" im Datenverkehr zeigt, was auf dem Bus geschieht.",
        "A second master is sending on the bus (request to slave %1, function %2)."}};
    EXPECT_EQ(Warnings(),
        std::vector<std::string>{"A second master is sending on the bus (request to slave 5, function 3)."});
}

// A new connection resets the watch (the window and kmm do so at each connect): the second
// master is warned of again, and its requests are counted afresh.
TEST(ForeignMasterWatchTest, WarnsAgainAfterAReconnect)
{
    std::vector<std::string> lines;
    TForeignMasterWatch watch([&](const std::string& line) { lines.push_back(line); });
    const ByteArray first = WithCrc({0x05, 0x03, 0x00, 0x01, 0x00, 0x02});
    const ByteArray second = WithCrc({0x06, 0x04, 0x00, 0x10, 0x00, 0x01});
    int64_t now = 0;
    watch.OnBytes(first.data(), first.size(), false, now);
    watch.OnBytes(first.data(), first.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now += kFrameGapUs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(watch.ForeignRequests(), 2u);

    watch.Reset();
    EXPECT_FALSE(watch.Warned());
    EXPECT_EQ(watch.ForeignRequests(), 0u);
    watch.OnBytes(second.data(), second.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now += kFrameGapUs);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("(Anfrage an Slave 6, Funktion 4)"), std::string::npos) << lines[1];
    EXPECT_TRUE(watch.Warned());
    EXPECT_EQ(watch.ForeignRequests(), 1u);
}

} // namespace

// Garbage, as from a wrong line rate, holds a run of the shape of a request now and then (about
// one in 20 MB of random bytes): one found right after skipped bytes is more garbage, also where
// it closes our unanswered read. The same request after silence is a second master's.
TEST(ForeignMasterWatchTest, ARequestShapedRunInsideGarbageIsNoSecondMaster)
{
    const ByteArray garbage(40, 0xFF);
    const ByteArray shaped = WithCrc({0x0E, 0x06, 0xC6, 0x85, 0x5C, 0xB8});
    ByteArray burst = garbage;
    burst.insert(burst.end(), shaped.begin(), shaped.end());
    burst.insert(burst.end(), garbage.begin(), garbage.end());
    std::vector<std::string> lines;
    TForeignMasterWatch watch([&](const std::string& line) { lines.push_back(line); });
    int64_t now = 0;
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now);
    watch.OnBytes(burst.data(), burst.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now += kFrameGapUs);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(watch.ForeignRequests(), 0u);

    watch.OnBytes(garbage.data(), garbage.size(), false, now += kFrameGapUs);
    watch.OnBytes(shaped.data(), shaped.size(), false, now += kFrameGapUs);
    watch.OnBytes(kReadRequest.data(), kReadRequest.size(), true, now += kFrameGapUs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(Anfrage an Slave 14, Funktion 6)"), std::string::npos) << lines[0];
}
