// The engine paced by the wire: an answer ends the transaction as soon as it is whole, the
// time-out runs on the clock in milliseconds, and nothing that arrives is ever taken as the
// answer to a request it does not belong to. Driven millisecond by millisecond over the fake
// adapter and the fake TCP client.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FakeFtdiDriver.h"
#include "Frames.h"
#include "LinkName.h"
#include "Paket.h"

namespace {

constexpr int64_t kMsUs = 1000;
constexpr uint32_t kTimeoutTicks = 20; // 200 ms by the wire

// A controller's answer to the read of rows 72 to 74 (quantity 3), and the identity answer of slave 3.
const ByteArray kStatusAnswer = WithCrc({0x02, 0x03, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03});

const ByteArray kOtherSlavesAnswer = [] {
    ByteArray frame(kReadResponse.begin(), kReadResponse.end() - 2);
    frame[0] = 3;
    return WithCrc(frame);
}();

class Recorder : public IFrameObserver {
public:
    void OnFrame(const FrameRecord& f) override
    {
        if (f.direction == FrameDirection::Answer)
            answers.push_back({f.outcome, ByteArray(f.bytes.begin(), f.bytes.end())});
    }
    struct Answer {
        FrameOutcome outcome;
        ByteArray bytes;
    };
    std::vector<Answer> answers;
};

class PaketWireTest : public EngineFixture<FakeFtdiDriver, ::testing::TestWithParam<bool>> {
protected:
    void SetUp() override
    {
        now = 5000000;
        registers.InvalidateAll();
        ASSERT_TRUE(adapter.Open("FT1234"));
        Observe(recorder);
        paket.SetPacing({true, 0, 115200});
        if (OverTcp())
            paket.AttachTcp(&client);
    }

    bool OverTcp() const { return GetParam(); }

    // Puts bytes on the line, as the controller sends them.
    void Arrive(const ByteArray& bytes)
    {
        ByteArray& line = OverTcp() ? client.arrived : driver.rx;
        line.insert(line.end(), bytes.begin(), bytes.end());
    }

    // The controller's answer as it travels over the link in use (transaction 1 over TCP unless given).
    ByteArray Answer(const ByteArray& rtu, uint16_t transaction = 0) const
    {
        return OverTcp() ? Mbap(transaction != 0 ? transaction : sent, WithoutCrc(rtu)) : rtu;
    }

    bool ReadIdentity()
    {
        ++sent;
        return paket.ReadRange(&registers, kTimeoutTicks, 0, 4);
    }

    bool ReadStatus()
    {
        ++sent;
        return paket.ReadRange(&registers, kTimeoutTicks, 72, 74);
    }

    // Advances the clock 1 ms before each tick until the transaction ends; at ms t the bytes of
    // arrivals[t] are put on the line. Gives the ms it ended on, -1 when it never did.
    int Run(const std::map<int, ByteArray>& arrivals, int maxMs = 1000)
    {
        for (int t = 1; t <= maxMs; ++t) {
            now += kMsUs;
            if (const auto it = arrivals.find(t); it != arrivals.end())
                Arrive(it->second);
            paket.Tick();
            if (!paket.IsBusy())
                return t;
        }
        return -1;
    }

