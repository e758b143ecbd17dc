#include "Paket.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {
constexpr int32_t kQuietTicks = 3; // ticks without new bytes that end a response
constexpr uint32_t kTickMs = 10;
constexpr int64_t kTickUs = int64_t{kTickMs} * 1000;
constexpr int64_t kGapBitsTimesTwo = 77; // 3.5 characters of 11 bits (start, 8 data, parity, stop)
constexpr int64_t kBrokenQuietUs = 20000; // longer than the 16 ms a USB-serial chip may hold bytes
} // namespace

TPaket::TPaket(TFtdi& adapter)
    : adapterPort(adapter)
    , clock(SteadyClockMicros)
{
    Reset();
}

// Common checks of ReadRange and WriteRange; turns rows into a start address and
// a register quantity. `target` is taken over even when a later check fails.
bool TPaket::PrepareRange(
    TRegister* registers, int first, int last, uint16_t& start, uint16_t& quantity, uint8_t& slave)
{
    if (first > last)
        return false;
    target = registers;
    // Negative rows would map to address 0 and could pass as an empty range.
    if (first < 0 || first >= kRegisterCount || last >= kRegisterCount || registers == nullptr)
        return false;
    if (!registers->GetSlaveAddress(slave))
        return false;
    const uint16_t from = TRegister::AddressOf(first);
    const uint16_t to = TRegister::EndAddressOf(last);
    const uint16_t span = static_cast<uint16_t>(to - from);
    if (!(int32_t{from} < int32_t{to} + 2) || span % 2 != 0)
        return false;
    start = from;
    quantity = static_cast<uint16_t>(span / 2);
    return true;
}

bool TPaket::ReadRange(TRegister* registers, uint32_t timeout, int first, int last)
{
    const FrameTag given = std::exchange(nextTag, FrameTag{});
    uint16_t start = 0;
    uint16_t quantity = 0;
    uint8_t slave = 0;
    if (!PrepareRange(registers, first, last, start, quantity, slave))
        return false;
    const ModbusRequest next{kReadHoldingRegisters, slave, start, quantity, &responseData};
    ByteArray frame;
    modbus.BuildReadRequest(next, frame);
    // The request is taken over only once it is sent: a refused request must not
    // change what the transaction still in progress is checked against.
    if (!Send(frame, timeout, given))
        return false;
    request = next;
    return true;
}

bool TPaket::WriteRange(TRegister* registers, uint32_t timeout, int first, int last)
{
    const FrameTag given = std::exchange(nextTag, FrameTag{});
    uint16_t start = 0;
    uint16_t quantity = 0;
    uint8_t slave = 0;
    if (!PrepareRange(registers, first, last, start, quantity, slave))
        return false;
    ByteArray data;
    if (!registers->BuildWriteData(data, start, quantity))
        return false;
    ModbusRequest next{kWriteMultipleRegisters, slave, start, quantity, &data};
    ByteArray frame;
    if (!modbus.BuildWriteRequest(next, frame))
        return false;
    if (!Send(frame, timeout, given))
        return false;
    writeData = std::move(data);
    next.data = &writeData;
    request = next;
    return true;
}

bool TPaket::Send(const ByteArray& frame, uint32_t timeout, const FrameTag& given)
{
    // An attached client that has lost its connection blocks the adapter until it is detached.
    if (!Port().IsOpen())
        return false;
    if (state == PaketState::Awaiting)
        return false;
    // Frames still reported before this request goes out (late bytes) keep the last tag.
    sendingTag = given;
    if (pacing.byWire)
        return SendByWire(frame, timeout);
    if (pacing.delayMs != 0 && clock() < NextSendUs()) {
        // Sent by a later tick once the pause is over; the time-out counts from then.
        pendingFrame = frame;
        sendPending = true;
    } else if (!WriteTicked(frame)) {
        return false;
    }
    state = PaketState::Awaiting;
    timeoutTicks = pacing.timeoutMs != 0 ? (pacing.timeoutMs + kTickMs - 1) / kTickMs : timeout;
    rxPhase = RxPhase::AwaitingFirstByte;
    quietTicks = kQuietTicks;
    bytesSeen = 0;
    return true;
}

// Tick pacing: writes the request at once, on the adapter or the attached connection.
bool TPaket::WriteTicked(const ByteArray& frame)
{
    sendPending = false;
    adapterPort.Purge();
    return WriteRequest(frame);
}

