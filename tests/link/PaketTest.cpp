/*
 * Drives the request engine tick by tick against a fake adapter and a fake TCP client, and pins
 * down when a transaction ends and in which state. A test starts one with ReadRange or WriteRange,
 * puts bytes on the fake line and calls Tick until IsBusy turns false. It then checks the end
 * state, the register table and the calls the fakes recorded. The shared rule is silence: once
 * bytes have come, three ticks in a row without growth end the answer, and only then is it read
 * and judged. The TCP tests build on the adapter fixture and leave the adapter open, so a request
 * that strayed onto the wrong link would show.
 */
#include <gtest/gtest.h>

#include <map>

#include "EngineFixture.h"
#include "FakeFtdiDriver.h"
#include "Frames.h"
#include "Paket.h"

namespace {

// An echo of the write of row 45 that names another quantity.
const ByteArray kWriteResponseOtherQuantity{0x02, 0x10, 0x00, 0x71, 0x00, 0x02, 0x11, 0xE0};

class PaketTest : public EngineFixture<FakeFtdiDriver> {
protected:
    void SetUp() override
    {
        // With every row invalid at the start, a row that is valid later can only have come from
        // an answer the engine accepted.
        registers.InvalidateAll();
        ASSERT_TRUE(adapter.Open("FT1234"));
        // Opening the adapter makes driver calls of its own; they are dropped so that tests can
        // compare the whole call list.
        driver.calls.clear();
    }

    // Ticks until the transaction leaves Awaiting (or maxTicks); before tick t the
    // receive queue is given the first `arrivals[t]` bytes of `response`.
    int RunUntilEnd(const ByteArray& response, const std::map<int, size_t>& arrivals, int maxTicks = 300)
    {
        // Ticks count from 1, and the bytes are in place before the Tick of the same number, so an
        // arrival at 3 is first seen by the third call.
        for (int t = 1; t <= maxTicks; ++t) {
            const auto it = arrivals.find(t);
            // The queue is replaced, not extended, so the counts are running totals: {3, 10}, {5,
            // 29} means 10 bytes from tick 3 and 29 from tick 5, not 39. This works because the
            // engine only counts waiting bytes until the answer ends.
            if (it != arrivals.end())
                driver.rx.assign(response.begin(), response.begin() + static_cast<std::ptrdiff_t>(it->second));
            paket.Tick();
            if (!paket.IsBusy())
                return t;
        }
        // -1 means still awaiting after maxTicks. The overflow tests use it on purpose to stop in
        // the middle of a transaction and go on with a second call.
        return -1;
    }
};

TEST_F(PaketTest, ReadRangeSendsTheReadRequestAfterPurging)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_TRUE(paket.IsBusy());
    ASSERT_EQ(driver.writes.size(), 1u);
    EXPECT_EQ(driver.writes[0], kReadRequest);
    // The order matters: purging after the write could throw away the beginning of the answer.
    EXPECT_EQ(driver.calls, (std::vector<FakeFtdiDriver::Call>{FakeFtdiDriver::PurgeCall, FakeFtdiDriver::WriteCall}));
}

// One exchange on the adapter; the function code in `response` also decides whether a read or a
// write is requested.
struct TimingCase {
    const char* what;
    uint32_t timeout;
    ByteArray response;
    std::map<int, size_t> arrivals; // tick -> bytes waiting from that tick on
    int endTick;
    PaketState end;
};

