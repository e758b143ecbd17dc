#include "Modbus.h"

#include <algorithm>

namespace {
constexpr size_t kExceptionFrameSize = kRtuOverhead + kExceptionPduSize;
constexpr size_t kRequestHeaderSize = kQuantityAt + 2; // slave, function, start, quantity

void PutCrc(ByteArray& frame, uint16_t crc, size_t at)
{
    frame[at] = static_cast<uint8_t>(crc & 0xFF);
    frame[at + 1] = static_cast<uint8_t>(crc >> 8);
}

void PutHeader(ByteArray& frame, const ModbusRequest& request, uint8_t function)
{
    frame[kSlaveAt] = request.slaveAddress;
    frame[kFunctionAt] = function;
    frame[kStartAt] = static_cast<uint8_t>(request.startAddress >> 8);
    frame[kStartAt + 1] = static_cast<uint8_t>(request.startAddress);
    frame[kQuantityAt] = static_cast<uint8_t>(request.quantity >> 8);
    frame[kQuantityAt + 1] = static_cast<uint8_t>(request.quantity);
}

// The whole RTU answer to `request` when it is not an exception: its read data or its echo.
size_t AnswerFrameSize(const ModbusRequest& request)
{
    return kRtuOverhead + AnswerPduLengthFor(static_cast<uint8_t>(request.functionCode), request.quantity);
}
} // namespace

void TModbus::BuildReadRequest(const ModbusRequest& request, ByteArray& frame) const
{
    frame.resize(kRequestHeaderSize);
    PutHeader(frame, request, kReadHoldingRegisters);
    uint16_t value = 0;
    crc.Compute(frame, kRequestHeaderSize, value);
    frame.resize(kRequestHeaderSize + kCrcSize);
    PutCrc(frame, value, kRequestHeaderSize);
}

bool TModbus::BuildWriteRequest(const ModbusRequest& request, ByteArray& frame) const
{
    const size_t dataLength = size_t{2} * request.quantity;
    if (request.data == nullptr || request.data->size() != dataLength)
        return false;
    frame.resize(kWriteDataAt + dataLength);
    PutHeader(frame, request, kWriteMultipleRegisters);
    frame[kWriteByteCountAt] = static_cast<uint8_t>(dataLength);
    std::copy(request.data->begin(), request.data->end(), frame.begin() + kWriteDataAt);
    uint16_t value = 0;
    const size_t crcAt = frame.size();
    crc.Compute(frame, static_cast<uint32_t>(crcAt), value);
    frame.resize(crcAt + kCrcSize);
    PutCrc(frame, value, crcAt);
    return true;
}

bool TModbus::CheckCrc(const ByteArray& frame) const
{
    if (frame.size() < kCrcSize)
        return false;
    uint16_t value = 0;
    crc.Compute(frame, static_cast<uint32_t>(frame.size() - kCrcSize), value);
    return value == (frame[frame.size() - kCrcSize] | frame[frame.size() - 1] << 8);
}

size_t TModbus::AnswerSize(const ModbusRequest& request, uint8_t slave, uint8_t function)
{
    if (slave != request.slaveAddress)
        return 0;
    if (function == (static_cast<uint8_t>(request.functionCode) | kExceptionFlag))
        return kExceptionFrameSize;
    if (function != static_cast<uint8_t>(request.functionCode))
        return 0;
    return AnswerFrameSize(request);
}

