#include "BusEngine.h"

#include <algorithm>

#include "Crc16.h"
#include "ModbusPdu.h"
#include "TcpClient.h"

namespace {

constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kBitsPerCharacter = 11; // start, 8 data, parity or second stop, stop
constexpr int64_t kGapCharactersTimesTwo = 7; // 3.5 characters
// Above 19200 baud the serial-line rule fixes the gap at 1.75 ms; kept only after bytes that answered
// nothing, since noise on a line (a pty's bursts) has pauses longer than 3.5 characters.
constexpr int64_t kFixedGapUs = 1750;
// After a broadcast the units need time to act on it before the next request.
constexpr int64_t kBroadcastTurnaroundUs = 100000;
// Once an answer has begun, silence this long ends it even when its length is not yet reached.
constexpr int64_t kPartialQuietUs = 50000;

} // namespace

TBusEngine::TBusEngine(ILinkPort& port, FrameClock clock)
    : port(port)
    , clock(std::move(clock))
{
    SetBaudRate(0);
}

void TBusEngine::SetBaudRate(uint32_t baud)
{
    if (baud == 0) {
        quietGapUs = 0;
        noisyGapUs = 0;
        byteUs = 0;
        return;
    }
    byteUs = kBitsPerCharacter * kUsPerSecond / baud;
    quietGapUs = kGapCharactersTimesTwo * kBitsPerCharacter * kUsPerSecond / (2 * int64_t{baud});
    noisyGapUs = std::max(quietGapUs, kFixedGapUs);
}

void TBusEngine::SetFrameObserver(IFrameObserver* frameObserver, std::string linkName)
{
    observer = frameObserver;
    link = std::move(linkName);
}

bool TBusEngine::Start(uint8_t unit, const ByteArray& pdu, int64_t answerWaitUs)
{
    if (Busy() || pdu.empty())
        return false;
    frame.clear();
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    waitUs = answerWaitUs;
    answer.clear();
    linkFailed = false;
    phase = Phase::Gap;
    return true;
}

void TBusEngine::PollIdle()
{
    if (Busy())
        return;
    ByteArray heard;
    const int64_t now = clock();
    ReadWaiting(now, heard);
    TakeLateAnswers(heard, now);
    noisy = noisy || !heard.empty();
}

size_t TBusEngine::LateAnswerAt(const ByteArray& bytes, bool& more) const
{
    more = false;
    if (!silentPending || bytes.empty() || bytes[kSlaveAt] != silentUnit)
        return 0;
    if (bytes.size() <= kFunctionAt) {
        more = true;
        return 0;
    }
    if ((bytes[kFunctionAt] & ~kExceptionFlag) != silentFunction)
        return 0;
    const PduLength length = AnswerPduLength(bytes.data() + kFunctionAt, bytes.size() - kFunctionAt);
    if (length.told == PduLength::Told::NeedMore) {
        more = true;
        return 0;
    }
    const size_t total = kAddressSize + length.bytes + kCrcSize;
    if (length.told != PduLength::Told::Known || total > kMaxRtuFrameBytes)
        return 0;
    if (bytes.size() < total) {
        more = true;
        return 0;
    }
    const uint16_t crc = TCRC16::Compute(bytes.data(), total - kCrcSize);
    const bool sound
        = bytes[total - 2] == static_cast<uint8_t>(crc) && bytes[total - 1] == static_cast<uint8_t>(crc >> 8);
    return sound ? total : 0;
}

// A late answer is recognised once and then forgotten: the unit learns its wait from it.
void TBusEngine::TakeLateAnswers(ByteArray& bytes, int64_t now)
{
    bool more = false;
    const size_t late = LateAnswerAt(bytes, more);
    if (late == 0)
        return;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(late));
    silentPending = false;
    if (onLateAnswer)
        onLateAnswer(silentUnit, now - silentSentUs);
}

// Reads what waits into `into` (appending); false when the port is closed or fails.
bool TBusEngine::ReadWaiting(int64_t now, ByteArray& into)
{
    ByteArray chunk;
    try {
        if (!port.IsOpen())
            return false;
        uint32_t count = 0;
        if (!port.Waiting(count))
            return false;
        if (count == 0)
            return true;
        if (!port.Read(chunk, count))
            return false;
    } catch (const ETcpError&) {
        return false;
    }
    if (chunk.empty())
        return true;
    lastActivityUs = now;
    if (byteTap)
        byteTap(chunk.data(), chunk.size(), false, now);
    into.insert(into.end(), chunk.begin(), chunk.end());
    return true;
}

bool TBusEngine::Poll(BusOutcome& outcome)
{
    const int64_t now = clock();
    switch (phase) {
    case Phase::Idle:
        return false;
    case Phase::Gap: {
        ByteArray stale;
        if (!ReadWaiting(now, stale))
            return End(BusOutcome::Kind::LinkDown, outcome, FrameOutcome::TimedOut);
        TakeLateAnswers(stale, now);
        noisy = noisy || !stale.empty();
        if (now - lastActivityUs < GapUs())
            return false;
        return Send(now, outcome);
    }
    case Phase::Awaiting:
        return Receive(now, outcome);
    case Phase::Turnaround:
        if (now < deadlineUs)
            return false;
        phase = Phase::Idle;
        outcome = BusOutcome{BusOutcome::Kind::Sent, {}, 0};
        return true;
    }
    return false;
}

