// RTU frames over a TCP connection, as a serial device server in transparent mode passes them:
// the request goes out as the bare RTU frame with its CRC, and the answer is completed and judged
// by the RTU rules. Every case runs once over the adapter and once over the connection, by ticks
// (the window) and by the wire (kmm): the outcome must be the same as on a serial port.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FakeFtdiDriver.h"
#include "Frames.h"
#include "Paket.h"

namespace {

constexpr int64_t kMsUs = 1000;
constexpr uint32_t kTimeoutTicks = 20; // 200 ms

// The answer to the read of rows 72 to 74 of slave 2.
const ByteArray kStatusAnswer = WithCrc({0x02, 0x03, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03});

struct Outcomes : IFrameObserver {
    void OnFrame(const FrameRecord& f) override
    {
        if (f.direction == FrameDirection::Request) {
            requests.emplace_back(f.bytes.begin(), f.bytes.end());
            overTcp.push_back(f.overTcp);
            links.emplace_back(f.link);
        } else {
            answers.push_back(f.outcome);
        }
    }
    std::vector<ByteArray> requests;
    std::vector<bool> overTcp;
    std::vector<std::string> links;
    std::vector<FrameOutcome> answers;
};

enum class Pacing { Ticks, Wire };

class PaketRtuTcpTest : public EngineFixture<FakeFtdiDriver, ::testing::TestWithParam<Pacing>> {
protected:
    void SetUp() override
    {
        now = 1000000;
        ASSERT_TRUE(adapter.Open("FT1234"));
        Observe(seen);
        paket.SetAdapterLabel("FT1234");
        paket.SetTcpLabel("10.0.0.7:4001");
        paket.SetPacing({GetParam() == Pacing::Wire, 0, 0});
    }

    bool ByWire() const { return GetParam() == Pacing::Wire; }

    void Use(bool viaTcp)
    {
        viaClient = viaTcp;
        if (viaTcp)
            paket.AttachTcp(&client, TcpFraming::Rtu);
        else
            paket.DetachTcp();
    }

    void Arrive(const ByteArray& bytes)
    {
        ByteArray& line = viaClient ? client.arrived : driver.rx;
        line.insert(line.end(), bytes.begin(), bytes.end());
    }

    // Steps 1 ms (by the wire) or one 10 ms tick until the transaction ends; the bytes of
    // arrivals[t] arrive at step t. Gives the steps taken, -1 when it never ended.
    int Run(const std::map<int, ByteArray>& arrivals, const std::map<int, bool>& drops = {}, int maxSteps = 1000)
    {
        for (int t = 1; t <= maxSteps; ++t) {
            now += ByWire() ? kMsUs : 10 * kMsUs;
            if (const auto it = arrivals.find(t); it != arrivals.end())
                Arrive(it->second);
            if (drops.count(t) != 0)
                client.Disconnect();
            paket.Tick();
            if (!paket.IsBusy())
                return t;
        }
        return -1;
    }

