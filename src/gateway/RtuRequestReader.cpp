#include "RtuRequestReader.h"

#include "Crc16.h"
#include "ModbusPdu.h"

TRtuRequestReader::Scan TRtuRequestReader::Examine(MbapRequest& request)
{
    if (held.size() <= kFunctionAt)
        return Scan::NeedMore;
    const PduLength length = RequestPduLength(held.data() + kFunctionAt, held.size() - kFunctionAt);
    if (length.told == PduLength::Told::NeedMore)
        return Scan::NeedMore;
    const size_t total = kAddressSize + length.bytes + kCrcSize;
    if (length.told == PduLength::Told::None || total > kMaxRtuFrameBytes)
        return Scan::Bad;
    if (held.size() < total)
        return Scan::NeedMore;
    const uint16_t crc = TCRC16::Compute(held.data(), total - kCrcSize);
    if (held[total - 2] != static_cast<uint8_t>(crc) || held[total - 1] != static_cast<uint8_t>(crc >> 8))
        return Scan::Bad;
    request.transaction = 0;
    request.unit = held[kSlaveAt];
    request.pdu.assign(held.begin() + kFunctionAt, held.begin() + static_cast<std::ptrdiff_t>(total - kCrcSize));
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(total));
    return Scan::Frame;
}

TRtuRequestReader::Result TRtuRequestReader::Feed(const uint8_t* data, size_t size, size_t& used, MbapRequest& request)
{
    used = 0;
    for (;;) {
        // What is held first: after a frame, or after a byte dropped, it may start the next frame.
        bool skipped = false;
        for (Scan scan = Examine(request); scan != Scan::NeedMore; scan = Examine(request)) {
            if (scan == Scan::Frame)
                return Result::Request;
            // No frame starts at the first byte held: one byte on, not a whole frame, so that a
            // stray byte does not shift every frame after it.
            held.erase(held.begin());
            skipped = true;
        }
        if (skipped)
            return Result::Skipped;
        if (used == size)
            return Result::NeedMore;
        held.push_back(data[used++]);
    }
}

ByteArray BuildRtuAnswer(uint8_t unit, const ByteArray& pdu)
{
    ByteArray frame;
    frame.reserve(kAddressSize + pdu.size() + kCrcSize);
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}