// The earliest time the next request may go out: after the RTU gap on the adapter's line and
// after the chosen pause behind the last transaction.
int64_t TPaket::NextSendUs() const
{
    int64_t next = tcpPort.Attached() ? 0 : gapEndUs;
    if (pacing.delayMs != 0 && anyEnded)
        next = std::max(next, endedUs + int64_t{pacing.delayMs} * 1000);
    return next;
}

void TPaket::Ended()
{
    endedUs = clock();
    anyEnded = true;
}

// Writes the request on its link in its framing: the RTU frame itself, CRC included (on the
// adapter, or for a serial device server to put on its line), or as a Modbus TCP message (MBAP
// header with the next transaction id, protocol 0, length, unit = slave address, no CRC).
bool TPaket::WriteRequest(const ByteArray& frame)
{
    ILinkPort& port = Port();
    const TLinkFraming framing = LinkFraming();
    ByteArray message;
    const ByteArray* wire = framing.Wrap(modbus, frame, transactionId, message);
    if (wire == nullptr)
        return false;
    if (!port.IsOpen())
        return false;
    // By the wire nothing is settled: a late Modbus TCP answer is told by its transaction id, a
    // late RTU one was dropped and reported before the request (DropWaiting).
    if (!pacing.byWire)
        port.Settle();
    if (!port.Write(*wire))
        return false;
    if (framing.IsMbap())
        NoteSent(frame[kSlaveAt]);
    if (observer != nullptr)
        ReportRequest(frame, *wire, framing.IsMbap(), &port == &tcpPort);
    return true;
}

// Keeps the request just sent under its transaction id (the one Wrap advanced to).
void TPaket::NoteSent(uint8_t slave)
{
    sentRequests[sentNext] = {transactionId, slave, clock(), true};
    sentNext = (sentNext + 1) % sentRequests.size();
}

// Looks at whole Modbus TCP messages in `bytes`, which are no answer to the request in progress:
// one whose transaction id belongs to an earlier request still unanswered is that request's late answer
// (`inProgress`: the last request's transaction is still open and its answer is not late).
void TPaket::NoteLate(const uint8_t* bytes, size_t count, bool inProgress)
{
    while (count >= kMbapHeaderSize + kAddressAndFunctionSize) {
        uint16_t id = 0;
        uint16_t protocol = 0;
        size_t length = 0;
        TModbus::ReadMbap(bytes, count, id, protocol, length);
        if (protocol != 0 || length < kAddressAndFunctionSize || count < kMbapHeaderSize + length)
            return;
        const uint8_t* body = bytes + kMbapHeaderSize;
        for (SentRequest& sent : sentRequests) {
            if (!sent.open || sent.id != id || (inProgress && sent.id == transactionId) || sent.slave != body[kSlaveAt])
                continue;
            sent.open = false;
            LateAnswer late;
            late.slave = sent.slave;
            if ((body[kFunctionAt] & kExceptionFlag) != 0 && length > kExceptionCodeAt)
                late.exceptionCode = body[kExceptionCodeAt];
            late.roundTripUs = clock() - sent.sentUs;
            if (lateListener)
                lateListener(late);
            break;
        }
        bytes += kMbapHeaderSize + length;
        count -= kMbapHeaderSize + length;
    }
}

void TPaket::Tick()
{
    if (pacing.byWire) {
        PollByWire();
        return;
    }
    if (sendPending) {
        if (state != PaketState::Awaiting || clock() < NextSendUs())
            return;
        if (!WriteTicked(pendingFrame)) {
            state = PaketState::Invalid;
            Ended();
            return;
        }
    }
    if (timeoutTicks > 0)
        --timeoutTicks;
    if (rxPhase == RxPhase::Receiving && quietTicks > 0)
        --quietTicks;
    Poll();
}

