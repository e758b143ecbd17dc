#include "FrameCheck.h"

namespace {

constexpr uint8_t kExceptionFlag = 0x80;
constexpr size_t kExceptionFrameSize = 5; // slave, function | 0x80, code, CRC
constexpr size_t kWriteEchoSize = 8; // slave, function, start, quantity, CRC
constexpr size_t kReadOverhead = 5; // slave, function, byte count, CRC
constexpr size_t kMbapSize = 6; // transaction, protocol, length; the unit id counts as body
constexpr size_t kCrcSize = 2;

struct ExceptionName {
    uint8_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {1, "Illegal Function"},
    {2, "Illegal Data Address"},
    {3, "Illegal Data Value"},
    {4, "Server Device Failure"},
    {5, "Acknowledge"},
    {6, "Server Device Busy"},
    {8, "Memory Parity Error"},
    {10, "Gateway Path Unavailable"},
    {11, "Gateway Target Device Failed to Respond"},
};

bool IsExceptionTo(const ModbusRequest& request, const ByteArray& frame)
{
    return frame.size() >= 2 && frame[1] == (static_cast<uint8_t>(request.functionCode) | kExceptionFlag);
}

// The length a complete answer of the kind the frame starts with has.
size_t ExpectedSize(const ModbusRequest& request, const ByteArray& frame)
{
    if (IsExceptionTo(request, frame))
        return kExceptionFrameSize;
    if (request.functionCode == kWriteMultipleRegisters)
        return kWriteEchoSize;
    return kReadOverhead + size_t{2} * request.quantity;
}

} // namespace

FrameOutcome ClassifyRtuAnswer(const ModbusRequest& request, const ByteArray& frame, uint8_t& exceptionCode)
{
    const TModbus modbus;
    if (!modbus.CheckCrc(frame))
        return frame.size() < ExpectedSize(request, frame) ? FrameOutcome::Cut : FrameOutcome::CrcError;
    if (frame[0] != request.slaveAddress)
        return FrameOutcome::WrongSlave;
    if (IsExceptionTo(request, frame)) {
        if (frame.size() != kExceptionFrameSize)
            return FrameOutcome::WrongLength;
        exceptionCode = frame[2];
        return FrameOutcome::Exception;
    }
    if (frame.size() < 2 + kCrcSize)
        return FrameOutcome::WrongLength;
    if (frame[1] != static_cast<uint8_t>(request.functionCode))
        return FrameOutcome::WrongFunction;
    ByteArray scratch;
    ModbusRequest copy = request;
    copy.data = &scratch;
    return modbus.CheckResponse(copy, frame) ? FrameOutcome::Ok : FrameOutcome::WrongLength;
}

FrameOutcome ClassifyTcpAnswer(const ModbusRequest& request, const ByteArray& message, uint8_t& exceptionCode)
{
    if (message.size() <= kMbapSize)
        return FrameOutcome::Cut;
    const size_t announced = static_cast<size_t>(message[4] << 8 | message[5]);
    if (message.size() < kMbapSize + announced)
        return FrameOutcome::Cut;
    // The engine's view: the body with a CRC of its own, so only the Modbus checks decide.
    ByteArray frame(message.begin() + kMbapSize, message.end());
    const TCRC16 crc;
    uint16_t value = 0;
    crc.Compute(frame, static_cast<uint32_t>(frame.size()), value);
    frame.push_back(static_cast<uint8_t>(value & 0xFF));
    frame.push_back(static_cast<uint8_t>(value >> 8));
    return ClassifyRtuAnswer(request, frame, exceptionCode);
}

const char* ModbusExceptionName(uint8_t code)
{
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == code)
            return e.name;
    return "";
}
