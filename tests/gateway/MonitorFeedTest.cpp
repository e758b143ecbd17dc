#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "MonitorFeed.h"

namespace {

// Everything due to `id`, taken in pieces of at most `piece` bytes.
std::vector<uint8_t> Drain(TMonitorFeed& feed, TMonitorFeed::ClientId id, std::size_t piece)
{
    std::vector<uint8_t> out;
    for (auto due = feed.Due(id, piece); !due.empty(); due = feed.Due(id, piece)) {
        out.insert(out.end(), due.begin(), due.end());
        feed.Sent(id, due.size());
    }
    return out;
}

std::vector<uint8_t> Bytes(std::size_t n, uint8_t first)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(MonitorFeedTest, EachClientGetsTheBytesFedSinceItCameInBusOrder)
{
    TMonitorFeed feed(16);
    const auto early = feed.Add();
    const std::vector<uint8_t> request{0x11, 0x03, 0x00, 0x6B};
    feed.Feed(request.data(), request.size());
    const auto late = feed.Add();
    const std::vector<uint8_t> answer{0x11, 0x03, 0x02, 0x00};
    feed.Feed(answer.data(), answer.size());

    EXPECT_EQ(Drain(feed, early, 3), (std::vector<uint8_t>{0x11, 0x03, 0x00, 0x6B, 0x11, 0x03, 0x02, 0x00}));
    EXPECT_EQ(Drain(feed, late, 100), answer);
    EXPECT_EQ(feed.Backlog(early), 0U);
}

TEST(MonitorFeedTest, BytesAcrossTheRingsEndComeOutWhole)
{
    TMonitorFeed feed(10);
    const auto id = feed.Add();
    for (uint8_t round = 0; round < 5; ++round) {
        const auto bytes = Bytes(7, static_cast<uint8_t>(round * 7));
        feed.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(Drain(feed, id, 100), bytes) << "round " << int(round);
    }
}

TEST(MonitorFeedTest, AClientThatLagsTheWholeRingIsOverrunAndTheOthersGoOn)
{
    TMonitorFeed feed(8);
    const auto slow = feed.Add();
    const auto quick = feed.Add();
    std::vector<uint8_t> quickGot;
    for (uint8_t i = 0; i < 9; ++i) {
        feed.Feed(&i, 1);
        const auto got = Drain(feed, quick, 100);
        quickGot.insert(quickGot.end(), got.begin(), got.end());
    }
    EXPECT_TRUE(feed.Overrun(slow));
    EXPECT_TRUE(feed.Due(slow, 100).empty());
    EXPECT_FALSE(feed.Overrun(quick));
    EXPECT_EQ(quickGot, Bytes(9, 0));
}

TEST(MonitorFeedTest, OneFeedLargerThanTheRingOverrunsItsClientsButNotLaterOnes)
{
    TMonitorFeed feed(8);
    const auto id = feed.Add();
    const auto flood = Bytes(20, 0);
    feed.Feed(flood.data(), flood.size());
    EXPECT_TRUE(feed.Overrun(id));
    const auto later = feed.Add();
    const auto bytes = Bytes(5, 100);
    feed.Feed(bytes.data(), bytes.size());
    EXPECT_EQ(Drain(feed, later, 3), bytes);
}

TEST(MonitorFeedTest, UnknownAndRemovedClientsGetNothing)
{
    TMonitorFeed feed(8);
    const auto id = feed.Add();
    feed.Remove(id);
    const uint8_t byte = 1;
    feed.Feed(&byte, 1);
    EXPECT_TRUE(feed.Due(id, 10).empty());
    EXPECT_EQ(feed.Backlog(id), 0U);
    EXPECT_EQ(feed.Clients(), 0U);
}

} // namespace