void TPaket::Poll()
{
    if (state == PaketState::Awaiting && timeoutTicks == 0) {
        state = PaketState::TimedOut;
        Ended();
        if (observer != nullptr)
            ReportTimeout();
    }
    if (state != PaketState::Awaiting)
        return;

    // Asked once per poll: asking also pulls newly arrived bytes into the client's buffer. An
    // attached client without its connection leaves the adapter to be read.
    const bool viaClient = tcpPort.IsOpen();
    ILinkPort& port = viaClient ? static_cast<ILinkPort&>(tcpPort) : adapterPort;
    const TLinkFraming framing
        = viaClient && tcpFraming == TcpFraming::Mbap ? TLinkFraming::Mbap() : TLinkFraming::Rtu();
    uint32_t available = bytesSeen;
    port.Waiting(available);
    // More than any answer can hold is no answer: a peer streaming bytes ends the transaction
    // at once instead of keeping it open until its time-out, and what it sent is dropped.
    if (available > framing.MaxAnswerBytes()) {
        state = PaketState::Invalid;
        Ended();
        port.Purge();
        if (observer != nullptr)
            ReportOverflow(framing.IsMbap());
        return;
    }
    if (available > bytesSeen) {
        if (rxPhase == RxPhase::AwaitingFirstByte)
            rxPhase = RxPhase::Receiving;
        bytesSeen = available;
        quietTicks = kQuietTicks;
        if (observer != nullptr)
            lastByteUs = clock();
    }
    if (quietTicks != 0)
        return;

    state = PaketState::Invalid;
    Ended();
    if (!port.Read(rxMessage, bytesSeen))
        return;
    // Tick pacing leaves the transaction id unchecked; an earlier request's id is only noted.
    if (framing.IsMbap())
        NoteLate(rxMessage.data(), rxMessage.size(), true);
    const bool complete = framing.Unwrap(modbus, rxMessage, rxFrame);
    Judge(framing.IsMbap(), complete);
}

// Checks the answer in rxFrame once; the outcome ends the transaction and goes to the observer.
void TPaket::Judge(bool overTcp, bool complete)
{
    uint8_t exceptionCode = 0;
    FrameOutcome outcome = modbus.Check(request, rxFrame, exceptionCode);
    lastExceptionCode = outcome == FrameOutcome::Exception ? exceptionCode : 0;
    uint16_t answered = 0;
    uint16_t protocol = 0;
    size_t length = 0;
    if (overTcp && TModbus::ReadMbap(rxMessage.data(), rxMessage.size(), answered, protocol, length)
        && answered == transactionId)
        for (SentRequest& sent : sentRequests)
            if (sent.id == transactionId)
                sent.open = false;
    if (outcome != FrameOutcome::Ok && !complete)
        outcome = FrameOutcome::Cut;
    if (outcome == FrameOutcome::Ok && request.functionCode == kReadHoldingRegisters
        && (target == nullptr || !target->StoreReadData(responseData, request.startAddress)))
        outcome = FrameOutcome::Rejected;
    state = outcome == FrameOutcome::Ok ? PaketState::Done : PaketState::Invalid;
    Ended();
    if (observer != nullptr)
        ReportAnswer(overTcp, outcome, exceptionCode);
}

void TPaket::SetPacing(const PaketPacing& chosen, FrameClock pacingClock)
{
    pacing = chosen;
    if (pacingClock)
        clock = std::move(pacingClock);
}

// Reads what waits from an earlier transaction, reports it as dropped and flushes the line,
// so a late answer is never taken for the next request's.
void TPaket::DropWaiting()
{
    ByteArray stale;
    Port().Drain(stale);
    rxBuffer.insert(rxBuffer.end(), stale.begin(), stale.end());
    if (Mbap())
        NoteLate(rxBuffer.data(), rxBuffer.size(), false);
    if (!rxBuffer.empty() && observer != nullptr)
        ReportDropped(rxBuffer.data(), rxBuffer.size(), Mbap());
    rxBuffer.clear();
}

bool TPaket::SendByWire(const ByteArray& frame, uint32_t timeout)
{
    DropWaiting();
    timeoutUs = pacing.timeoutMs != 0 ? int64_t{pacing.timeoutMs} * 1000 : int64_t{timeout} * kTickUs;
    pendingFrame = frame;
    sendPending = true;
    if (clock() >= NextSendUs() && !WriteRtuNow())
        return false;
    state = PaketState::Awaiting;
    rxPhase = RxPhase::AwaitingFirstByte;
    deadlineUs = clock() + timeoutUs;
    return true;
}