    uint16_t sent = 0;
    Recorder recorder;
};

struct WireCase {
    const char* what;
    // The identity read's answer: the RTU frame, how it arrives (ms -> the bytes from..to of it),
    // and over TCP the transaction id it carries (0: the request's).
    std::vector<std::pair<int, std::pair<size_t, size_t>>> pieces;
    ByteArray before; // noise on the line in front of the answer
    bool foreign; // over TCP another transaction's, over RTU another slave's
    int endMs;
    PaketState end;
    FrameOutcome rtuOutcome; // of the last answer record
    FrameOutcome tcpOutcome;
};

TEST_P(PaketWireTest, EndsAsSoonAsTheAnswerIsWholeAndNeverOnAnotherRequestsAnswer)
{
    const size_t n = kReadResponse.size();
    const WireCase cases[] = {
        {"whole at once", {{3, {0, n}}}, {}, false, 3, PaketState::Done, FrameOutcome::Ok, FrameOutcome::Ok},
        {"split in two with a pause", {{2, {0, 10}}, {60, {10, n}}}, {}, false, 60, PaketState::Done, FrameOutcome::Ok,
            FrameOutcome::Ok},
        {"garbage in front", {{4, {0, n}}}, {0xFF, 0x00, 0x13, 0x02}, false, 4, PaketState::Done, FrameOutcome::Ok,
            FrameOutcome::Ok},
        {"cut short", {{5, {0, n - 3}}}, {}, false, 200, PaketState::TimedOut, FrameOutcome::Cut, FrameOutcome::Cut},
        {"nothing", {}, {}, false, 200, PaketState::TimedOut, FrameOutcome::TimedOut, FrameOutcome::TimedOut},
        {"another transaction's or slave's", {{3, {0, n}}}, {}, true, 200, PaketState::TimedOut,
            FrameOutcome::WrongSlave, FrameOutcome::TimedOut},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.what);
        registers.InvalidateAll();
        recorder.answers.clear();
        ASSERT_TRUE(ReadIdentity());
        std::map<int, ByteArray> arrivals;
        const ByteArray answer = c.foreign
            ? (OverTcp() ? Answer(kReadResponse, static_cast<uint16_t>(sent + 7)) : kOtherSlavesAnswer)
            : Answer(kReadResponse);
        const size_t header = answer.size() - n;
        for (const auto& [ms, range] : c.pieces) {
            const size_t from = range.first == 0 ? 0 : header + range.first;
            arrivals[ms] = ByteArray(answer.begin() + static_cast<std::ptrdiff_t>(from),
                answer.begin() + static_cast<std::ptrdiff_t>(header + range.second));
        }
        if (!c.before.empty())
            arrivals[1] = c.before;
        EXPECT_EQ(Run(arrivals), c.endMs);
        EXPECT_EQ(paket.State(), c.end);
        EXPECT_EQ(registers.IsValid(0), c.end == PaketState::Done) << "stored only from its own answer";
        ASSERT_FALSE(recorder.answers.empty());
        EXPECT_EQ(recorder.answers.back().outcome, OverTcp() ? c.tcpOutcome : c.rtuOutcome);
        if (c.foreign && OverTcp()) {
            EXPECT_EQ(recorder.answers.front().outcome, FrameOutcome::Dropped);
        }
        paket.Acknowledge();
        Run({}, 5); // the line's gap before the next request
    }
}

// The identity read times out; its answer turns up only after the status read went out, right
// in front of the status answer. The status read takes its own answer; the late one is dropped.
TEST_P(PaketWireTest, ALateAnswerIsDroppedAndTheNextRequestTakesItsOwn)
{
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({}), 200);
    EXPECT_EQ(paket.State(), PaketState::TimedOut);
    const ByteArray late = Answer(kReadResponse);
    Run({}, 5);
    ASSERT_TRUE(ReadStatus());
    EXPECT_EQ(Run({{2, Join({late, Answer(kStatusAnswer)})}}), 2);
    EXPECT_EQ(paket.State(), PaketState::Done);
    EXPECT_TRUE(registers.IsValid(72));
    EXPECT_FALSE(registers.IsValid(0)) << "the late identity answer was not stored";
    uint16_t value = 0;
    ASSERT_TRUE(registers.GetU16(74, value));
    EXPECT_EQ(value, 3);
    ASSERT_GE(recorder.answers.size(), 2u);
    EXPECT_EQ(recorder.answers[recorder.answers.size() - 2].outcome, FrameOutcome::Dropped);
    EXPECT_EQ(recorder.answers.back().outcome, FrameOutcome::Ok);
}

// Over Modbus TCP each late answer is told once, by its transaction id, with its unit, its
// exception code and the time since its request: whether it comes in front of the next answer or
// waits before the next request. Neither the answer in progress nor an id never sent counts.
TEST_P(PaketWireTest, LateAnswersAreToldByTheirTransactionIdWithTheirRoundTrip)
{
    std::vector<LateAnswer> told;
    paket.SetLateAnswerListener([&told](const LateAnswer& late) { told.push_back(late); });
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({}), 200);
    const ByteArray late = Answer(kReadResponse);
    Run({}, 5);
    ASSERT_TRUE(ReadStatus());
    EXPECT_EQ(Run({{2, Join({late, late, Answer(kStatusAnswer)})}}), 2);
    EXPECT_EQ(paket.State(), PaketState::Done);
    if (!OverTcp()) {
        EXPECT_TRUE(told.empty()) << "an RTU answer carries no transaction id";
        return;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].slave, 2);
    EXPECT_EQ(told[0].exceptionCode, 0);
    EXPECT_EQ(told[0].roundTripUs, 203 * kMsUs); // 200 ms time-out, 1 ms, 2 ms into the status read

    // The status read just answered and then another request timed out: a gateway's 0B to it
    // and a message of an id never sent wait in the socket when the next request goes out.
    paket.Acknowledge();
    Run({}, 5);
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({}), 200);
    const ByteArray gatewayNothing = Mbap(sent, {0x02, 0x83, 0x0B});
    Arrive(Join({Mbap(static_cast<uint16_t>(sent + 40), {0x02, 0x83, 0x0B}), gatewayNothing}));
    client.Connected();
    Run({}, 5);
    ASSERT_TRUE(ReadStatus());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].slave, 2);
    EXPECT_EQ(told[1].exceptionCode, 0x0B);
    EXPECT_EQ(told[1].roundTripUs, 201 * kMsUs);
}

