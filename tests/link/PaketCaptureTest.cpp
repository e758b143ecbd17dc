// What the transaction engine tells a frame observer: every request and every answer (or
// its absence) with the bytes exactly as they went over the wire and the engine's verdict
// explained, driven tick by tick over the fake adapter and the fake TCP client.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FakeFtdiDriver.h"
#include "Frames.h"
#include "ModbusPdu.h"
#include "Paket.h"

namespace {

struct Seen {
    int64_t timeUs;
    FrameDirection direction;
    FrameOutcome outcome;
    uint8_t exceptionCode;
    bool overTcp;
    uint8_t slave, function;
    uint16_t start, quantity;
    std::string link;
    ByteArray bytes;
};

class Recorder : public IFrameObserver {
public:
    void OnFrame(const FrameRecord& f) override
    {
        seen.push_back({f.timeUs, f.direction, f.outcome, f.exceptionCode, f.overTcp, f.slave, f.function, f.start,
            f.quantity, std::string(f.link), ByteArray(f.bytes.begin(), f.bytes.end())});
    }
    std::vector<Seen> seen;
};

constexpr int64_t kTickUs = 10000;

class PaketCaptureTest : public EngineFixture<FakeFtdiDriver> {
protected:
    void SetUp() override
    {
        now = 1000000;
        ASSERT_TRUE(registers.SetU16(45, 1));
        ASSERT_TRUE(adapter.Open("FT1234"));
        Observe(recorder);
        paket.SetAdapterLabel("/dev/ttyUSB0");
        paket.SetTcpLabel("127.0.0.1:502");
    }

    // Ticks (the clock advancing 10 ms before each) until the transaction ends; from tick t
    // on the first arrivals[t] bytes of `answer` are on the line.
    void Run(const ByteArray& answer, const std::map<int, size_t>& arrivals, bool overTcp)
    {
        size_t delivered = 0;
        for (int t = 1; t <= 300 && paket.IsBusy(); ++t) {
            now += kTickUs;
            const auto it = arrivals.find(t);
            if (it != arrivals.end()) {
                const auto from = answer.begin() + static_cast<std::ptrdiff_t>(delivered);
                const auto to = answer.begin() + static_cast<std::ptrdiff_t>(it->second);
                if (overTcp)
                    client.arrived.insert(client.arrived.end(), from, to);
                else
                    driver.rx.insert(driver.rx.end(), from, to);
                delivered = it->second;
            }
            paket.Tick();
        }
    }