// The silence Modbus RTU demands between frames, rounded up to whole microseconds.
int64_t TPaket::GapUs() const
{
    if (pacing.baudRate == 0)
        return 0;
    return (kGapBitsTimesTwo * 1000000 + 2 * int64_t{pacing.baudRate} - 1) / (2 * int64_t{pacing.baudRate});
}

// Wire pacing: writes the waiting request, on the adapter or the attached connection.
bool TPaket::WriteRtuNow()
{
    sendPending = false;
    if (!WriteRequest(pendingFrame))
        return false;
    deadlineUs = clock() + timeoutUs;
    return true;
}

void TPaket::PollByWire()
{
    if (state != PaketState::Awaiting)
        return;
    const bool viaClient = tcpPort.Attached();
    const TLinkFraming framing = LinkFraming();
    const bool mbap = framing.IsMbap();
    if (sendPending) {
        if (clock() < NextSendUs())
            return;
        if (!WriteRtuNow()) {
            state = PaketState::Invalid;
            Ended();
            return;
        }
    }
    if (TakeByWire(Port(), framing))
        return;
    const int64_t now = clock();
    if (!mbap && IsWholeButBroken(now)) {
        rxFrame = rxBuffer;
        rxMessage = rxBuffer;
        rxBuffer.clear();
        Judge(false, true);
        gapEndUs = now + GapUs();
        return;
    }
    if (now < deadlineUs)
        return;
    state = PaketState::TimedOut;
    Ended();
    if (observer != nullptr) {
        if (rxBuffer.empty()) {
            ReportTimeout();
        } else {
            // What stayed incomplete is shown with the reason it is no answer.
            rxFrame = rxBuffer;
            rxMessage = rxBuffer;
            uint8_t exceptionCode = 0;
            FrameOutcome outcome = FrameOutcome::Cut;
            if (!mbap)
                outcome = modbus.Check(request, rxFrame, exceptionCode);
            ReportAnswer(mbap, outcome == FrameOutcome::Ok ? FrameOutcome::Cut : outcome, exceptionCode);
        }
    }
    rxBuffer.clear();
    if (!viaClient)
        gapEndUs = now + GapUs();
}

// An RTU answer of the awaited slave and function that has its full length but fails its CRC,
// and after which the line has stayed quiet longer than a USB adapter holds bytes back: it
// ends the transaction as the broken answer it is instead of waiting for the time-out.
bool TPaket::IsWholeButBroken(int64_t now) const
{
    if (rxBuffer.size() < kAddressAndFunctionSize || now - lastByteUs < kBrokenQuietUs + GapUs())
        return false;
    const size_t need = TModbus::AnswerSize(request, rxBuffer[kSlaveAt], rxBuffer[kFunctionAt]);
    return need != 0 && rxBuffer.size() >= need;
}

// Moves newly arrived bytes into rxBuffer and ends the transaction when they hold its answer.
bool TPaket::TakeByWire(ILinkPort& port, TLinkFraming framing)
{
    ByteArray arrived;
    TakeWaiting(port, arrived);
    if (arrived.empty())
        return false;
    const int64_t now = clock();
    lastByteUs = now;
    rxPhase = RxPhase::Receiving;
    rxBuffer.insert(rxBuffer.end(), arrived.begin(), arrived.end());
    const bool mbap = framing.IsMbap();
    DroppedBytes dropped;
    if (observer != nullptr || (mbap && lateListener))
        dropped = [this, mbap](const uint8_t* bytes, size_t count) {
            if (mbap)
                NoteLate(bytes, count, true);
            if (observer != nullptr)
                ReportDropped(bytes, count, mbap);
        };
    if (!framing.FindAnswer(modbus, request, transactionId, rxBuffer, rxMessage, rxFrame, dropped)) {
        // Noise that no answer can start within keeps the buffer to one frame's length.
        const size_t limit = framing.MaxAnswerBytes();
        if (rxBuffer.size() > limit) {
            const size_t excess = rxBuffer.size() - limit;
            if (dropped)
                dropped(rxBuffer.data(), excess);
            rxBuffer.erase(rxBuffer.begin(), rxBuffer.begin() + static_cast<std::ptrdiff_t>(excess));
        }
        return false;
    }
    Judge(mbap, true);
    if (&port == &adapterPort)
        gapEndUs = now + GapUs();
    return true;
}

void TPaket::Reset()
{
    sendPending = false;
    rxBuffer.clear();
    adapterPort.Purge();
    tcpPort.Purge();
    rxPhase = RxPhase::Idle;
    state = PaketState::Idle;
}

