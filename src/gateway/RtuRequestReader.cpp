#include "RtuRequestReader.h"

#include "Crc16.h"
#include "ModbusPdu.h"

TRtuRequestReader::Result TRtuRequestReader::Feed(const uint8_t* data, size_t size, size_t& used, MbapRequest& request)
{
    used = 0;
    while (used < size) {
        held.push_back(data[used++]);
        if (held.size() <= kFunctionAt)
            continue;
        const PduLength length = RequestPduLength(held.data() + kFunctionAt, held.size() - kFunctionAt);
        if (length.told == PduLength::Told::NeedMore)
            continue;
        const size_t total = kAddressSize + length.bytes + kCrcSize;
        if (length.told == PduLength::Told::None || total > kMaxRtuFrameBytes) {
            held.clear();
            return Result::Skipped;
        }
        if (held.size() < total)
            continue;
        const uint16_t crc = TCRC16::Compute(held.data(), total - kCrcSize);
        const bool sound
            = held[total - 2] == static_cast<uint8_t>(crc) && held[total - 1] == static_cast<uint8_t>(crc >> 8);
        if (sound) {
            request.transaction = 0;
            request.unit = held[kSlaveAt];
            request.pdu.assign(held.begin() + kFunctionAt, held.end() - kCrcSize);
        }
        held.clear();
        return sound ? Result::Request : Result::Skipped;
    }
    return Result::NeedMore;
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