    bool viaClient = false;
    Outcomes seen;
};

ByteArray Part(const ByteArray& bytes, size_t from, size_t to)
{
    return ByteArray(
        bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

struct Case {
    const char* what;
    std::map<int, ByteArray> arrivals; // step -> bytes, in the steps of the pacing under test
    bool peerCloses; // the connection closes at step 2 (over the adapter: nothing comes)
    PaketState endWire;
    PaketState endTicks;
};

TEST_P(PaketRtuTcpTest, AnAnswerEndsAsItWouldOnASerialPort)
{
    const size_t n = kReadResponse.size();
    // An earlier controller's answer and the awaited one, back to back in one segment.
    ByteArray late = kReadResponse;
    late[0] = 3;
    late = WithCrc(WithoutCrc(late));
    const ByteArray garbage{0xFF, 0x7E, 0x00, 0xF3, 0x1C, 0x80, 0xFE, 0x0F, 0x3F, 0xC1, 0x78, 0x00, 0xE6};
    const Case cases[] = {
        {"one segment", {{2, kReadResponse}}, false, PaketState::Done, PaketState::Done},
        {"three segments, the pauses shorter than the quiet",
            {{1, Part(kReadResponse, 0, 3)}, {2, Part(kReadResponse, 3, 20)}, {3, Part(kReadResponse, 20, n)}}, false,
            PaketState::Done, PaketState::Done},
        // By the wire the awaited answer is found behind the other; by ticks, as on a line, the two
        // run together into one frame that fails.
        {"two answers in one segment", {{2, Join({late, kReadResponse})}}, false, PaketState::Done,
            PaketState::Invalid},
        {"garbage from a wrong line rate", {{2, garbage}, {3, garbage}}, false, PaketState::TimedOut,
            PaketState::Invalid},
        {"silence", {}, false, PaketState::TimedOut, PaketState::TimedOut},
        {"a peer that closes after the request", {}, true, PaketState::TimedOut, PaketState::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FrameOutcome> onLine;
        PaketState lineEnd = PaketState::Idle;
        for (const bool viaTcp : {false, true}) {
            SCOPED_TRACE(viaTcp ? "over TCP" : "over the adapter");
            client.Connect("10.0.0.7", 4001, 1000);
            Use(viaTcp);
            seen = {};
            registers.InvalidateAll();
            ASSERT_TRUE(paket.ReadRange(&registers, kTimeoutTicks, 0, 4));
            std::map<int, bool> drops;
            if (c.peerCloses && viaTcp)
                drops[2] = true;
            EXPECT_NE(Run(c.arrivals, drops), -1);
            EXPECT_EQ(paket.State(), ByWire() ? c.endWire : c.endTicks);
            EXPECT_EQ(registers.IsValid(0), paket.State() == PaketState::Done);
            ASSERT_EQ(seen.requests.size(), 1u);
            EXPECT_EQ(seen.requests[0], kReadRequest) << "the bare RTU frame, CRC included";
            EXPECT_FALSE(seen.overTcp[0]);
            EXPECT_EQ(seen.links[0], viaTcp ? "10.0.0.7:4001" : "FT1234");
            if (viaTcp) {
                ASSERT_EQ(client.writes.size(), 1u);
                EXPECT_EQ(client.writes[0], kReadRequest);
                EXPECT_EQ(seen.answers, onLine) << "the same outcomes as on the serial line";
                EXPECT_EQ(paket.State(), lineEnd);
            } else {
                onLine = seen.answers;
                lineEnd = paket.State();
            }
            client.writes.clear();
            driver.writes.clear();
            paket.Acknowledge();
            paket.Reset();
            Run({}, {}, 5);
        }
        ASSERT_FALSE(onLine.empty());
    }
}

// The pause asked for between the end of one transaction and the next request, over either link.
TEST_P(PaketRtuTcpTest, TheNextRequestWaitsThePauseAfterTheLastAnswer)
{
    paket.SetPacing({ByWire(), 0, 0, 50});
    for (const bool viaTcp : {false, true}) {
        SCOPED_TRACE(viaTcp ? "over TCP" : "over the adapter");
        Use(viaTcp);
        const auto written = [&] { return viaTcp ? client.writes.size() : driver.writes.size(); };
        // Steps until the request has gone out, then answers it: when it went out.
        const auto exchange = [&](int first, int last, const ByteArray& answer) {
            const size_t before = written();
            EXPECT_TRUE(paket.ReadRange(&registers, kTimeoutTicks, first, last));
            int64_t sentAt = -1;
            for (int step = 0; step < 100 && sentAt < 0; ++step) {
                if (step > 0) {
                    now += ByWire() ? kMsUs : 10 * kMsUs;
                    paket.Tick();
                }
                if (written() > before)
                    sentAt = now;
            }
            EXPECT_NE(Run({{1, answer}}), -1);
            EXPECT_TRUE(paket.IsDone()) << "the time-out counts from the send, not from the request";
            paket.Acknowledge();
            return sentAt;
        };
        exchange(0, 4, kReadResponse);
        const int64_t ended = now;
        const int64_t sentAt = exchange(72, 74, kStatusAnswer);
        EXPECT_GE(sentAt - ended, 50 * kMsUs);
        EXPECT_LE(sentAt - ended, (ByWire() ? 51 : 60) * kMsUs);
        paket.Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Pacings, PaketRtuTcpTest, ::testing::Values(Pacing::Ticks, Pacing::Wire),
    [](const ::testing::TestParamInfo<Pacing>& info) { return info.param == Pacing::Wire ? "Wire" : "Ticks"; });

} // namespace