TEST_F(PaketTest, EndsOnTheTickTheSilenceRuleAndTimeOutGive)
{
    // One flipped bit in the last CRC byte leaves the length and all the data intact, so only the
    // CRC check can reject the frame.
    ByteArray badCrc = kReadResponse;
    badCrc.back() ^= 0x01;
    std::map<int, size_t> trickle; // one more byte on every tick: never silent
    for (int t = 1; t <= 29; ++t)
        trickle[t] = static_cast<size_t>(t);
    // The end tick is the last growth plus 3, unless the time-out comes no later. Growth on tick
    // 16 with a time-out of 20 ends on 19 as Done. Growth on 17 would also end on 20, and there
    // the time-out wins, although the whole answer is waiting. The trickle grows on every tick, so
    // only its time-out of 10 can end it.
    const TimingCase cases[] = {
        {"complete on tick 3", 20, kReadResponse, {{3, 29}}, 6, PaketState::Done},
        {"10 bytes on tick 3, 29 on tick 5", 20, kReadResponse, {{3, 10}, {5, 29}}, 8, PaketState::Done},
        {"first byte on tick 18", 20, kReadResponse, {{18, 29}}, 20, PaketState::TimedOut},
        {"no byte at all", 20, kReadResponse, {}, 20, PaketState::TimedOut},
        {"last growth on tick T-4", 20, kReadResponse, {{16, 29}}, 19, PaketState::Done},
        {"last growth on tick T-3", 20, kReadResponse, {{17, 29}}, 20, PaketState::TimedOut},
        {"bytes still arriving at the time-out", 10, kReadResponse, trickle, 10, PaketState::TimedOut},
        {"wrong CRC", 20, badCrc, {{3, 29}}, 6, PaketState::Invalid},
        {"write echo", 20, kWriteResponse, {{2, 8}}, 5, PaketState::Done},
        {"write echo of another quantity", 20, kWriteResponseOtherQuantity, {{2, 8}}, 5, PaketState::Invalid},
    };
    // Set once before the loop: InvalidateAll clears the valid marks of the rows, but the later
    // writes still send this value.
    ASSERT_TRUE(registers.SetU16(45, 1));
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.what);
        registers.InvalidateAll();
        const bool write = c.response[1] == 0x10;
        // No Acknowledge or Reset comes between the cases, so this also shows that a request may
        // follow directly on Done, TimedOut or Invalid. Bytes left over from one case must not
        // count in the next: "no byte at all" follows a case that timed out with 29 bytes waiting.
        ASSERT_TRUE(
            write ? paket.WriteRange(&registers, c.timeout, 45, 45) : paket.ReadRange(&registers, c.timeout, 0, 4));
        EXPECT_EQ(RunUntilEnd(c.response, c.arrivals), c.endTick);
        EXPECT_EQ(paket.State(), c.end);
        EXPECT_EQ(paket.IsDone(), c.end == PaketState::Done);
        EXPECT_FALSE(paket.IsBusy());
        // A good write echo ends as Done too, but it carries no data, so it must not make any row
        // valid; row 0 stands for that here.
        EXPECT_EQ(registers.IsValid(0), c.end == PaketState::Done && !write);
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(driver.writes.back(), kWriteRequest);
}

// The five rows span 12 registers (24 data bytes), so a row can be wider than one register, and
// storing has to follow the row layout rather than count registers. Row 5 lies just behind the
// range and must stay untouched.
TEST_F(PaketTest, DoneReadStoresRowsIntoTheRegisterTable)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_EQ(RunUntilEnd(kReadResponse, {{3, 29}}), 6);
    ASSERT_TRUE(paket.IsDone());
    for (int row = 0; row <= 4; ++row)
        EXPECT_TRUE(registers.IsValid(row)) << "row " << row;
    EXPECT_FALSE(registers.IsValid(5));
    uint16_t identification = 0;
    ASSERT_TRUE(registers.GetU16(1, identification));
    EXPECT_EQ(identification, 0xA7C9);
}

struct RefusalCase {
    const char* what;
    bool useNull;
    uint8_t slave;
    int first;
    int last;
};

// The arguments are checked before the link is touched: not even the purge may happen. Row 74 is
// the last one that can be asked for, so 75 is refused both as the end and as the start of a
// range.
TEST_F(PaketTest, RefusedRequestsSendNothingAndKeepTheState)
{
    const RefusalCase cases[] = {
        {"first after last", false, 2, 5, 4},
        {"last row 75", false, 2, 0, 75},
        {"first row 75", false, 2, 75, 75},
        {"negative first row", false, 2, -1, -1},
        {"no register set", true, 2, 0, 4},
        {"slave address 0", false, 0, 0, 4},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The address is taken from the register set at request time, so changing it here is
        // enough to make the last case fail.
        registers.SetSlaveAddress(c.slave);
        TRegister* target = c.useNull ? nullptr : &registers;
        EXPECT_FALSE(paket.ReadRange(target, 20, c.first, c.last));
        EXPECT_FALSE(paket.WriteRange(target, 20, c.first, c.last));
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_EQ(paket.State(), PaketState::Idle);
    }
}

