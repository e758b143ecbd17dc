#include "BusEngine.h"

#include <gtest/gtest.h>

#include "BusFixture.h"
#include "ModbusPdu.h"

namespace {

constexpr int64_t kWaitUs = 200000;
const ByteArray kReadPdu = WithoutCrc(ByteArray(kReadRequest.begin() + 1, kReadRequest.end()));

struct RecordingObserver : IFrameObserver {
    std::vector<FrameRecord> frames;
    void OnFrame(const FrameRecord& frame) override { frames.push_back(frame); }
};

TEST(BusEngineTest, SendsTheRtuFrameAndCompletesTheAnswerByItsLength)
{
    BusFixture bus;
    RecordingObserver observer;
    bus.engine.SetFrameObserver(&observer, "bus");
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    EXPECT_FALSE(bus.engine.Poll(outcome));
    ASSERT_EQ(bus.client.writes.size(), 1u);
    EXPECT_EQ(bus.client.writes[0], kReadRequest);
    bus.now += 5000;
    bus.Answer(ByteArray(kReadResponse.begin(), kReadResponse.begin() + 10));
    EXPECT_FALSE(bus.engine.Poll(outcome));
    bus.now += 3000;
    bus.Answer(ByteArray(kReadResponse.begin() + 10, kReadResponse.end()));
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::Answer);
    EXPECT_EQ(outcome.pdu, WithoutCrc(ByteArray(kReadResponse.begin() + 1, kReadResponse.end())));
    EXPECT_EQ(outcome.answerUs, 5000);
    EXPECT_FALSE(bus.engine.Busy());
    ASSERT_EQ(observer.frames.size(), 2u);
    EXPECT_EQ(observer.frames[1].outcome, FrameOutcome::Ok);
    EXPECT_EQ(observer.frames[1].quantity, 12);
}

TEST(BusEngineTest, SilenceEndsAfterTheWaitAndNotBefore)
{
    BusFixture bus;
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    EXPECT_FALSE(bus.engine.Poll(outcome));
    bus.now += kWaitUs - 1;
    EXPECT_FALSE(bus.engine.Poll(outcome));
    bus.now += 1;
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::Silent);
}

TEST(BusEngineTest, WhatIsNoAnswerToTheRequestIsGarbage)
{
    ByteArray badCrc = kReadResponse;
    badCrc.back() ^= 0xFF;
    const struct {
        const char* what;
        ByteArray bytes;
    } cases[] = {
        {"other unit", WithCrc({0x05, 0x03, 0x02, 0x00, 0x01})},
        {"other function", WithCrc({0x02, 0x04, 0x02, 0x00, 0x01})},
        {"bad CRC", badCrc},
        {"byte count of another quantity", WithCrc({0x02, 0x03, 0x02, 0x00, 0x01})},
    };
    for (const auto& c : cases) {
        BusFixture bus;
        ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
        BusOutcome outcome;
        bus.engine.Poll(outcome);
        bus.Answer(c.bytes);
        ASSERT_TRUE(bus.engine.Poll(outcome)) << c.what;
        EXPECT_EQ(outcome.kind, BusOutcome::Kind::Garbage) << c.what;
        EXPECT_TRUE(outcome.pdu.empty()) << c.what;
    }
}

TEST(BusEngineTest, AnAnswerCutShortEndsAfterQuiet)
{
    BusFixture bus;
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    bus.engine.Poll(outcome);
    bus.Answer(ByteArray(kReadResponse.begin(), kReadResponse.begin() + 8));
    EXPECT_FALSE(bus.engine.Poll(outcome));
    bus.now += kWaitUs * 2;
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::Garbage);
}

TEST(BusEngineTest, AnExceptionAnswerIsAnAnswer)
{
    BusFixture bus;
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    bus.engine.Poll(outcome);
    bus.Answer(WithCrc({0x02, 0x83, 0x02}));
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::Answer);
    EXPECT_EQ(outcome.pdu, (ByteArray{0x83, 0x02}));
}

TEST(BusEngineTest, KeepsTheGapAfterTheLastByteOnTheLine)
{
    BusFixture bus;
    bus.engine.SetBaudRate(9600); // 3.5 characters of 11 bits: 4010 us
    bus.Answer({0x55}); // noise just now
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    EXPECT_FALSE(bus.engine.Poll(outcome));
    EXPECT_TRUE(bus.client.writes.empty());
    bus.now += bus.engine.GapUs() - 1;
    bus.engine.Poll(outcome);
    EXPECT_TRUE(bus.client.writes.empty());
    bus.now += 1;
    bus.engine.Poll(outcome);
    ASSERT_EQ(bus.client.writes.size(), 1u);
    EXPECT_EQ(bus.client.writes[0], kReadRequest) << "the noise is not part of anything";
    EXPECT_EQ(bus.engine.GapUs(), 4010);
}