// A late answer already waiting when the next request goes out is flushed and reported first.
TEST_P(PaketWireTest, ALateAnswerWaitingBeforeTheRequestIsFlushedAndReported)
{
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({}), 200);
    Arrive(Answer(kReadResponse));
    if (OverTcp())
        client.Connected(); // the socket has buffered it
    Run({}, 5);
    recorder.answers.clear();
    ASSERT_TRUE(ReadStatus());
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_EQ(recorder.answers[0].outcome, FrameOutcome::Dropped);
    EXPECT_EQ(recorder.answers[0].bytes, Answer(kReadResponse, 1));
    EXPECT_EQ(Run({{1, Answer(kStatusAnswer)}}), 1);
    EXPECT_EQ(paket.State(), PaketState::Done);
    EXPECT_FALSE(registers.IsValid(0));
}

TEST_P(PaketWireTest, AnExceptionEndsTheTransactionAtOnce)
{
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({{2, Answer(WithCrc({0x02, 0x83, 0x02}))}}), 2);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
    EXPECT_EQ(recorder.answers.back().outcome, FrameOutcome::Exception);
}

TEST_P(PaketWireTest, TheTimeOutInMillisecondsOverridesTheRequestsTicks)
{
    paket.SetPacing({true, 35, 115200}, [this] { return now; });
    ASSERT_TRUE(ReadIdentity());
    EXPECT_EQ(Run({}), 35);
    EXPECT_EQ(paket.State(), PaketState::TimedOut);
}

INSTANTIATE_TEST_SUITE_P(Links, PaketWireTest, ::testing::Values(false, true), LinkName());

// The engine on the fake adapter alone, with the clock at 0 and every frame recorded.
class PaketWireRtuTest : public EngineFixture<FakeFtdiDriver> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(adapter.Open("FT1234"));
        Observe(recorder);
    }

    Recorder recorder;
};

// Over RTU a bad CRC is no answer: a whole frame that fails it ends the transaction as a CRC
// error once the line has stayed quiet 20 ms and the gap (4.01 ms at 9600 baud), not at the time-out.
TEST_F(PaketWireRtuTest, ACorruptAnswerEndsAsACrcErrorOnceTheLineIsQuiet)
{
    paket.SetPacing({true, 50, 9600});
    ASSERT_TRUE(paket.ReadRange(&registers, kTimeoutTicks, 0, 4));
    ByteArray corrupt = kReadResponse;
    corrupt[10] ^= 0x40;
    driver.rx = corrupt;
    int ms = 0;
    while (paket.IsBusy() && ms < 1000) {
        now += kMsUs;
        ++ms;
        paket.Tick();
    }
    EXPECT_EQ(ms, 26);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
    EXPECT_EQ(recorder.answers.back().outcome, FrameOutcome::CrcError);
}

// At 9600 baud the next request waits 3.5 characters (4.01 ms) after the last answer byte.
TEST_F(PaketWireRtuTest, TheNextRequestWaitsForTheLinesGap)
{
    paket.SetPacing({true, 0, 9600}, [this] { return now; });
    ASSERT_TRUE(paket.ReadRange(&registers, kTimeoutTicks, 0, 4));
    driver.rx = kReadResponse;
    now = 1000;
    paket.Tick();
    ASSERT_TRUE(paket.IsDone());
    paket.Acknowledge();
    driver.writes.clear();
    ASSERT_TRUE(paket.WriteRange(&registers, kTimeoutTicks, 45, 45));
    EXPECT_TRUE(driver.writes.empty()) << "sent within the gap";
    now = 1000 + 4000;
    paket.Tick();
    EXPECT_TRUE(driver.writes.empty()) << "sent within the gap";
    now = 1000 + 4011;
    paket.Tick();
    EXPECT_EQ(driver.writes.size(), 1u);
    EXPECT_TRUE(paket.IsBusy());
}

} // namespace