TEST_F(PaketTest, ClosedAdapterMeansNoLink)
{
    adapter.Close();
    // Close itself calls the driver; clearing the list leaves only what the refused request might
    // do.
    driver.calls.clear();
    EXPECT_FALSE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(paket.State(), PaketState::Idle);
}

// The end on tick 6 shows that the refused requests neither purged the line nor restarted the
// count. They pass the same register set as the first; the next test covers what a different one
// does.
TEST_F(PaketTest, SecondRequestWhileAwaitingIsRefusedAndTheFirstGoesOnUndisturbed)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_FALSE(paket.ReadRange(&registers, 20, 5, 6));
    EXPECT_FALSE(paket.WriteRange(&registers, 20, 45, 45));
    EXPECT_EQ(driver.writes.size(), 1u);
    EXPECT_EQ(RunUntilEnd(kReadResponse, {{3, 29}}), 6);
    EXPECT_TRUE(paket.IsDone());
    EXPECT_TRUE(registers.IsValid(4));
}

TEST_F(PaketTest, RefusedRequestWithoutRegisterSetWhileAwaitingDoesNotBreakTheEvaluation)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_FALSE(paket.ReadRange(nullptr, 20, 0, 4)); // takes over the empty register set, then refuses
    // The silence rule does not depend on the register set, so the transaction still ends on tick
    // 6; only storing the rows fails.
    EXPECT_EQ(RunUntilEnd(kReadResponse, {{3, 29}}), 6);
    EXPECT_EQ(paket.State(), PaketState::Invalid); // nowhere to store the data
    EXPECT_FALSE(registers.IsValid(0));
}

TEST_F(PaketTest, AcknowledgeTurnsOnlyDoneIntoIdle)
{
    ByteArray badCrc = kReadResponse;
    // Changes a data byte and leaves the CRC as it was, so the frame has the right length but
    // fails the check.
    badCrc[10] ^= 0xFF;
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    RunUntilEnd(badCrc, {{3, 29}});
    ASSERT_EQ(paket.State(), PaketState::Invalid);
    paket.Acknowledge();
    EXPECT_EQ(paket.State(), PaketState::Invalid);

    ASSERT_TRUE(paket.ReadRange(&registers, 5, 0, 4)); // a new request needs no acknowledging
    RunUntilEnd(kReadResponse, {});
    ASSERT_EQ(paket.State(), PaketState::TimedOut);
    paket.Acknowledge();
    EXPECT_EQ(paket.State(), PaketState::TimedOut);

    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    RunUntilEnd(kReadResponse, {{1, 29}});
    ASSERT_TRUE(paket.IsDone());
    // A tick after the end must not judge the answer again or fall back to Idle, so a caller that
    // polls less often than the engine ticks still sees the result.
    paket.Tick();
    EXPECT_TRUE(paket.IsDone()); // stays until acknowledged
    paket.Acknowledge();
    EXPECT_EQ(paket.State(), PaketState::Idle);
    EXPECT_FALSE(paket.IsDone());
}

TEST_F(PaketTest, ResetWhileAwaitingReturnsToIdleAndIgnoresALateResponse)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    driver.calls.clear();
    paket.Reset();
    EXPECT_EQ(paket.State(), PaketState::Idle);
    EXPECT_EQ(driver.calls, (std::vector<FakeFtdiDriver::Call>{FakeFtdiDriver::PurgeCall}));
    driver.rx = kReadResponse;
    // 30 ticks go past both the silence and the time-out of 20, so a transaction that had survived
    // the Reset would have ended by now and changed the state.
    for (int t = 0; t < 30; ++t)
        paket.Tick();
    EXPECT_EQ(paket.State(), PaketState::Idle);
    EXPECT_FALSE(registers.IsValid(0));
    EXPECT_EQ(driver.rx, kReadResponse); // left for the next purge
}

// A request that could not be sent never becomes Awaiting, so there is nothing to time out. The
// failure closes the adapter, and the second request is then refused without a driver call and
// without a second log line.
TEST_F(PaketTest, FailedWriteClosesTheAdapterAndTheNextRequestFailsAtOnce)
{
    driver.status[FakeFtdiDriver::WriteCall] = FakeFtdiDriver::kFailure;
    EXPECT_FALSE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_EQ(paket.State(), PaketState::Idle);
    EXPECT_FALSE(adapter.IsOpen());
    driver.calls.clear();
    EXPECT_FALSE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: Send FT_Write"}));
}