// How long after the line's last byte the next request goes out, stepping the clock by 1 us.
int64_t GapBeforeNextRequest(BusFixture& bus)
{
    const int64_t lastByteUs = bus.now;
    const size_t sent = bus.client.writes.size();
    EXPECT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    for (; bus.client.writes.size() == sent && bus.now - lastByteUs < 10000; ++bus.now)
        bus.engine.Poll(outcome);
    return bus.now - 1 - lastByteUs;
}

TEST(BusEngineTest, AQuietLineGetsThreeAndAHalfCharactersAndANoisyOneTheFixedGap)
{
    const ByteArray otherUnit = WithCrc({0x05, 0x03, 0x02, 0x00, 0x01});
    const struct {
        const char* what;
        std::vector<ByteArray> answers; // one transaction each, in turn
        ByteArray idleNoise; // what arrives after them while idle
        int64_t gapUs;
    } cases[] = {
        {"after a sound answer", {kReadResponse}, {}, 334},
        {"after another unit's answer", {otherUnit}, {}, 1750},
        {"after bytes while idle", {kReadResponse}, {0x55, 0xAA}, 1750},
        {"after a sound answer that followed garbage", {otherUnit, kReadResponse}, {}, 334},
    };
    for (const auto& c : cases) {
        BusFixture bus;
        bus.engine.SetBaudRate(115200);
        for (const ByteArray& answer : c.answers) {
            ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs)) << c.what;
            const size_t sent = bus.client.writes.size();
            BusOutcome outcome;
            bool answered = false;
            for (int k = 0; k < 3000 && !bus.engine.Poll(outcome); ++k, ++bus.now) {
                if (!answered && bus.client.writes.size() > sent) {
                    bus.Answer(answer);
                    answered = true;
                }
            }
            ASSERT_FALSE(bus.engine.Busy()) << c.what;
        }
        if (!c.idleNoise.empty()) {
            bus.Answer(c.idleNoise);
            bus.engine.PollIdle();
        }
        EXPECT_EQ(GapBeforeNextRequest(bus), c.gapUs) << c.what;
    }
}

TEST(BusEngineTest, ABroadcastIsSentAndNotAwaited)
{
    BusFixture bus;
    ASSERT_TRUE(bus.engine.Start(kBroadcastAddress, {0x06, 0x00, 0x23, 0x00, 0x10}, kWaitUs));
    BusOutcome outcome;
    EXPECT_FALSE(bus.engine.Poll(outcome));
    ASSERT_EQ(bus.client.writes.size(), 1u);
    bus.now = bus.engine.WakeAtUs();
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::Sent);
}

TEST(BusEngineTest, ALateAnswerOfTheSilentUnitIsRecognisedAndTheNextAnswerStillCounts)
{
    const ByteArray otherPdu{kReadHoldingRegisters, 0x00, 0x01, 0x00, 0x01};
    const ByteArray otherAnswer = WithCrc({0x05, kReadHoldingRegisters, 0x02, 0x12, 0x34});
    for (const bool beforeTheNextRequest : {true, false}) {
        SCOPED_TRACE(beforeTheNextRequest ? "arrives before the next request" : "arrives ahead of the next answer");
        BusFixture bus;
        std::vector<std::pair<uint8_t, int64_t>> late;
        bus.engine.onLateAnswer = [&](uint8_t unit, int64_t answerUs) { late.emplace_back(unit, answerUs); };
        ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
        BusOutcome outcome;
        bus.engine.Poll(outcome);
        bus.now += kWaitUs;
        ASSERT_TRUE(bus.engine.Poll(outcome));
        ASSERT_EQ(outcome.kind, BusOutcome::Kind::Silent);
        bus.now += 50000;
        if (beforeTheNextRequest) {
            bus.Answer(kReadResponse);
            bus.engine.PollIdle();
        }
        ASSERT_TRUE(bus.engine.Start(5, otherPdu, kWaitUs));
        bus.engine.Poll(outcome);
        if (!beforeTheNextRequest)
            bus.Answer(kReadResponse);
        bus.Answer(otherAnswer);
        ASSERT_TRUE(bus.engine.Poll(outcome));
        EXPECT_EQ(outcome.kind, BusOutcome::Kind::Answer);
        EXPECT_EQ(outcome.pdu, WithoutCrc(ByteArray(otherAnswer.begin() + 1, otherAnswer.end())));
        ASSERT_EQ(late.size(), 1u);
        EXPECT_EQ(late[0], std::make_pair(uint8_t{2}, kWaitUs + 50000));
    }
}

TEST(BusEngineTest, ALinkThatFailsEndsTheTransactionAtOnce)
{
    BusFixture bus;
    bus.client.throwOnWrite = true;
    ASSERT_TRUE(bus.engine.Start(2, kReadPdu, kWaitUs));
    BusOutcome outcome;
    ASSERT_TRUE(bus.engine.Poll(outcome));
    EXPECT_EQ(outcome.kind, BusOutcome::Kind::LinkDown);
    EXPECT_FALSE(bus.engine.Busy());
}

} // namespace
