#include "Paket.h"

#include <algorithm>

#include "FrameCheck.h"

namespace {
constexpr int32_t kQuietTicks = 3; // ticks without new bytes that end a response
constexpr size_t kMbapHeaderSize = 6;
constexpr int kCheckForDataMs = 1;
} // namespace

TPaket::TPaket(TFtdi& adapter)
    : adapter(adapter)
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
    const uint16_t from = registers->AddressOf(first);
    const uint16_t to = registers->EndAddressOf(last);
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
    if (adapter.IsOpen())
        adapter.Purge();
    const bool sent
        = client != nullptr ? SendTcp(frame) : adapter.Write(frame.data(), static_cast<uint32_t>(frame.size()));
    if (!sent)
        return false;
    if (observer != nullptr && client == nullptr)
        ReportRequest(frame, frame, false);
    state = PaketState::Awaiting;
    timeoutTicks = timeout;
    rxPhase = RxPhase::AwaitingFirstByte;
    quietTicks = kQuietTicks;
    bytesSeen = 0;
    return true;
}

// Wraps the RTU frame into a Modbus TCP message: MBAP header (transaction id,
// protocol 0, length, unit = slave address) in place of the CRC.
bool TPaket::SendTcp(const ByteArray& frame)
{
    const size_t n = frame.size();
    if (n <= 2)
        return false;
    ++transactionId;
    const uint16_t length = static_cast<uint16_t>(n - 2);
    ByteArray message(n + 4);
    message[0] = static_cast<uint8_t>(transactionId >> 8);
    message[1] = static_cast<uint8_t>(transactionId);
    message[4] = static_cast<uint8_t>(length >> 8);
    message[5] = static_cast<uint8_t>(length);
    std::copy(frame.begin(), frame.end() - 2, message.begin() + kMbapHeaderSize);
    ITcpClient* client = tcpClient;
    if (client == nullptr || !client->Connected())
        return false;
    // Whatever arrives before the request is written cannot belong to it, so the
    // buffer is cleared after the short look for data, right before writing.
    client->CheckForDataOnSource(kCheckForDataMs);
    client->ClearInputBuffer();
    client->Write(message);
    if (observer != nullptr)
        ReportRequest(frame, message, true);
    return true;
}

void TPaket::Tick()
{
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
        if (observer != nullptr)
            ReportTimeout();
    }
    if (state != PaketState::Awaiting)
        return;

    // Asked once per poll: asking also pulls newly arrived bytes into the client's buffer.
    // The local pointer stays valid should a notification detach the client meanwhile.
    ITcpClient* client = tcpClient;
    const bool overTcp = client != nullptr && client->Connected();
    uint32_t available = bytesSeen;
    if (overTcp) {
        available = static_cast<uint32_t>(client->InputBufferSize());
    } else if (adapter.IsOpen()) {
        available = 0;
        adapter.RxCount(available);
    }
    // More than any answer can hold is no answer: a peer streaming bytes ends the transaction
    // at once instead of keeping it open until its time-out, and what it sent is dropped.
    if (available > (overTcp ? kMaxTcpMessageBytes : kMaxRtuFrameBytes)) {
        state = PaketState::Invalid;
        if (overTcp)
            client->ClearInputBuffer();
        else if (adapter.IsOpen())
            adapter.Purge();
        if (observer != nullptr)
            ReportOverflow(overTcp);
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
    if (overTcp) {
        if (!TakeTcpResponse(*client)) {
            if (observer != nullptr)
                ReportAnswer(true, false);
            return;
        }
    } else if (adapter.IsOpen()) {
        rxFrame.resize(bytesSeen);
        if (!adapter.Read(rxFrame.data(), bytesSeen))
            return;
    } else {
        return;
    }
    const bool valid = Evaluate();
    if (valid)
        state = PaketState::Done;
    if (observer != nullptr)
        ReportAnswer(overTcp, valid);
}

// Turns the counted Modbus TCP message into an RTU frame: the 6-byte header is
// dropped unchecked and a locally computed CRC appended, so the frame checks decide.
bool TPaket::TakeTcpResponse(ITcpClient& client)
{
    ByteArray& message = rxMessage;
    client.ReadBytes(message, bytesSeen);
    if (message.size() <= kMbapHeaderSize)
        return false;
    const size_t body = message.size() - kMbapHeaderSize;
    rxFrame.assign(message.begin() + kMbapHeaderSize, message.end());
    uint16_t value = 0;
    crc.Compute(rxFrame, static_cast<uint32_t>(body), value);
    rxFrame.resize(body + 2);
    rxFrame[body] = static_cast<uint8_t>(value & 0xFF);
    rxFrame[body + 1] = static_cast<uint8_t>(value >> 8);
    return true;
}

bool TPaket::Evaluate()
{
    if (!modbus.CheckResponse(request, rxFrame))
        return false;
    if (request.functionCode == kReadHoldingRegisters)
        return target != nullptr && target->StoreReadData(responseData, request.startAddress);
    return true;
}

void TPaket::Reset()
{
    if (adapter.IsOpen())
        adapter.Purge();
    if (tcpClient != nullptr)
        tcpClient->ClearInputBuffer();
    rxPhase = RxPhase::Idle;
    state = PaketState::Idle;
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

void TPaket::AttachTcp(ITcpClient* client)
{
    tcpClient = client;
}

void TPaket::DetachTcp()
{
    tcpClient = nullptr;
}

void TPaket::SetFrameObserver(IFrameObserver* frameObserver, FrameClock frameClock)
{
    clock = frameClock ? std::move(frameClock) : FrameClock(SteadyClockMicros);
    observer = frameObserver;
}

// `frame` is the RTU frame the request was built as, `wire` what was written.
void TPaket::ReportRequest(const ByteArray& frame, const ByteArray& wire, bool overTcp)
{
    requestOverTcp = overTcp;
    FrameRecord record;
    record.timeUs = clock();
    lastByteUs = record.timeUs;
    record.slave = frame[0];
    record.function = frame[1];
    record.start = static_cast<uint16_t>(frame[2] << 8 | frame[3]);
    record.quantity = static_cast<uint16_t>(frame[4] << 8 | frame[5]);
    record.bytes = wire;
    Report(record, overTcp);
}

void TPaket::ReportAnswer(bool overTcp, bool valid)
{
    FrameRecord record;
    record.timeUs = lastByteUs;
    record.direction = FrameDirection::Answer;
    const ByteArray& wire = overTcp ? rxMessage : rxFrame;
    record.bytes = wire;
    if (valid)
        record.outcome = FrameOutcome::Ok;
    else
        record.outcome = overTcp ? ClassifyTcpAnswer(request, wire, record.exceptionCode)
                                 : ClassifyRtuAnswer(request, wire, record.exceptionCode);
    if (!valid && record.outcome == FrameOutcome::Ok)
        record.outcome = FrameOutcome::Rejected;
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
    record.link = overTcp ? tcpLabel : adapterLabel;
    observer->OnFrame(record);
}
