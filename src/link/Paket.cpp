#include "Paket.h"

#include <algorithm>
#include <span>

namespace {
constexpr int32_t kQuietTicks = 3; // ticks without new bytes that end a response
constexpr int kCheckForDataMs = 1;
constexpr uint32_t kTickMs = 10;
constexpr int64_t kTickUs = int64_t{kTickMs} * 1000;
constexpr int64_t kGapBitsTimesTwo = 77; // 3.5 characters of 11 bits (start, 8 data, parity, stop)
constexpr uint32_t kMaxBodyBytes = kMaxTcpMessageBytes - kMbapHeaderSize;
constexpr int64_t kBrokenQuietUs = 20000; // longer than the 16 ms a USB-serial chip may hold bytes
} // namespace

TPaket::TPaket(TFtdi& adapter)
    : adapter(adapter)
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
    if (!Send(frame, timeout))
        return false;
    request = next;
    return true;
}

bool TPaket::WriteRange(TRegister* registers, uint32_t timeout, int first, int last)
{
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
    if (!Send(frame, timeout))
        return false;
    writeData = std::move(data);
    next.data = &writeData;
    request = next;
    return true;
}

bool TPaket::Send(const ByteArray& frame, uint32_t timeout)
{
    ITcpClient* client = tcpClient;
    if (client == nullptr && !adapter.IsOpen())
        return false;
    // An attached client that has lost its connection blocks the adapter until it is detached.
    if (client != nullptr && !client->Connected())
        return false;
    if (state == PaketState::Awaiting)
        return false;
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
    if (adapter.IsOpen())
        adapter.Purge();
    if (tcpClient != nullptr)
        return WriteToClient(frame);
    if (!adapter.Write(frame.data(), static_cast<uint32_t>(frame.size())))
        return false;
    if (observer != nullptr)
        ReportRequest(frame, frame, false, false);
    return true;
}

// The earliest time the next request may go out: after the RTU gap on the adapter's line and
// after the chosen pause behind the last transaction.
int64_t TPaket::NextSendUs() const
{
    int64_t next = tcpClient == nullptr ? gapEndUs : 0;
    if (pacing.delayMs != 0 && anyEnded)
        next = std::max(next, endedUs + int64_t{pacing.delayMs} * 1000);
    return next;
}

void TPaket::Ended()
{
    endedUs = clock();
    anyEnded = true;
}