TEST_F(PaketTest, FailedReadEndsInvalidAndClosesTheAdapter)
{
    // The driver hands over 20 of the 29 bytes counted. A short read counts as a failed link, not
    // as a bad answer: it is logged and the adapter is closed, which a wrong CRC does not do.
    driver.readDelivers = 20;
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_EQ(RunUntilEnd(kReadResponse, {{3, 29}}), 6);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
    EXPECT_FALSE(adapter.IsOpen());
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: Read FT_Read"}));
    EXPECT_FALSE(paket.ReadRange(&registers, 20, 0, 4));
}

TEST_F(PaketTest, AdapterLostWhileAwaitingEndsTheTransactionWithoutALink)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    driver.rx.assign(kReadResponse.begin(), kReadResponse.begin() + 10);
    paket.Tick();
    // From tick 2 on the queue can't be asked. The first failure is logged and closes the link;
    // later ticks simply see no growth, so ticks 2, 3 and 4 make up the silence. The single log
    // line shows that the lost adapter is not asked again.
    driver.status[FakeFtdiDriver::Queue] = FakeFtdiDriver::kFailure;
    int ticks = 1;
    while (paket.IsBusy() && ticks < 100) {
        paket.Tick();
        ++ticks;
    }
    EXPECT_EQ(paket.State(), PaketState::Invalid); // silence after the bytes counted before the loss
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 - ERR: RecvBufCount FT_GetQueueStatus"}));
}

// Modbus TCP: the read request of rows 0..4 of slave 2 and the controller's answer
// (33 bytes: MBAP header, unit 2, function 3, byte count 24, the same data as kReadResponse).
const ByteArray kTcpReadRequest{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x03, 0x00, 0x01, 0x00, 0x0C};
// The length field 0x1B is 27: unit, function and byte count, then 24 data bytes. That is the
// 29-byte RTU frame without its 2 CRC bytes, and 6 header bytes in front make 33.
const ByteArray kTcpReadResponse{0x00, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x02, 0x03, 0x18, 0x00, 0x01, 0xA7, 0xC9, 0x00,
    0x01, 0x00, 0x65, 0x45, 0x56, 0x41, 0x2D, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};

// The adapter opened by the base fixture stays open behind the attached client, so the tests can
// tell a request that is refused from one that falls back to the serial line.
class PaketTcpTest : public PaketTest {
protected:
    void SetUp() override
    {
        PaketTest::SetUp();
        paket.AttachTcp(&client);
    }

    // As RunUntilEnd, for the TCP client: from tick t on, the first arrivals[t] bytes have arrived.
    int RunUntilEndTcp(const ByteArray& message, const std::map<int, size_t>& arrivals, int maxTicks = 300)
    {
        size_t delivered = 0;
        for (int t = 1; t <= maxTicks; ++t) {
            const auto it = arrivals.find(t);
            if (it != arrivals.end()) {
                // Only the part not yet delivered is appended, where the adapter version replaces
                // the queue: {2, 9}, {4, 33} gives 9 bytes and then 24 more. The totals must
                // therefore not fall from one entry to the next, nor exceed the message size.
                client.arrived.insert(client.arrived.end(), message.begin() + static_cast<std::ptrdiff_t>(delivered),
                    message.begin() + static_cast<std::ptrdiff_t>(it->second));
                delivered = it->second;
            }
            paket.Tick();
            if (!paket.IsBusy())
                return t;
        }
        return -1;
    }
};

TEST_F(PaketTcpTest, ReadGoesOverTcpWithTheMbapHeaderAndTheAdapterIsStillPurged)
{
    ASSERT_TRUE(paket.IsTcpActive());
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    ASSERT_EQ(client.writes.size(), 1u);
    EXPECT_EQ(client.writes[0], kTcpReadRequest);
    EXPECT_TRUE(driver.writes.empty());
    EXPECT_EQ(driver.calls, (std::vector<FakeFtdiDriver::Call>{FakeFtdiDriver::PurgeCall}));
}

