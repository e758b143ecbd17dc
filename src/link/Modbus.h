#pragma once
#include <cstdint>

#include "ByteArray.h"
#include "Crc16.h"

// Descriptor of one request. `data` is not owned: for a read it receives the
// register data of a valid response, for a write it holds 2 x quantity bytes to send.
struct ModbusRequest {
    int32_t functionCode = 0; // 3 read holding registers, 16 write multiple registers
    uint8_t slaveAddress = 0;
    uint16_t startAddress = 0;
    uint16_t quantity = 0;
    ByteArray* data = nullptr;
};

// The two function codes the link speaks.
constexpr uint8_t kReadHoldingRegisters = 3;
constexpr uint8_t kWriteMultipleRegisters = 16;

// The longest answers the protocol allows: an RTU frame of at most 256 bytes, and over TCP
// the 7-byte MBAP header (unit identifier included) before at most 253 bytes of PDU.
constexpr uint32_t kMaxRtuFrameBytes = 256;
constexpr uint32_t kMaxTcpMessageBytes = 260;

// Builds RTU request frames and decides whether a frame is the valid response.
// Checks never read past the frame and write `data` only when every test has passed.
class TModbus {
public:
    void BuildReadRequest(const ModbusRequest& request, ByteArray& frame) const;
    // Fails, frame untouched, when data does not hold exactly 2 x quantity bytes.
    bool BuildWriteRequest(const ModbusRequest& request, ByteArray& frame) const;

    bool CheckCrc(const ByteArray& frame) const;
    bool CheckResponse(const ModbusRequest& request, const ByteArray& frame) const;
    bool CheckReadResponse(const ModbusRequest& request, const ByteArray& frame) const;
    bool CheckWriteResponse(const ModbusRequest& request, const ByteArray& frame) const;

private:
    TCRC16 crc;
};