    Recorder recorder;
};

struct CaptureCase {
    const char* what;
    bool overTcp;
    bool write;
    ByteArray answer; // as it arrives, MBAP header included over TCP
    std::map<int, size_t> arrivals; // tick -> bytes on the line from then on
    FrameOutcome outcome;
    uint8_t exceptionCode;
    int lastByteTick; // tick whose time the answer carries; -1 when nothing was read
    PaketState end;
};

TEST_F(PaketCaptureTest, EachOutcomeOfTheEngineIsReportedWithTheBytesOnTheWire)
{
    ByteArray badCrc = kReadResponse;
    badCrc.back() ^= 0x01;
    const ByteArray exception = WithCrc({0x02, 0x83, 0x02});
    const ByteArray otherSlave = WithCrc({0x07, 0x03, 0x18, 0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x65, 0x45, 0x56,
        0x41, 0x2D, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35});
    const ByteArray otherFunction = WithCrc({0x02, 0x04, 0x02, 0x00, 0x01});
    const ByteArray shortByteCount = WithCrc({0x02, 0x03, 0x02, 0x00, 0x01});
    const ByteArray echoOtherQuantity = WithCrc({0x02, 0x10, 0x00, 0x71, 0x00, 0x02});
    const ByteArray tcpBody = WithoutCrc(kReadResponse);
    const ByteArray tcpAnswer = Mbap(1, tcpBody);
    const ByteArray tcpException = Mbap(1, {0x02, 0x83, 0x06});
    ByteArray tcpOtherUnit = tcpAnswer;
    tcpOtherUnit[6] = 0x09;

    const CaptureCase cases[] = {
        {"RTU answer", false, false, kReadResponse, {{3, 29}}, FrameOutcome::Ok, 0, 3, PaketState::Done},
        {"RTU answer in two parts", false, false, kReadResponse, {{2, 10}, {4, 29}}, FrameOutcome::Ok, 0, 4,
            PaketState::Done},
        {"RTU write echo", false, true, kWriteResponse, {{2, 8}}, FrameOutcome::Ok, 0, 2, PaketState::Done},
        {"RTU bad CRC", false, false, badCrc, {{3, 29}}, FrameOutcome::CrcError, 0, 3, PaketState::Invalid},
        {"RTU exception", false, false, exception, {{2, 5}}, FrameOutcome::Exception, 2, 2, PaketState::Invalid},
        {"RTU another slave", false, false, otherSlave, {{2, 29}}, FrameOutcome::WrongSlave, 0, 2, PaketState::Invalid},
        {"RTU another function", false, false, otherFunction, {{2, 7}}, FrameOutcome::WrongFunction, 0, 2,
            PaketState::Invalid},
        {"RTU wrong byte count", false, false, shortByteCount, {{2, 7}}, FrameOutcome::WrongLength, 0, 2,
            PaketState::Invalid},
        {"RTU echo of another quantity", false, true, echoOtherQuantity, {{2, 8}}, FrameOutcome::WrongLength, 0, 2,
            PaketState::Invalid},
        {"RTU answer cut by silence", false, false, kReadResponse, {{2, 12}}, FrameOutcome::Cut, 0, 2,
            PaketState::Invalid},
        {"RTU exception cut after 3 bytes", false, false, exception, {{2, 3}}, FrameOutcome::Cut, 0, 2,
            PaketState::Invalid},
        {"RTU no answer", false, false, kReadResponse, {}, FrameOutcome::TimedOut, 0, -1, PaketState::TimedOut},
        {"TCP answer", true, false, tcpAnswer, {{2, 33}}, FrameOutcome::Ok, 0, 2, PaketState::Done},
        {"TCP exception", true, false, tcpException, {{2, 9}}, FrameOutcome::Exception, 6, 2, PaketState::Invalid},
        {"TCP another unit", true, false, tcpOtherUnit, {{2, 33}}, FrameOutcome::WrongSlave, 0, 2, PaketState::Invalid},
        {"TCP answer cut by silence", true, false, tcpAnswer, {{2, 20}}, FrameOutcome::Cut, 0, 2, PaketState::Invalid},
        {"TCP header only", true, false, tcpAnswer, {{2, 6}}, FrameOutcome::Cut, 0, 2, PaketState::Invalid},
        {"TCP no answer", true, false, tcpAnswer, {}, FrameOutcome::TimedOut, 0, -1, PaketState::TimedOut},
        // A stream longer than any answer ends the transaction on the tick it is seen, unread.
        {"RTU more bytes than any frame", false, false, ByteArray(kMaxRtuFrameBytes + 1, 0x55),
            {{2, kMaxRtuFrameBytes + 1}}, FrameOutcome::WrongLength, 0, -1, PaketState::Invalid},
        {"TCP more bytes than any message", true, false, ByteArray(kMaxTcpMessageBytes + 1, 0x55),
            {{2, kMaxTcpMessageBytes + 1}}, FrameOutcome::WrongLength, 0, -1, PaketState::Invalid},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.seen.clear();
        driver.rx.clear();
        client.arrived.clear();
        client.writes.clear();
        if (c.overTcp)
            paket.AttachTcp(&client);
        else
            paket.DetachTcp();
        const int64_t sentAt = now;
        ASSERT_TRUE(c.write ? paket.WriteRange(&registers, 20, 45, 45) : paket.ReadRange(&registers, 20, 0, 4));
        Run(c.answer, c.arrivals, c.overTcp);
        ASSERT_EQ(paket.State(), c.end);
        ASSERT_EQ(recorder.seen.size(), 2u);

        const Seen& request = recorder.seen[0];
        EXPECT_EQ(request.direction, FrameDirection::Request);
        EXPECT_EQ(request.outcome, FrameOutcome::Sent);
        EXPECT_EQ(request.timeUs, sentAt);
        EXPECT_EQ(request.bytes, c.overTcp ? client.writes.back() : driver.writes.back());
        EXPECT_EQ(request.overTcp, c.overTcp);
        EXPECT_EQ(request.link, c.overTcp ? "127.0.0.1:502" : "/dev/ttyUSB0");
        EXPECT_EQ(request.slave, 2);
        EXPECT_EQ(request.function, c.write ? 16 : 3);
        EXPECT_EQ(request.start, c.write ? 0x71 : 1);
        EXPECT_EQ(request.quantity, c.write ? 1 : 12);

        const Seen& answer = recorder.seen[1];
        EXPECT_EQ(answer.direction, FrameDirection::Answer);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.exceptionCode, c.exceptionCode);
        EXPECT_EQ(answer.link, request.link);
        EXPECT_EQ(answer.overTcp, c.overTcp);
        EXPECT_EQ(answer.slave, request.slave);
        EXPECT_EQ(answer.function, request.function);
        EXPECT_EQ(answer.start, request.start);
        EXPECT_EQ(answer.quantity, request.quantity);
        if (c.lastByteTick < 0) {
            EXPECT_TRUE(answer.bytes.empty());
            EXPECT_EQ(answer.timeUs, now) << "stamped when the time-out or the overflow ends the transaction";
        } else {
            const size_t received = c.arrivals.rbegin()->second;
            EXPECT_EQ(
                answer.bytes, ByteArray(c.answer.begin(), c.answer.begin() + static_cast<std::ptrdiff_t>(received)));
            EXPECT_EQ(answer.timeUs, sentAt + c.lastByteTick * kTickUs);
        }
    }
    EXPECT_TRUE(lines.empty());
}