// The length 9 covers unit, function, address (2), quantity (2), byte count (1) and data (2); with
// the 6 header bytes in front that makes 15. No CRC is sent.
TEST_F(PaketTcpTest, WriteOfOneRegisterIsSentAs15BytesWithLength9)
{
    ASSERT_TRUE(registers.SetU16(45, 1));
    ASSERT_TRUE(paket.WriteRange(&registers, 200, 45, 45));
    ASSERT_EQ(client.writes.size(), 1u);
    EXPECT_EQ(client.writes[0],
        (ByteArray{0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x02, 0x10, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00, 0x01}));
}

// The identifier has 16 bits: request 65535 carries 0xFFFF, 65536 carries 0 and 65537 carries 1.
// Reset ends each request without an answer and must leave the count alone.
TEST_F(PaketTcpTest, TransactionIdCountsFromOneWrapsAndSurvivesANewConnection)
{
    auto sentId = [this] {
        const ByteArray& m = client.writes.back();
        return static_cast<uint16_t>(m[0] << 8 | m[1]);
    };
    for (uint32_t request = 1; request <= 65537; ++request) {
        ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
        paket.Reset();
        // Checking the two ends is enough: had the count restarted at the reconnection after
        // request 300, request 65535 would carry 65235.
        if (request <= 2 || request >= 65535) {
            EXPECT_EQ(sentId(), static_cast<uint16_t>(request)) << "request " << request;
        }
        if (request == 300) { // a new connection does not restart the count
            client.Disconnect();
            paket.DetachTcp();
            client.Connect("127.0.0.1", 8899, 2000);
            paket.AttachTcp(&client);
        }
    }
    EXPECT_EQ(client.writes.size(), 65537u);
}

struct TcpResponseCase {
    const char* what;
    ByteArray message;
    PaketState end;
};

// Puts the 6 header bytes, high byte first, in front of a body that starts with the unit
// identifier. The length is taken from the body, so a wrong one has to be patched in afterwards.
ByteArray WithHeader(uint16_t transaction, uint16_t protocol, ByteArray body)
{
    ByteArray m{static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction),
        static_cast<uint8_t>(protocol >> 8), static_cast<uint8_t>(protocol), static_cast<uint8_t>(body.size() >> 8),
        static_cast<uint8_t>(body.size())};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// Of the header, the transaction, protocol and length fields are not compared when the engine goes
