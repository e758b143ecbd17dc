#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "ByteArray.h"
#include "Modbus.h"

// Told the bytes an answer search throws away as no answer (noise, a late answer).
using DroppedBytes = std::function<void(const uint8_t* bytes, size_t count)>;

// How requests and answers are framed on a link: bare RTU frames with their CRC (the adapter's
// line, or a serial device server behind TCP), or Modbus TCP messages (MBAP header, no CRC).
// A value: the transaction id it wraps under is the engine's.
class TLinkFraming {
public:
    static TLinkFraming Rtu() { return TLinkFraming(false); }
    static TLinkFraming Mbap() { return TLinkFraming(true); }
    bool IsMbap() const { return mbap; }

    // The bytes that carry the RTU request `frame` on the wire: `frame` itself, or a Modbus TCP
    // message built in `message` under the next transaction id, to which `transaction` advances.
    // Null, nothing changed, for a frame too short to wrap.
    const ByteArray* Wrap(
        const TModbus& modbus, const ByteArray& frame, uint16_t& transaction, ByteArray& message) const;
    // `message` as received, whole: the RTU frame in `frame` (an RTU message moves there and
    // leaves `message` unspecified). False when a Modbus TCP message holds fewer bytes than its
    // header announces.
    bool Unwrap(const TModbus& modbus, ByteArray& message, ByteArray& frame) const;
    // The most bytes one answer takes on the wire.
    size_t MaxAnswerBytes() const { return mbap ? kMaxTcpMessageBytes : kMaxRtuFrameBytes; }
    // Takes the answer to `request` (under `transaction` for Modbus TCP) out of the front of
    // `buffer`: the answer as received into `message`, its RTU frame into `frame`. Bytes before
    // it that are no answer leave `buffer` and go to `dropped` (when set). False while none is whole.
    bool FindAnswer(const TModbus& modbus, const ModbusRequest& request, uint16_t transaction, ByteArray& buffer,
        ByteArray& message, ByteArray& frame, const DroppedBytes& dropped) const;

private:
    explicit TLinkFraming(bool mbapFraming)
        : mbap(mbapFraming)
    { }
    static bool FindRtuAnswer(const TModbus& modbus, const ModbusRequest& request, ByteArray& buffer,
        ByteArray& message, ByteArray& frame, const DroppedBytes& dropped);
    static bool FindTcpAnswer(const TModbus& modbus, uint16_t transaction, ByteArray& buffer, ByteArray& message,
        ByteArray& frame, const DroppedBytes& dropped);

    bool mbap;
};
