#include "ModbusPdu.h"

namespace {

struct ExceptionName {
    uint8_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {kIllegalFunction, "Illegal Function"},
    {kIllegalDataAddress, "Illegal Data Address"},
    {kIllegalDataValue, "Illegal Data Value"},
    {kServerDeviceFailure, "Server Device Failure"},
    {kAcknowledge, "Acknowledge"},
    {kServerDeviceBusy, "Server Device Busy"},
    {kMemoryParityError, "Memory Parity Error"},
    {kGatewayPathUnavailable, "Gateway Path Unavailable"},
    {kGatewayTargetFailed, "Gateway Target Device Failed to Respond"},
};

// PDU sizes of the fixed parts (function code first); a byte count adds its bytes to them.
constexpr size_t kCountedAnswerPdu = 2; // function, byte count
constexpr size_t kWriteMultiplePdu = 6; // function, start, quantity, byte count
constexpr size_t kReadWritePdu = 10; // function, read start and quantity, write start and quantity, byte count
constexpr size_t kReadWriteByteCountAt = 9;
constexpr size_t kDeviceIdRequestPdu = 4; // function, MEI type, read device id code, object id
constexpr size_t kDeviceIdAnswerPdu = 7; // function, MEI type, code, conformity, more follows, next id, count
constexpr size_t kMeiTypeAt = 1;
constexpr size_t kObjectHeader = 2; // object id, length

// PDU offsets are frame offsets less the slave address.
constexpr size_t kPduByteCountAt = kByteCountAt - kFunctionAt;
constexpr size_t kPduWriteByteCountAt = kWriteByteCountAt - kFunctionAt;

PduLength Known(size_t bytes)
{
    return {PduLength::Told::Known, bytes};
}

PduLength CountedAt(const uint8_t* pdu, size_t size, size_t at, size_t fixed)
{
    if (size <= at)
        return {PduLength::Told::NeedMore, 0};
    return Known(fixed + pdu[at]);
}

// The object list of a device identification answer: each object is its id, its length and its bytes.
PduLength DeviceIdAnswerLength(const uint8_t* pdu, size_t size)
{
    if (size < kDeviceIdAnswerPdu)
        return {PduLength::Told::NeedMore, 0};
    size_t length = kDeviceIdAnswerPdu;
    for (unsigned objects = pdu[kDeviceIdAnswerPdu - 1]; objects > 0; --objects) {
        if (size < length + kObjectHeader)
            return {PduLength::Told::NeedMore, 0};
        length += kObjectHeader + pdu[length + 1];
    }
    return Known(length);
}

bool IsDeviceIdentification(const uint8_t* pdu, size_t size)
{
    return pdu[0] == kEncapsulatedInterface && size > kMeiTypeAt && pdu[kMeiTypeAt] == kReadDeviceIdentification;
}

// No rule here: another function, or 43 with another MEI type (which may still have to arrive).
PduLength Unruled(const uint8_t* pdu, size_t size)
{
    return {
        pdu[0] == kEncapsulatedInterface && size <= kMeiTypeAt ? PduLength::Told::NeedMore : PduLength::Told::None, 0};
}

} // namespace

const char* ModbusExceptionName(uint8_t code)
{
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == code)
            return e.name;
    return "";
}

bool IsModbusException(uint8_t code)
{
    return *ModbusExceptionName(code) != '\0';
}

bool IsRead(uint8_t function)
{
    return function >= kReadCoils && function <= kReadInputRegisters;
}

bool IsBitRead(uint8_t function)
{
    return function == kReadCoils || function == kReadDiscreteInputs;
}

bool IsSingleWrite(uint8_t function)
{
    return function == kWriteSingleCoil || function == kWriteSingleRegister;
}

bool IsMultipleWrite(uint8_t function)
{
    return function == kWriteMultipleCoils || function == kWriteMultipleRegisters;
}

bool QuantityFits(uint8_t function, uint16_t quantity)
{
    if (quantity == 0)
        return false;
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
        return quantity <= kMaxReadBits;
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        return quantity <= kMaxReadRegisters;
    case kWriteMultipleCoils:
        return quantity <= kMaxWriteBits;
    case kWriteMultipleRegisters:
        return quantity <= kMaxWriteRegisters;
    default:
        return false;
    }
}

size_t ReadDataBytes(uint8_t function, uint16_t quantity)
{
    return IsBitRead(function) ? (quantity + 7u) / 8u : 2u * quantity;
}

size_t WriteDataBytes(uint8_t function, uint16_t quantity)
{
    return function == kWriteMultipleCoils ? (quantity + 7u) / 8u : 2u * quantity;
}

PduLength RequestPduLength(const uint8_t* pdu, size_t size)
{
    if (size == 0)
        return {PduLength::Told::NeedMore, 0};
    const uint8_t function = pdu[0];
    if (IsRead(function) || IsSingleWrite(function))
        return Known(kAddressedPduSize);
    if (IsMultipleWrite(function))
        return CountedAt(pdu, size, kPduWriteByteCountAt, kWriteMultiplePdu);
    if (function == kReadWriteMultipleRegisters)
        return CountedAt(pdu, size, kReadWriteByteCountAt, kReadWritePdu);
    if (IsDeviceIdentification(pdu, size))
        return Known(kDeviceIdRequestPdu);
    return Unruled(pdu, size);
}

PduLength AnswerPduLength(const uint8_t* pdu, size_t size)
{
    if (size == 0)
        return {PduLength::Told::NeedMore, 0};
    const uint8_t function = pdu[0];
    if ((function & kExceptionFlag) != 0)
        return Known(kExceptionPduSize);
    if (IsRead(function) || function == kReadWriteMultipleRegisters)
        return CountedAt(pdu, size, kPduByteCountAt, kCountedAnswerPdu);
    if (IsSingleWrite(function) || IsMultipleWrite(function))
        return Known(kAddressedPduSize);
    if (IsDeviceIdentification(pdu, size))
        return DeviceIdAnswerLength(pdu, size);
    return Unruled(pdu, size);
}

size_t AnswerPduLengthFor(uint8_t function, uint16_t quantity)
{
    if (IsRead(function) || function == kReadWriteMultipleRegisters)
        return kCountedAnswerPdu + ReadDataBytes(function, quantity);
    if (IsSingleWrite(function) || IsMultipleWrite(function))
        return kAddressedPduSize;
    return 0;
}