// by ticks; the unit identifier, function code and byte count are. The end of a message comes from
// silence alone, so even the 6-byte one ends on tick 6.
TEST_F(PaketTcpTest, ResponsesAreUnwrappedAndCheckedLikeRtuFrames)
{
    const ByteArray body(kTcpReadResponse.begin() + 6, kTcpReadResponse.end());
    ByteArray otherUnit = kTcpReadResponse;
    otherUnit[6] = 0x03;
    ByteArray wrongLength = kTcpReadResponse;
    wrongLength[5] = 0x02;
    ByteArray twoMessages = kTcpReadResponse;
    twoMessages.insert(twoMessages.end(), kTcpReadResponse.begin(), kTcpReadResponse.end());
    const TcpResponseCase cases[] = {
        {"the controller's answer", kTcpReadResponse, PaketState::Done},
        {"wrong transaction and protocol identifiers", WithHeader(0x1234, 0x00FF, body), PaketState::Done},
        {"wrong length field", wrongLength, PaketState::Done},
        {"another unit identifier", otherUnit, PaketState::Invalid},
        {"header only", ByteArray{0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, PaketState::Invalid},
        {"7 bytes", ByteArray{0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02}, PaketState::Invalid},
        {"exception response", WithHeader(1, 0, {0x02, 0x83, 0x02}), PaketState::Invalid},
        {"byte count of another quantity", WithHeader(1, 0, {0x02, 0x03, 0x02, 0x00, 0x01}), PaketState::Invalid},
        {"a second message before the silence", twoMessages, PaketState::Done},
    };
    for (const TcpResponseCase& c : cases) {
        SCOPED_TRACE(c.what);
        registers.InvalidateAll();
        ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
        EXPECT_EQ(RunUntilEndTcp(c.message, {{3, c.message.size()}}), 6);
        EXPECT_EQ(paket.State(), c.end);
        EXPECT_EQ(registers.IsValid(4), c.end == PaketState::Done);
        // Everything that arrived is taken in one read, 66 bytes for the doubled message. The
        // bytes behind the first answer are ignored, because its own byte count says where the
        // data ends.
        EXPECT_EQ(client.calls.back(), "Read " + std::to_string(c.message.size()));
    }
    uint16_t identification = 0;
    ASSERT_TRUE(registers.GetU16(1, identification));
    EXPECT_EQ(identification, 0xA7C9);
    EXPECT_TRUE(driver.writes.empty());
}

// Stricter than for reads: an echo has a fixed length, so the 24 bytes of two echoes fail where a
// doubled read answer passes. The bytes come on tick 2, so both end on tick 5.
TEST_F(PaketTcpTest, WriteEchoFollowedByMoreBytesIsInvalid)
{
    ASSERT_TRUE(paket.WriteRange(&registers, 200, 45, 45));
    const ByteArray echo = WithHeader(1, 0, {0x02, 0x10, 0x00, 0x71, 0x00, 0x01});
    EXPECT_EQ(RunUntilEndTcp(echo, {{2, echo.size()}}), 5);
    EXPECT_TRUE(paket.IsDone());
    ByteArray doubled = echo;
    doubled.insert(doubled.end(), echo.begin(), echo.end());
    ASSERT_TRUE(paket.WriteRange(&registers, 200, 45, 45));
    EXPECT_EQ(RunUntilEndTcp(doubled, {{2, doubled.size()}}), 5);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
}

TEST_F(PaketTcpTest, SegmentsArrivingWithinTheSilenceAreOneResponse)
{
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    // The pause from tick 2 to tick 4 holds one silent tick, fewer than the three that end an
    // answer. The count starts afresh at tick 4 and ends on 7.
    EXPECT_EQ(RunUntilEndTcp(kTcpReadResponse, {{2, 9}, {4, 33}}), 7);
    EXPECT_TRUE(paket.IsDone());
}

TEST_F(PaketTcpTest, BytesArrivingBeforeTheRequestIsWrittenDoNotCount)
{
    client.inputBuffer = {0xDE, 0xAD}; // left over from an earlier, timed-out request
    client.arriveOnCheck = {0x00, 0x07, 0x00, 0x00, 0x00}; // turns up during the short look for data
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    // Check has to come before Clear: it draws in bytes still on their way, and Clear then drops
    // them with the old ones. The other way round, the 5 late bytes would stand in front of the
    // answer and shift its header.
    const std::vector<std::string> sendSteps(client.calls.end() - 3, client.calls.end());
    EXPECT_EQ(sendSteps, (std::vector<std::string>{"Check 1", "Clear", "Write"}));
    EXPECT_EQ(RunUntilEndTcp(kTcpReadResponse, {{3, 33}}), 6);
    EXPECT_TRUE(paket.IsDone());
}

// While a client is attached it is the only link, even with the adapter open. A dropped connection
// must not silently send a request to whatever hangs on the serial line; only DetachTcp makes the
// adapter the link again.
TEST_F(PaketTcpTest, AttachedButDisconnectedClientRefusesRequestsWithoutUsingTheAdapter)
{
    client.connected = false;
    EXPECT_FALSE(paket.IsTcpActive());
    EXPECT_FALSE(paket.ReadRange(&registers, 100, 0, 4));
    EXPECT_FALSE(paket.WriteRange(&registers, 100, 45, 45));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_TRUE(client.writes.empty());
    EXPECT_EQ(paket.State(), PaketState::Idle);

    paket.DetachTcp(); // after the disconnection notice the adapter takes over
    ASSERT_TRUE(paket.ReadRange(&registers, 20, 0, 4));
    EXPECT_EQ(driver.writes.size(), 1u);
}

TEST_F(PaketTcpTest, ResetClearsTheClientBufferEvenWhenDisconnected)
{
    client.inputBuffer = {1, 2, 3};
    client.connected = false;
    paket.Reset();
    EXPECT_TRUE(client.inputBuffer.empty());
}

TEST_F(PaketTcpTest, ClientErrorsPassOutOfTheEngine)
{
    client.throwOnWrite = true;
    EXPECT_THROW(paket.ReadRange(&registers, 100, 0, 4), ETcpError);
    EXPECT_EQ(paket.State(), PaketState::Idle); // a failed send leaves the state as it was

    client.throwOnWrite = false;
    client.throwOnRead = true;
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    client.arrived = kTcpReadResponse;
    paket.Tick(); // counted
    paket.Tick();
    paket.Tick();
    // The fourth tick completes the silence and reads, which throws. The state is already Invalid
    // when the exception leaves Tick, so the engine is not left busy and a caller that catches the
    // error can start a new request.
    EXPECT_THROW(paket.Tick(), ETcpError);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
}

TEST_F(PaketTcpTest, PeerLossNoticedInsidePollMayDetachTheClientSafely)
{
    // Without the adapter, detaching leaves no link at all, so the rest of the transaction can
    // only run on what was counted before.
    adapter.Close();
    int notices = 0;
    // The handler runs inside Tick, while the engine is asking the client whether it is connected.
    // After that question the engine has to look again whether a client is still attached before
    // it uses it.
    client.onDisconnected = [&] {
        ++notices;
        paket.DetachTcp(); // what the window does on the notice
    };
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    client.arrived.assign(kTcpReadResponse.begin(), kTcpReadResponse.begin() + 10);
    paket.Tick();
    client.dropOnConnectedTest = true;
    int ticks = 1;
    while (paket.IsBusy() && ticks < 200) {
        paket.Tick();
        ++ticks;
    }
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(paket.IsTcpActive());
    EXPECT_EQ(paket.State(), PaketState::Invalid); // counted bytes, then silence on no link
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(paket.ReadRange(&registers, 100, 0, 4)); // no link left at all
}

// The adapter is open and the handler has already detached the client, yet the request under way
// must not move over to the adapter: it is refused, and only the next one goes there.
TEST_F(PaketTcpTest, PeerLossNoticedWhileSendingRefusesTheRequest)
{
    client.onDisconnected = [&] { paket.DetachTcp(); };
    client.dropOnConnectedTest = true;
    EXPECT_FALSE(paket.ReadRange(&registers, 100, 0, 4));
    EXPECT_TRUE(client.writes.empty());
    EXPECT_TRUE(driver.writes.empty());
    EXPECT_TRUE(paket.ReadRange(&registers, 20, 0, 4)); // detached: the adapter is the link again
    EXPECT_EQ(driver.writes.size(), 1u);
}

} // namespace

