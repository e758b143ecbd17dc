#include "Modbus.h"

#include <algorithm>

namespace {
void PutCrc(ByteArray& frame, uint16_t crc, size_t at)
{
    frame[at] = static_cast<uint8_t>(crc & 0xFF);
    frame[at + 1] = static_cast<uint8_t>(crc >> 8);
}

void PutHeader(ByteArray& frame, const ModbusRequest& request, uint8_t function)
{
    frame[0] = request.slaveAddress;
    frame[1] = function;
    frame[2] = static_cast<uint8_t>(request.startAddress >> 8);
    frame[3] = static_cast<uint8_t>(request.startAddress);
    frame[4] = static_cast<uint8_t>(request.quantity >> 8);
    frame[5] = static_cast<uint8_t>(request.quantity);
}

uint16_t Be16(const ByteArray& frame, size_t at)
{
    return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}
} // namespace

void TModbus::BuildReadRequest(const ModbusRequest& request, ByteArray& frame) const
{
    frame.resize(6);
    PutHeader(frame, request, kReadHoldingRegisters);
    uint16_t value = 0;
    crc.Compute(frame, 6, value);
    frame.resize(8);
    PutCrc(frame, value, 6);
}

bool TModbus::BuildWriteRequest(const ModbusRequest& request, ByteArray& frame) const
{
    const size_t dataLength = size_t{2} * request.quantity;
    if (request.data == nullptr || request.data->size() != dataLength)
        return false;
    frame.resize(7 + dataLength);
    PutHeader(frame, request, kWriteMultipleRegisters);
    frame[6] = static_cast<uint8_t>(dataLength);
    std::copy(request.data->begin(), request.data->end(), frame.begin() + 7);
    uint16_t value = 0;
    const size_t crcAt = frame.size();
    crc.Compute(frame, static_cast<uint32_t>(crcAt), value);
    frame.resize(crcAt + 2);
    PutCrc(frame, value, crcAt);
    return true;
}

bool TModbus::CheckCrc(const ByteArray& frame) const
{
    if (frame.size() < 2)
        return false;
    uint16_t value = 0;
    crc.Compute(frame, static_cast<uint32_t>(frame.size() - 2), value);
    return value == (frame[frame.size() - 2] | frame[frame.size() - 1] << 8);
}

bool TModbus::CheckResponse(const ModbusRequest& request, const ByteArray& frame) const
{
    if (frame.empty() || !CheckCrc(frame) || frame[0] != request.slaveAddress)
        return false;
    switch (request.functionCode) {
    case kReadHoldingRegisters:
        return CheckReadResponse(request, frame);
    case kWriteMultipleRegisters:
        return CheckWriteResponse(request, frame);
    default:
        return false;
    }
}

bool TModbus::CheckReadResponse(const ModbusRequest& request, const ByteArray& frame) const
{
    const size_t dataLength = size_t{2} * request.quantity;
    if (frame.size() < 7 || frame[1] != kReadHoldingRegisters || frame[2] != static_cast<uint8_t>(dataLength))
        return false;
    // A frame whose byte count is right but which is too short to hold the data
    // (plus its CRC) is refused instead of being read past its end.
    if (frame.size() < 3 + dataLength + 2 || request.data == nullptr)
        return false;
    request.data->assign(frame.begin() + 3, frame.begin() + 3 + static_cast<std::ptrdiff_t>(dataLength));
    return true;
}

bool TModbus::CheckWriteResponse(const ModbusRequest& request, const ByteArray& frame) const
{
    return frame.size() == 8 && CheckCrc(frame) && frame[1] == kWriteMultipleRegisters
        && Be16(frame, 2) == request.startAddress && Be16(frame, 4) == request.quantity;
}