FrameOutcome TModbus::Check(const ModbusRequest& request, const ByteArray& frame, uint8_t& exceptionCode) const
{
    const bool exception = frame.size() > kFunctionAt
        && frame[kFunctionAt] == (static_cast<uint8_t>(request.functionCode) | kExceptionFlag);
    if (!CheckCrc(frame)) {
        const size_t expected = exception ? kExceptionFrameSize : AnswerFrameSize(request);
        return frame.size() < expected ? FrameOutcome::Cut : FrameOutcome::CrcError;
    }
    if (frame[kSlaveAt] != request.slaveAddress)
        return FrameOutcome::WrongSlave;
    if (exception) {
        if (frame.size() != kExceptionFrameSize)
            return FrameOutcome::WrongLength;
        exceptionCode = frame[kExceptionCodeAt];
        return FrameOutcome::Exception;
    }
    if (frame.size() < kRtuOverhead + 1)
        return FrameOutcome::WrongLength;
    if (frame[kFunctionAt] != static_cast<uint8_t>(request.functionCode))
        return FrameOutcome::WrongFunction;
    switch (request.functionCode) {
    case kReadHoldingRegisters:
        return CheckReadResponse(request, frame) ? FrameOutcome::Ok : FrameOutcome::WrongLength;
    case kWriteMultipleRegisters:
        return frame.size() == AnswerFrameSize(request) && PduWord(frame.data(), kStartAt) == request.startAddress
                && PduWord(frame.data(), kQuantityAt) == request.quantity
            ? FrameOutcome::Ok
            : FrameOutcome::WrongLength;
    default:
        return FrameOutcome::WrongLength;
    }
}

bool TModbus::CheckResponse(const ModbusRequest& request, const ByteArray& frame) const
{
    if (request.functionCode == kReadHoldingRegisters && request.data == nullptr)
        return false;
    uint8_t exceptionCode = 0;
    return Check(request, frame, exceptionCode) == FrameOutcome::Ok;
}

// A frame whose byte count is right but which is too short to hold the data (plus its CRC)
// is refused instead of being read past its end.
bool TModbus::CheckReadResponse(const ModbusRequest& request, const ByteArray& frame)
{
    const size_t dataLength = ReadDataBytes(kReadHoldingRegisters, request.quantity);
    if (frame.size() < kReadDataAt + 2 + kCrcSize || frame[kByteCountAt] != static_cast<uint8_t>(dataLength)
        || frame.size() < kReadDataAt + dataLength + kCrcSize)
        return false;
    if (request.data != nullptr) {
        const auto data = frame.begin() + kReadDataAt;
        request.data->assign(data, data + static_cast<std::ptrdiff_t>(dataLength));
    }
    return true;
}

bool TModbus::WrapTcp(const ByteArray& frame, uint16_t transaction, ByteArray& message) const
{
    const size_t n = frame.size();
    if (n <= kCrcSize)
        return false;
    const size_t body = n - kCrcSize;
    message.assign(kMbapHeaderSize + body, 0);
    message[kMbapTransactionAt] = static_cast<uint8_t>(transaction >> 8);
    message[kMbapTransactionAt + 1] = static_cast<uint8_t>(transaction);
    message[kMbapLengthAt] = static_cast<uint8_t>(body >> 8);
    message[kMbapLengthAt + 1] = static_cast<uint8_t>(body);
    std::copy(frame.begin(), frame.end() - kCrcSize, message.begin() + kMbapHeaderSize);
    return true;
}

bool TModbus::UnwrapTcp(const ByteArray& message, ByteArray& frame) const
{
    frame.clear();
    if (message.size() <= kMbapHeaderSize)
        return false;
    const size_t body = message.size() - kMbapHeaderSize;
    frame.assign(message.begin() + kMbapHeaderSize, message.end());
    uint16_t value = 0;
    crc.Compute(frame, static_cast<uint32_t>(body), value);
    frame.resize(body + kCrcSize);
    PutCrc(frame, value, body);
    uint16_t transaction = 0;
    uint16_t protocol = 0;
    size_t announced = 0;
    ReadMbap(message.data(), message.size(), transaction, protocol, announced);
    return message.size() >= kMbapHeaderSize + announced;
}

bool TModbus::ReadMbap(const uint8_t* header, size_t size, uint16_t& transaction, uint16_t& protocol, size_t& length)
{
    if (size < kMbapHeaderSize)
        return false;
    transaction = PduWord(header, kMbapTransactionAt);
    protocol = PduWord(header, kMbapProtocolAt);
    length = PduWord(header, kMbapLengthAt);
    return true;
}