// A peer that streams bytes: more than the longest answer the link allows ends the
// transaction as failed on the tick it is seen, without waiting for silence or the
// time-out, and what arrived is dropped (purged, or cleared from the client's buffer).
TEST_F(PaketTest, MoreBytesThanAnyRtuFrameEndInvalidAtOnceAndArePurged)
{
    const ByteArray stream(kMaxRtuFrameBytes + 1, 0x55);
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    // The limit itself is still allowed: the bytes are seen on tick 2, tick 3 is the first silent
    // one, and the call stops there with the transaction open.
    EXPECT_EQ(RunUntilEnd(stream, {{2, kMaxRtuFrameBytes}}, 3), -1) << "a full-length frame still waits for silence";
    driver.calls.clear();
    // Continues the same transaction with ticks counted from 1 again; the queue now holds one byte
    // more than the limit.
    EXPECT_EQ(RunUntilEnd(stream, {{1, stream.size()}}), 1);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
    // There is no read between the count and the purge: the bytes are discarded unseen. The
    // adapter also stays open, since too many bytes are a bad answer and not a failed link.
    EXPECT_EQ(driver.calls, (std::vector<FakeFtdiDriver::Call>{FakeFtdiDriver::Queue, FakeFtdiDriver::PurgeCall}));
    EXPECT_TRUE(adapter.IsOpen());
    EXPECT_TRUE(lines.empty());
}

TEST_F(PaketTcpTest, MoreBytesThanAnyTcpMessageEndInvalidAtOnceAndAreCleared)
{
    const ByteArray stream(kMaxTcpMessageBytes + 1, 0x55);
    ASSERT_TRUE(paket.ReadRange(&registers, 100, 0, 4));
    EXPECT_EQ(RunUntilEndTcp(stream, {{2, kMaxTcpMessageBytes}}, 3), -1);
    // The helper starts again with nothing delivered, so the whole stream is added to the bytes
    // already waiting. The engine sees twice the limit plus one, not just one byte too many.
    EXPECT_EQ(RunUntilEndTcp(stream, {{1, stream.size()}}), 1);
    EXPECT_EQ(paket.State(), PaketState::Invalid);
    EXPECT_TRUE(client.inputBuffer.empty());
    EXPECT_TRUE(paket.ReadRange(&registers, 100, 0, 4)) << "the next request goes out as usual";
}
