#include <gtest/gtest.h>

#include "MetricsPoll.h"
#include "ModbusPdu.h"
#include "Register.h"

namespace {

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kInterval = 10 * kSecond;
constexpr int kFirstStatusRow = 5;
constexpr int kLastStatusRow = 43;

uint16_t StatusStart()
{
    return TRegister::AddressOf(kFirstStatusRow);
}
uint16_t StatusQuantity()
{
    return static_cast<uint16_t>((TRegister::EndAddressOf(kLastStatusRow) - StatusStart()) / 2);
}

FrameRecord Answer(uint8_t unit, uint16_t start, uint16_t quantity, int64_t timeUs)
{
    FrameRecord frame;
    frame.direction = FrameDirection::Answer;
    frame.outcome = FrameOutcome::Ok;
    frame.slave = unit;
    frame.function = kReadHoldingRegisters;
    frame.start = start;
    frame.quantity = quantity;
    frame.timeUs = timeUs;
    return frame;
}

std::vector<uint8_t> UnitsOf(const std::vector<TMetricsPoll::Read>& reads)
{
    std::vector<uint8_t> units;
    for (const auto& read : reads) {
        EXPECT_EQ(read.function, kReadHoldingRegisters);
        units.push_back(read.unit);
    }
    return units;
}

TEST(MetricsPoll, ReadsIdentityOnceThenStatusWhenNoAnswerBroughtItWithinTheInterval)
{
    TMetricsPoll poll({4, 7}, kInterval);
    const auto first = poll.Due(0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].start, TRegister::AddressOf(0));
    EXPECT_EQ(first[0].quantity, 12);
    EXPECT_EQ(first[1].start, StatusStart());
    EXPECT_EQ(first[1].quantity, StatusQuantity());
    EXPECT_TRUE(poll.Due(kInterval - 1).empty());

    // Unit 4 answered both reads; another client read unit 7's status later.
    poll.OnFrame(Answer(4, first[0].start, first[0].quantity, kSecond));
    poll.OnFrame(Answer(4, StatusStart(), StatusQuantity(), kSecond));
    poll.OnFrame(Answer(7, StatusStart(), StatusQuantity(), 5 * kSecond));
    // 7's identity never came: it is asked for again with the status.
    EXPECT_EQ(UnitsOf(poll.Due(kInterval + kSecond)), (std::vector<uint8_t>{4}));
    EXPECT_EQ(UnitsOf(poll.Due(15 * kSecond)), (std::vector<uint8_t>{7, 7}));
    // Silent from now on: asked once per interval, not more.
    EXPECT_TRUE(poll.Due(20 * kSecond).empty());
    EXPECT_EQ(UnitsOf(poll.Due(21 * kSecond)), (std::vector<uint8_t>{4}));
}

TEST(MetricsPoll, UnitsLeftOutForWantOfRoomStayDue)
{
    TMetricsPoll poll({4, 7, 9}, kInterval);
    EXPECT_EQ(UnitsOf(poll.Due(0, 3)), (std::vector<uint8_t>{4, 4}));
    EXPECT_EQ(UnitsOf(poll.Due(kSecond, 4)), (std::vector<uint8_t>{7, 7, 9, 9}));
    EXPECT_TRUE(poll.Due(2 * kSecond).empty());
}

TEST(MetricsPoll, AnswersThatDoNotCoverTheStatusBlockDoNotPostponeIt)
{
    TMetricsPoll poll({4}, kInterval);
    poll.Due(0);
    poll.OnFrame(Answer(4, static_cast<uint16_t>(StatusStart() + 2), StatusQuantity(), kSecond));
    FrameRecord refused = Answer(4, StatusStart(), StatusQuantity(), kSecond);
    refused.outcome = FrameOutcome::Exception;
    poll.OnFrame(refused);
    EXPECT_EQ(poll.Due(kInterval).size(), 2u);
}

TEST(MetricsPoll, ParsesUnitListsAndIntervals)
{
    const struct {
        const char* text;
        bool ok;
        std::vector<uint8_t> units;
    } units[] = {
        {"1,2,5-8", true, {1, 2, 5, 6, 7, 8}},
        {"247", true, {247}},
        {"3,3,2-3", true, {3, 2}},
        {"0", false, {}},
        {"248", false, {}},
        {"3-1", false, {}},
        {"1,,2", false, {}},
        {"", false, {}},
        {"1;2", false, {}},
        {"-5", false, {}},
    };
    for (const auto& c : units) {
        std::vector<uint8_t> out{99};
        std::string error;
        EXPECT_EQ(TMetricsPoll::ParseUnits(c.text, out, error), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.units : std::vector<uint8_t>{99}) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
    const struct {
        const char* text;
        int64_t us; // 0: refused
    } intervals[] = {{"10", 10 * kSecond}, {"1.5", 1'500'000}, {"86400", 86400 * kSecond}, {"0.5", 0}, {"0", 0},
        {"abc", 0}, {"10s", 0}, {"nan", 0}, {"", 0}};
    for (const auto& c : intervals) {
        int64_t us = -1;
        std::string error;
        EXPECT_EQ(TMetricsPoll::ParseInterval(c.text, us, error), c.us != 0) << c.text;
        EXPECT_EQ(us, c.us != 0 ? c.us : -1) << c.text;
    }
}

} // namespace
