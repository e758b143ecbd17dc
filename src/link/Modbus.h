#pragma once
#include <cstdint>

#include "ByteArray.h"
#include "Crc16.h"
#include "FrameObserver.h"
#include "ModbusPdu.h"

// Descriptor of one request. `data` is not owned: for a read it receives the
// register data of a valid response, for a write it holds 2 x quantity bytes to send.
struct ModbusRequest {
    int32_t functionCode = 0; // kReadHoldingRegisters or kWriteMultipleRegisters, the two the link speaks
    uint8_t slaveAddress = 0;
    uint16_t startAddress = 0;
    uint16_t quantity = 0;
    ByteArray* data = nullptr;
};

// Builds RTU request frames and decides whether a frame is the valid response.
// Checks never read past the frame and write `data` only when every test has passed.
class TModbus {
public:
    void BuildReadRequest(const ModbusRequest& request, ByteArray& frame) const;
    // Fails, frame untouched, when data does not hold exactly 2 x quantity bytes.
    bool BuildWriteRequest(const ModbusRequest& request, ByteArray& frame) const;

    bool CheckCrc(const ByteArray& frame) const;
    // Judges an RTU answer to `request`: Ok, or the first reason it fails in this order: CRC
    // (Cut instead when the frame is too short for its kind), slave, exception (with
    // `exceptionCode` set; left alone otherwise), function, lengths and echo. On Ok a read's
    // register data goes to `request.data` when it is set; nothing is written otherwise.
    FrameOutcome Check(const ModbusRequest& request, const ByteArray& frame, uint8_t& exceptionCode) const;
    // Check() == Ok; a read without `request.data` is refused.
    bool CheckResponse(const ModbusRequest& request, const ByteArray& frame) const;

    // The RTU frame `frame` (CRC included) as a Modbus TCP message with transaction id `transaction`.
    // False, message untouched, for a frame too short to hold a slave address and a CRC.
    bool WrapTcp(const ByteArray& frame, uint16_t transaction, ByteArray& message) const;
    // The body of a TCP message behind its MBAP header, with a CRC of its own so that Check()
    // judges it as an RTU frame (empty when there is no body). False when the message holds
    // fewer bytes than its header announces.
    bool UnwrapTcp(const ByteArray& message, ByteArray& frame) const;
    // The transaction id and announced body length of an MBAP header; false when shorter than one.
    static bool ReadMbap(const uint8_t* header, size_t size, uint16_t& transaction, uint16_t& protocol, size_t& length);
    // How many bytes the complete RTU answer to `request` has whose first two bytes are
    // `slave` and `function`; 0 when those bytes cannot start one.
    static size_t AnswerSize(const ModbusRequest& request, uint8_t slave, uint8_t function);

private:
    static bool CheckReadResponse(const ModbusRequest& request, const ByteArray& frame);

    TCRC16 crc;
};
