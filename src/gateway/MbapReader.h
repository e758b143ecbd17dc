#pragma once
#include <cstddef>
#include <cstdint>

#include "ByteArray.h"

// One Modbus TCP request as a client sent it: its header fields and the PDU behind the unit id.
struct MbapRequest {
    uint16_t transaction = 0;
    uint8_t unit = 0;
    ByteArray pdu;
};

// Cuts a client's byte stream into Modbus TCP messages. It holds at most one message (260 bytes):
// a length of 0, 1 or over 254 loses the stream's framing, so the connection has to be closed; a
// message with another protocol id than 0 is no Modbus and is skipped without an answer.
class TMbapReader {
public:
    enum class Result : uint8_t { NeedMore, Request, Skipped, Broken };
    // Largest MBAP length: the unit id and a PDU of at most 253 bytes.
    static constexpr size_t kMaxLength = 254;

    // Takes up to `size` bytes from `data` and stops after the first whole message; `used` says how
    // many it took. On Request, `request` holds it; Broken stays until Reset.
    Result Feed(const uint8_t* data, size_t size, size_t& used, MbapRequest& request);
    void Reset();
    size_t Held() const { return held.size(); }

private:
    ByteArray held;
    bool broken = false;
};

// The Modbus TCP message answering `transaction` from `unit` with `pdu`.
ByteArray BuildMbapAnswer(uint16_t transaction, uint8_t unit, const ByteArray& pdu);
// An exception answer PDU to a request of `function`.
ByteArray ExceptionPdu(uint8_t function, uint8_t code);