// Writes the request on the attached connection in its framing: as a Modbus TCP message (MBAP
// header with the next transaction id, protocol 0, length, unit = slave address, in place of the
// CRC), or as the RTU frame itself, CRC included, for a serial device server to put on its line.
bool TPaket::WriteToClient(const ByteArray& frame)
{
    const bool mbap = Mbap();
    ByteArray message;
    if (mbap) {
        if (!modbus.WrapTcp(frame, static_cast<uint16_t>(transactionId + 1), message))
            return false;
        ++transactionId;
    }
    ITcpClient* client = tcpClient;
    if (client == nullptr || !client->Connected())
        return false;
    // Whatever arrives before the request is written cannot belong to it, so the buffer is
    // cleared after the short look for data, right before writing. By the wire nothing waits:
    // a late Modbus TCP answer is told by its transaction id, a late RTU one was dropped and
    // reported before the request (DropWaiting).
    if (!pacing.byWire) {
        client->CheckForDataOnSource(kCheckForDataMs);
        client->ClearInputBuffer();
    }
    const ByteArray& wire = mbap ? message : frame;
    client->Write(wire);
    if (observer != nullptr)
        ReportRequest(frame, wire, mbap, true);
    return true;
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

    // Asked once per poll: asking also pulls newly arrived bytes into the client's buffer.
    // The local pointer stays valid should a notification detach the client meanwhile.
    ITcpClient* client = tcpClient;
    const bool viaClient = client != nullptr && client->Connected();
    const bool mbap = viaClient && tcpFraming == TcpFraming::Mbap;
    uint32_t available = bytesSeen;
    if (viaClient) {
        available = static_cast<uint32_t>(client->InputBufferSize());
    } else if (adapter.IsOpen()) {
        available = 0;
        adapter.RxCount(available);
    }
    // More than any answer can hold is no answer: a peer streaming bytes ends the transaction
    // at once instead of keeping it open until its time-out, and what it sent is dropped.
    if (available > (mbap ? kMaxTcpMessageBytes : kMaxRtuFrameBytes)) {
        state = PaketState::Invalid;
        Ended();
        if (viaClient)
            client->ClearInputBuffer();
        else if (adapter.IsOpen())
            adapter.Purge();
        if (observer != nullptr)
            ReportOverflow(mbap);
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
    bool complete = true;
    if (viaClient) {
        client->ReadBytes(rxMessage, bytesSeen);
        if (mbap)
            complete = modbus.UnwrapTcp(rxMessage, rxFrame);
        else
            rxFrame = rxMessage;
    } else if (adapter.IsOpen()) {
        rxFrame.resize(bytesSeen);
        if (!adapter.Read(rxFrame.data(), bytesSeen))
            return;
    } else {
        return;
    }
    Judge(mbap, complete);
}

// Checks the answer in rxFrame once; the outcome ends the transaction and goes to the observer.
void TPaket::Judge(bool overTcp, bool complete)
{
    uint8_t exceptionCode = 0;
    FrameOutcome outcome = modbus.Check(request, rxFrame, exceptionCode);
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
    ITcpClient* client = tcpClient;
    const bool viaClient = client != nullptr;
    if (viaClient && client->Connected() && client->InputBufferSize() > 0) {
        ByteArray stale;
        client->ReadBytes(stale, client->InputBufferSize());
        rxBuffer.insert(rxBuffer.end(), stale.begin(), stale.end());
    } else if (!viaClient && adapter.IsOpen()) {
        uint32_t count = 0;
        if (adapter.RxCount(count) && count > 0) {
            ByteArray stale(count);
            if (adapter.Read(stale.data(), count))
                rxBuffer.insert(rxBuffer.end(), stale.begin(), stale.end());
        }
        if (adapter.IsOpen())
            adapter.Purge();
    }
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
    if (tcpClient != nullptr) {
        if (!WriteToClient(pendingFrame))
            return false;
    } else {
        if (!adapter.IsOpen() || !adapter.Write(pendingFrame.data(), static_cast<uint32_t>(pendingFrame.size())))
            return false;
        if (observer != nullptr)
            ReportRequest(pendingFrame, pendingFrame, false, false);
    }
    deadlineUs = clock() + timeoutUs;
    return true;
}

void TPaket::PollByWire()
{
    if (state != PaketState::Awaiting)
        return;
    ITcpClient* client = tcpClient;
    const bool viaClient = client != nullptr;
    const bool mbap = Mbap();
    if (sendPending) {
        if (clock() < NextSendUs())
            return;
        if (!WriteRtuNow()) {
            state = PaketState::Invalid;
            Ended();
            return;
        }
    }
    if (TakeByWire(viaClient, mbap))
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
bool TPaket::TakeByWire(bool viaClient, bool mbap)
{
    ByteArray arrived;
    if (viaClient) {
        ITcpClient* client = tcpClient;
        if (client->Connected() && client->InputBufferSize() > 0)
            client->ReadBytes(arrived, client->InputBufferSize());
    } else if (adapter.IsOpen()) {
        uint32_t count = 0;
        if (adapter.RxCount(count) && count > 0) {
            arrived.resize(count);
            if (!adapter.Read(arrived.data(), count))
                arrived.clear();
        }
    }
    if (arrived.empty())
        return false;
    const int64_t now = clock();
    lastByteUs = now;
    rxPhase = RxPhase::Receiving;
    rxBuffer.insert(rxBuffer.end(), arrived.begin(), arrived.end());
    if (mbap ? !FindTcpAnswer() : !FindRtuAnswer()) {
        // Noise that no answer can start within keeps the buffer to one frame's length.
        const size_t limit = mbap ? kMaxTcpMessageBytes : kMaxRtuFrameBytes;
        if (rxBuffer.size() > limit) {
            const size_t excess = rxBuffer.size() - limit;
            if (observer != nullptr)
                ReportDropped(rxBuffer.data(), excess, mbap);
            rxBuffer.erase(rxBuffer.begin(), rxBuffer.begin() + static_cast<std::ptrdiff_t>(excess));
        }
        return false;
    }
    if (!mbap)
        rxMessage = rxFrame;
    Judge(mbap, true);
    if (!viaClient)
        gapEndUs = now + GapUs();
    return true;
}

// The first place in rxBuffer where an answer of the request's slave and function and of its
// full length has a valid CRC; the bytes before it are dropped as noise.
bool TPaket::FindRtuAnswer()
{
    const size_t size = rxBuffer.size();
    for (size_t i = 0; i + 1 < size; ++i) {
        const size_t need = TModbus::AnswerSize(request, rxBuffer[i], rxBuffer[i + 1]);
        if (need == 0 || size - i < need)
            continue;
        const auto from = rxBuffer.begin() + static_cast<std::ptrdiff_t>(i);
        rxFrame.assign(from, from + static_cast<std::ptrdiff_t>(need));
        if (!modbus.CheckCrc(rxFrame))
            continue;
        if (i > 0 && observer != nullptr)
            ReportDropped(rxBuffer.data(), i, false);
        rxBuffer.erase(rxBuffer.begin(), from + static_cast<std::ptrdiff_t>(need));
        return true;
    }
    return false;
}

// Takes whole MBAP messages from the front of rxBuffer: the one with the request's transaction
// id is the answer, any other is dropped as late. Bytes no header can start with are skipped.
bool TPaket::FindTcpAnswer()
{
    size_t skip = 0;
    while (rxBuffer.size() - skip >= kMbapHeaderSize) {
        uint16_t transaction = 0;
        uint16_t protocol = 0;
        size_t length = 0;
        TModbus::ReadMbap(rxBuffer.data() + skip, rxBuffer.size() - skip, transaction, protocol, length);
        if (protocol != 0 || length < kAddressAndFunctionSize || length > kMaxBodyBytes) {
            ++skip;
            continue;
        }
        if (skip > 0) {
            if (observer != nullptr)
                ReportDropped(rxBuffer.data(), skip, true);
            rxBuffer.erase(rxBuffer.begin(), rxBuffer.begin() + static_cast<std::ptrdiff_t>(skip));
            skip = 0;
        }
        const size_t whole = kMbapHeaderSize + length;
        if (rxBuffer.size() < whole)
            return false;
        const auto end = rxBuffer.begin() + static_cast<std::ptrdiff_t>(whole);
        if (transaction != transactionId) {
            if (observer != nullptr)
                ReportDropped(rxBuffer.data(), whole, true);
            rxBuffer.erase(rxBuffer.begin(), end);
            continue;
        }
        rxMessage.assign(rxBuffer.begin(), end);
        rxBuffer.erase(rxBuffer.begin(), end);
        modbus.UnwrapTcp(rxMessage, rxFrame);
        return true;
    }
    return false;
}

void TPaket::Reset()
{
    sendPending = false;
    rxBuffer.clear();
    if (adapter.IsOpen())
        adapter.Purge();
    if (tcpClient != nullptr)
        tcpClient->ClearInputBuffer();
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
    return tcpClient != nullptr && tcpClient->Connected();
}

bool TPaket::IsMbapActive() const
{
    return IsTcpActive() && tcpFraming == TcpFraming::Mbap;
}

void TPaket::AttachTcp(ITcpClient* client, TcpFraming framing)
{
    tcpClient = client;
    tcpFraming = framing;
    ++tcpChanges;
}

void TPaket::DetachTcp()
{
    tcpClient = nullptr;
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
        : tcpClient != nullptr || (record.outcome == FrameOutcome::TimedOut && requestViaClient);
    record.link = viaClient ? tcpLabel : adapterLabel;
    observer->OnFrame(record);
}
