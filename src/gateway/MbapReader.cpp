#include "MbapReader.h"

#include <algorithm>

#include "ModbusPdu.h"

namespace {
constexpr size_t kUnitAt = kMbapHeaderSize;
constexpr size_t kMinLength = kAddressSize + 1; // the unit id and a function code
} // namespace

TMbapReader::Result TMbapReader::Feed(const uint8_t* data, size_t size, size_t& used, MbapRequest& request)
{
    used = 0;
    if (broken)
        return Result::Broken;
    if (held.size() < kMbapHeaderSize) {
        const size_t take = std::min(size, kMbapHeaderSize - held.size());
        held.insert(held.end(), data, data + take);
        used += take;
        if (held.size() < kMbapHeaderSize)
            return Result::NeedMore;
    }
    const size_t length = PduWord(held.data(), kMbapLengthAt);
    if (length < kMinLength || length > kMaxLength) {
        broken = true;
        held.clear();
        return Result::Broken;
    }
    const size_t total = kMbapHeaderSize + length;
    const size_t take = std::min(size - used, total - held.size());
    held.insert(held.end(), data + used, data + used + take);
    used += take;
    if (held.size() < total)
        return Result::NeedMore;
    const bool modbus = PduWord(held.data(), kMbapProtocolAt) == 0;
    if (modbus) {
        request.transaction = PduWord(held.data(), kMbapTransactionAt);
        request.unit = held[kUnitAt];
        request.pdu.assign(held.begin() + kUnitAt + 1, held.end());
    }
    held.clear();
    return modbus ? Result::Request : Result::Skipped;
}

void TMbapReader::Reset()
{
    held.clear();
    broken = false;
}

ByteArray BuildMbapAnswer(uint16_t transaction, uint8_t unit, const ByteArray& pdu)
{
    const size_t length = pdu.size() + 1;
    ByteArray message(kMbapHeaderSize + length);
    message[kMbapTransactionAt] = static_cast<uint8_t>(transaction >> 8);
    message[kMbapTransactionAt + 1] = static_cast<uint8_t>(transaction);
    message[kMbapLengthAt] = static_cast<uint8_t>(length >> 8);
    message[kMbapLengthAt + 1] = static_cast<uint8_t>(length);
    message[kUnitAt] = unit;
    std::copy(pdu.begin(), pdu.end(), message.begin() + kUnitAt + 1);
    return message;
}

ByteArray ExceptionPdu(uint8_t function, uint8_t code)
{
    return {static_cast<uint8_t>(function | kExceptionFlag), code};
}