// The request goes out as before and the engine ends the same way, observed or not.
TEST_F(PaketCaptureTest, ObservingChangesNothingTheEngineDoes)
{
    ByteArray badCrc = kReadResponse;
    badCrc.back() ^= 0x01;
    for (const ByteArray& answer : {kReadResponse, badCrc}) {
        std::vector<std::pair<int, PaketState>> ends;
        for (bool observed : {true, false}) {
            paket.SetFrameObserver(observed ? &recorder : nullptr);
            driver.writes.clear();
            ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
            int ticks = 0;
            for (; ticks < 50 && paket.IsBusy(); ++ticks) {
                if (ticks == 2)
                    driver.rx = answer;
                paket.Tick();
            }
            ends.emplace_back(ticks, paket.State());
            EXPECT_EQ(driver.writes, std::vector<ByteArray>{kReadRequest});
            paket.Acknowledge();
        }
        EXPECT_EQ(ends[0], ends[1]);
    }
}

// The one answer check names the reason an answer fails and stores only what it accepts.
TEST(FrameCheckTest, ClassifiesAnswersAsTheEngineJudgesThem)
{
    ByteArray data;
    const ModbusRequest read{3, 2, 1, 12, &data};
    const ModbusRequest write{16, 2, 0x71, 1, &data};
    struct Case {
        const char* what;
        const ModbusRequest& request;
        ByteArray frame;
        FrameOutcome outcome;
    };
    const Case cases[] = {
        {"valid read", read, kReadResponse, FrameOutcome::Ok},
        {"valid echo", write, kWriteResponse, FrameOutcome::Ok},
        {"empty", read, {}, FrameOutcome::Cut},
        {"one byte", read, {0x02}, FrameOutcome::Cut},
        {"full length, bad CRC", read, ByteArray(29, 0x55), FrameOutcome::CrcError},
        {"exception of the write", write, WithCrc({0x02, 0x90, 0x04}), FrameOutcome::Exception},
        {"exception to another function", read, WithCrc({0x02, 0x90, 0x04}), FrameOutcome::WrongFunction},
        {"exception with a trailing byte", read, WithCrc({0x02, 0x83, 0x02, 0x00}), FrameOutcome::WrongLength},
        {"echo of another start", write, WithCrc({0x02, 0x10, 0x00, 0x73, 0x00, 0x01}), FrameOutcome::WrongLength},
        {"longer than its byte count says", read, WithCrc({0x02, 0x03, 0x18, 0x00}), FrameOutcome::WrongLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data = ByteArray{0xEE};
        uint8_t code = 0xFF;
        ModbusRequest judged = c.request;
        judged.data = nullptr;
        EXPECT_EQ(TModbus().Check(judged, c.frame, code), c.outcome);
        EXPECT_EQ(code, c.outcome == FrameOutcome::Exception ? 0x04 : 0xFF);
        EXPECT_EQ(data, ByteArray{0xEE}) << "judging without a data buffer stores nothing";
        EXPECT_EQ(TModbus().Check(c.request, c.frame, code), c.outcome);
        if (c.outcome != FrameOutcome::Ok) {
            EXPECT_EQ(data, ByteArray{0xEE}) << "a refused answer stores nothing";
        }
        EXPECT_EQ(TModbus().CheckResponse(c.request, c.frame), c.outcome == FrameOutcome::Ok);
    }
    EXPECT_STREQ(ModbusExceptionName(2), "Illegal Data Address");
    EXPECT_STREQ(ModbusExceptionName(6), "Server Device Busy");
    EXPECT_STREQ(ModbusExceptionName(0x42), "");
}

} // namespace