int64_t TPaket::WakeInUs() const
{
    if (state != PaketState::Awaiting || !rxBuffer.empty())
        return 0; // a partial answer is judged on the quiet that follows it
    return std::max<int64_t>(0, (sendPending ? NextSendUs() : deadlineUs) - clock());
}

bool TPaket::IsBusy() const
{
    return state == PaketState::Awaiting;
}

bool TPaket::IsDone() const
{
    return state == PaketState::Done;
}

void TPaket::Acknowledge()
{
    if (state == PaketState::Done)
        state = PaketState::Idle;
}

bool TPaket::IsTcpActive() const
{
    return tcpPort.Attached() && tcpPort.Client()->Connected();
}

bool TPaket::IsMbapActive() const
{
    return IsTcpActive() && tcpFraming == TcpFraming::Mbap;
}

void TPaket::AttachTcp(ITcpClient* client, TcpFraming framing)
{
    tcpPort.Attach(client);
    tcpFraming = framing;
    ++tcpChanges;
}

void TPaket::DetachTcp()
{
    tcpPort.Attach(nullptr);
    ++tcpChanges;
}

void TPaket::SetFrameObserver(IFrameObserver* frameObserver, FrameClock frameClock)
{
    clock = frameClock ? std::move(frameClock) : FrameClock(SteadyClockMicros);
    observer = frameObserver;
}

// `frame` is the RTU frame the request was built as, `wire` what was written.
void TPaket::ReportRequest(const ByteArray& frame, const ByteArray& wire, bool overTcp, bool viaClient)
{
    requestOverTcp = overTcp;
    requestViaClient = viaClient;
    tag = sendingTag;
    FrameRecord record;
    record.timeUs = clock();
    lastByteUs = record.timeUs;
    record.slave = frame[kSlaveAt];
    record.function = frame[kFunctionAt];
    record.start = PduWord(frame.data(), kStartAt);
    record.quantity = PduWord(frame.data(), kQuantityAt);
    record.bytes = wire;
    Report(record, overTcp);
}

void TPaket::ReportAnswer(bool overTcp, FrameOutcome outcome, uint8_t exceptionCode)
{
    FrameRecord record;
    record.timeUs = lastByteUs;
    record.direction = FrameDirection::Answer;
    record.bytes = overTcp ? rxMessage : rxFrame;
    record.outcome = outcome;
    if (outcome == FrameOutcome::Exception)
        record.exceptionCode = exceptionCode;
    Report(record, overTcp);
}

// Bytes that are no answer to the request in progress: a late answer or noise.
void TPaket::ReportDropped(const uint8_t* bytes, size_t count, bool overTcp)
{
    FrameRecord record;
    record.timeUs = clock();
    record.direction = FrameDirection::Answer;
    record.outcome = FrameOutcome::Dropped;
    record.bytes = std::span<const uint8_t>(bytes, count);
    Report(record, overTcp);
}

// The answer was too long to be one and was dropped unread: no bytes to show.
void TPaket::ReportOverflow(bool overTcp)
{
    FrameRecord record;
    record.timeUs = clock();
    record.direction = FrameDirection::Answer;
    record.outcome = FrameOutcome::WrongLength;
    Report(record, overTcp);
}

void TPaket::ReportTimeout()
{
    FrameRecord record;
    record.timeUs = clock();
    record.direction = FrameDirection::Answer;
    record.outcome = FrameOutcome::TimedOut;
    Report(record, requestOverTcp);
}

void TPaket::Report(FrameRecord& record, bool overTcp)
{
    record.overTcp = overTcp;
    record.tag = tag;
    if (record.direction == FrameDirection::Answer) {
        record.slave = request.slaveAddress;
        record.function = static_cast<uint8_t>(request.functionCode);
        record.start = request.startAddress;
        record.quantity = request.quantity;
    }
    // An answer comes on the link the request went out on; only a time-out is told after the
    // connection may have been detached.
    const bool viaClient = record.direction == FrameDirection::Request
        ? requestViaClient
        : tcpPort.Attached() || (record.outcome == FrameOutcome::TimedOut && requestViaClient);
    record.link = viaClient ? tcpLabel : adapterLabel;
    observer->OnFrame(record);
}