bool TBusEngine::Send(int64_t now, BusOutcome& outcome)
{
    bool written = false;
    try {
        written = port.IsOpen() && port.Write(frame);
    } catch (const ETcpError&) {
        written = false;
    }
    if (!written)
        return End(BusOutcome::Kind::LinkDown, outcome, FrameOutcome::TimedOut);
    if (byteTap)
        byteTap(frame.data(), frame.size(), true, now);
    Observe(FrameDirection::Request, FrameOutcome::Sent, frame, now);
    sentUs = now + byteUs * static_cast<int64_t>(frame.size());
    lastActivityUs = sentUs;
    if (frame[kSlaveAt] == kBroadcastAddress) {
        phase = Phase::Turnaround;
        deadlineUs = sentUs + kBroadcastTurnaroundUs;
        return false;
    }
    phase = Phase::Awaiting;
    firstByteUs = 0;
    deadlineUs = sentUs + waitUs;
    return false;
}

bool TBusEngine::Receive(int64_t now, BusOutcome& outcome)
{
    const size_t before = answer.size();
    if (!ReadWaiting(now, answer))
        return End(BusOutcome::Kind::LinkDown, outcome, FrameOutcome::TimedOut);
    if (answer.size() > before && answer[kSlaveAt] != frame[kSlaveAt]) {
        // Another unit's answer that came too late for its own request, ahead of this one's.
        bool more = false;
        if (LateAnswerAt(answer, more) > 0)
            TakeLateAnswers(answer, now);
        else if (more && now < deadlineUs)
            return false;
    }
    if (answer.size() > before && firstByteUs == 0 && !answer.empty())
        firstByteUs = now;
    if (answer.empty()) {
        if (now < deadlineUs)
            return false;
        return End(BusOutcome::Kind::Silent, outcome, FrameOutcome::TimedOut);
    }
    const uint8_t function = frame[kFunctionAt];
    if (answer[kSlaveAt] != frame[kSlaveAt])
        return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::WrongSlave);
    if (answer.size() > kFunctionAt && (answer[kFunctionAt] & ~kExceptionFlag) != function)
        return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::WrongFunction);
    const PduLength length = AnswerPduLength(answer.data() + kFunctionAt, answer.size() - kFunctionAt);
    if (length.told == PduLength::Told::None)
        return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::WrongFunction);
    if (length.told == PduLength::Told::Known) {
        const size_t total = kAddressSize + length.bytes + kCrcSize;
        if (total > kMaxRtuFrameBytes)
            return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::WrongLength);
        if (answer.size() >= total) {
            answer.resize(total);
            const uint16_t crc = TCRC16::Compute(answer.data(), total - kCrcSize);
            if (answer[total - 2] != static_cast<uint8_t>(crc) || answer[total - 1] != static_cast<uint8_t>(crc >> 8))
                return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::CrcError);
            const bool exception = (answer[kFunctionAt] & kExceptionFlag) != 0;
            const size_t expected = exception || frame.size() < kAddressSize + kAddressedPduSize + kCrcSize
                ? 0
                : AnswerPduLengthFor(function, PduWord(frame.data(), kQuantityAt));
            if (expected != 0 && expected != length.bytes)
                return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::WrongLength);
            outcome.pdu.assign(answer.begin() + kFunctionAt, answer.end() - kCrcSize);
            outcome.answerUs = firstByteUs - sentUs;
            return End(BusOutcome::Kind::Answer, outcome, exception ? FrameOutcome::Exception : FrameOutcome::Ok);
        }
    }
    if (now - lastActivityUs >= kPartialQuietUs)
        return End(BusOutcome::Kind::Garbage, outcome, FrameOutcome::Cut);
    return false;
}

bool TBusEngine::End(BusOutcome::Kind kind, BusOutcome& outcome, FrameOutcome seen)
{
    const int64_t now = clock();
    outcome.kind = kind;
    if (kind != BusOutcome::Kind::Answer) {
        outcome.pdu.clear();
        outcome.answerUs = 0;
    }
    if (phase == Phase::Awaiting && kind != BusOutcome::Kind::LinkDown)
        Observe(FrameDirection::Answer, seen, answer, now);
    if (kind == BusOutcome::Kind::Garbage)
        noisy = true;
    else if (kind == BusOutcome::Kind::Answer || kind == BusOutcome::Kind::Silent)
        noisy = false;
    silentPending = kind == BusOutcome::Kind::Silent;
    if (silentPending) {
        silentUnit = frame[kSlaveAt];
        silentFunction = frame[kFunctionAt];
        silentSentUs = sentUs;
    }
    phase = Phase::Idle;
    return true;
}

int64_t TBusEngine::WakeAtUs() const
{
    switch (phase) {
    case Phase::Idle:
        return 0;
    case Phase::Gap:
        return lastActivityUs + GapUs();
    case Phase::Awaiting:
        return answer.empty() ? deadlineUs : lastActivityUs + kPartialQuietUs;
    case Phase::Turnaround:
        return deadlineUs;
    }
    return 0;
}

void TBusEngine::Observe(FrameDirection direction, FrameOutcome outcome, const ByteArray& bytes, int64_t now)
{
    if (observer == nullptr)
        return;
    FrameRecord record;
    record.timeUs = now;
    record.direction = direction;
    record.outcome = outcome;
    record.slave = frame[kSlaveAt];
    record.function = frame[kFunctionAt];
    if (frame.size() >= kAddressSize + kAddressedPduSize + kCrcSize) {
        record.start = PduWord(frame.data(), kStartAt);
        record.quantity = PduWord(frame.data(), kQuantityAt);
    }
    if (outcome == FrameOutcome::Exception && bytes.size() > kExceptionCodeAt)
        record.exceptionCode = bytes[kExceptionCodeAt];
    record.link = link;
    record.bytes = std::span<const uint8_t>(bytes.data(), bytes.size());
    observer->OnFrame(record);
}
