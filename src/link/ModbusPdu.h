#pragma once
#include <cstddef>
#include <cstdint>

// The Modbus protocol's numbers and length rules, each defined here once: function codes,
// exception codes and their names, field offsets, quantity limits, the sizes of the frames
// around a PDU, and how long a request or an answer is.

// Function codes; an exception answer carries its request's code with kExceptionFlag set.
constexpr uint8_t kReadCoils = 1;
constexpr uint8_t kReadDiscreteInputs = 2;
constexpr uint8_t kReadHoldingRegisters = 3;
constexpr uint8_t kReadInputRegisters = 4;
constexpr uint8_t kWriteSingleCoil = 5;
constexpr uint8_t kWriteSingleRegister = 6;
constexpr uint8_t kWriteMultipleCoils = 15;
constexpr uint8_t kWriteMultipleRegisters = 16;
constexpr uint8_t kReadWriteMultipleRegisters = 23;
constexpr uint8_t kEncapsulatedInterface = 43;
constexpr uint8_t kReadDeviceIdentification = 14; // the MEI type of function 43
constexpr uint8_t kExceptionFlag = 0x80;

// Exception codes.
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalDataAddress = 2;
constexpr uint8_t kIllegalDataValue = 3;
constexpr uint8_t kServerDeviceFailure = 4;
constexpr uint8_t kAcknowledge = 5;
constexpr uint8_t kServerDeviceBusy = 6;
constexpr uint8_t kMemoryParityError = 8;
constexpr uint8_t kGatewayPathUnavailable = 10;
constexpr uint8_t kGatewayTargetFailed = 11;

// The standard name of a Modbus exception code ("Illegal Data Address"), "" when unknown.
const char* ModbusExceptionName(uint8_t code);
// True for the exception codes the protocol defines (those with a name).
bool IsModbusException(uint8_t code);

// Addresses on a serial line: 0 is the broadcast, 1 to 247 are slaves.
constexpr uint8_t kBroadcastAddress = 0;
constexpr uint8_t kFirstSlaveAddress = 1;
constexpr uint8_t kLastSlaveAddress = 247;

// The frames around a PDU: an RTU frame is the slave address, the PDU and a CRC of at most
// 256 bytes in all; a TCP message is the 6-byte MBAP header (transaction, protocol, length),
// the unit identifier and the PDU, at most 260 bytes.
constexpr size_t kAddressSize = 1;
constexpr size_t kCrcSize = 2;
constexpr size_t kRtuOverhead = kAddressSize + kCrcSize;
constexpr size_t kMbapHeaderSize = 6;
constexpr size_t kMbapTransactionAt = 0;
constexpr size_t kMbapProtocolAt = 2;
constexpr size_t kMbapLengthAt = 4; // counts the unit identifier and the PDU
constexpr uint32_t kMaxRtuFrameBytes = 256;
constexpr uint32_t kMaxTcpMessageBytes = 260;

// Where the fields stand in a frame that starts with the slave address (an RTU frame, or a TCP
// message's bytes behind its MBAP header); the PDU starts at kFunctionAt.
constexpr size_t kSlaveAt = 0;
constexpr size_t kFunctionAt = 1;
constexpr size_t kStartAt = 2; // requests of 1-6, 15, 16; answers of 5, 6, 15, 16
constexpr size_t kQuantityAt = 4; // requests of 1-4, 15, 16; answers of 15, 16
constexpr size_t kSingleValueAt = 4; // requests and answers of 5, 6
constexpr size_t kByteCountAt = 2; // answers of 1-4 and 23
constexpr size_t kReadDataAt = 3; // answers of 1-4 and 23
constexpr size_t kWriteByteCountAt = 6; // requests of 15, 16
constexpr size_t kWriteDataAt = 7; // requests of 15, 16
constexpr size_t kExceptionCodeAt = 2;
constexpr size_t kAddressAndFunctionSize = kFunctionAt + 1; // the least that starts a frame or a TCP body

// The largest quantities one request may carry, and the one value besides 0 a single coil takes.
constexpr uint16_t kMaxReadBits = 2000;
constexpr uint16_t kMaxReadRegisters = 125;
constexpr uint16_t kMaxWriteBits = 1968;
constexpr uint16_t kMaxWriteRegisters = 123;
constexpr uint16_t kMaxReadWriteWriteRegisters = 121;
constexpr size_t kMaxReadDataBytes = 250; // 125 registers or 2000 bits
constexpr uint16_t kCoilOn = 0xFF00;

// The big-endian 16-bit field at `at`.
inline uint16_t PduWord(const uint8_t* frame, size_t at)
{
    return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}

bool IsRead(uint8_t function); // 1 to 4
bool IsBitRead(uint8_t function); // 1, 2
bool IsSingleWrite(uint8_t function); // 5, 6
bool IsMultipleWrite(uint8_t function); // 15, 16
// A request's quantity lies between 1 and the function's limit (1-4, 15, 16; false for others).
bool QuantityFits(uint8_t function, uint16_t quantity);
// The data bytes a read of `quantity` items answers with (bits packed eight to a byte).
size_t ReadDataBytes(uint8_t function, uint16_t quantity);
// The data bytes a write-multiple request of `quantity` items carries.
size_t WriteDataBytes(uint8_t function, uint16_t quantity);

// How long a PDU is, as far as its first bytes tell: Known with `bytes` set (which may be more
// than have arrived), NeedMore while the field that tells it has not arrived, None where no rule
// here applies (another function, or 43 with another MEI type). Lengths are as the frame
// announces them; whether they fit a frame is for the caller to judge.
struct PduLength {
    enum class Told : uint8_t { Known, NeedMore, None };
    Told told = Told::None;
    size_t bytes = 0;
};

// The request PDU whose first `size` bytes stand at `pdu` (the function code first): functions
// 1-6, 15, 16, 23 and 43/14.
PduLength RequestPduLength(const uint8_t* pdu, size_t size);
// The same for an answer: those functions' normal answers, and any exception answer.
PduLength AnswerPduLength(const uint8_t* pdu, size_t size);
// The length of the normal answer PDU to a request of `function` for `quantity` items (the read
// quantity for 23), when the request tells it; 0 otherwise (43/14's depends on its objects).
size_t AnswerPduLengthFor(uint8_t function, uint16_t quantity);
// An exception answer PDU: the function code and the exception code.
constexpr size_t kExceptionPduSize = 2;
// The PDU of a request of 1-6 and of an answer of 5, 6, 15, 16: function, address, quantity or value.
constexpr size_t kAddressedPduSize = 5;
