#include "LinkFraming.h"

namespace {
constexpr uint32_t kMaxBodyBytes = kMaxTcpMessageBytes - kMbapHeaderSize;

// Drops the first `count` bytes of `buffer`, telling `dropped` of them first.
void DropFront(ByteArray& buffer, size_t count, const DroppedBytes& dropped)
{
    if (dropped)
        dropped(buffer.data(), count);
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}
} // namespace

const ByteArray* TLinkFraming::Wrap(
    const TModbus& modbus, const ByteArray& frame, uint16_t& transaction, ByteArray& message) const
{
    if (!mbap)
        return &frame;
    const auto next = static_cast<uint16_t>(transaction + 1);
    if (!modbus.WrapTcp(frame, next, message))
        return nullptr;
    transaction = next;
    return &message;
}

bool TLinkFraming::Unwrap(const TModbus& modbus, ByteArray& message, ByteArray& frame) const
{
    if (mbap)
        return modbus.UnwrapTcp(message, frame);
    frame.swap(message);
    return true;
}

bool TLinkFraming::FindAnswer(const TModbus& modbus, const ModbusRequest& request, uint16_t transaction,
    ByteArray& buffer, ByteArray& message, ByteArray& frame, const DroppedBytes& dropped) const
{
    return mbap ? FindTcpAnswer(modbus, transaction, buffer, message, frame, dropped)
                : FindRtuAnswer(modbus, request, buffer, message, frame, dropped);
}

// The first place in `buffer` where an answer of the request's slave and function and of its
// full length has a valid CRC; the bytes before it are dropped as noise.
bool TLinkFraming::FindRtuAnswer(const TModbus& modbus, const ModbusRequest& request, ByteArray& buffer,
    ByteArray& message, ByteArray& frame, const DroppedBytes& dropped)
{
    const size_t size = buffer.size();
    for (size_t i = 0; i + 1 < size; ++i) {
        const size_t need = TModbus::AnswerSize(request, buffer[i], buffer[i + 1]);
        if (need == 0 || size - i < need)
            continue;
        const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(i);
        frame.assign(from, from + static_cast<std::ptrdiff_t>(need));
        if (!modbus.CheckCrc(frame))
            continue;
        if (i > 0 && dropped)
            dropped(buffer.data(), i);
        buffer.erase(buffer.begin(), from + static_cast<std::ptrdiff_t>(need));
        message = frame;
        return true;
    }
    return false;
}

// Takes whole MBAP messages from the front of `buffer`: the one with the request's transaction
// id is the answer, any other is dropped as late. Bytes no header can start with are skipped.
bool TLinkFraming::FindTcpAnswer(const TModbus& modbus, uint16_t transaction, ByteArray& buffer, ByteArray& message,
    ByteArray& frame, const DroppedBytes& dropped)
{
    size_t skip = 0;
    while (buffer.size() - skip >= kMbapHeaderSize) {
        uint16_t id = 0;
        uint16_t protocol = 0;
        size_t length = 0;
        TModbus::ReadMbap(buffer.data() + skip, buffer.size() - skip, id, protocol, length);
        if (protocol != 0 || length < kAddressAndFunctionSize || length > kMaxBodyBytes) {
            ++skip;
            continue;
        }
        if (skip > 0) {
            DropFront(buffer, skip, dropped);
            skip = 0;
        }
        const size_t whole = kMbapHeaderSize + length;
        if (buffer.size() < whole)
            return false;
        if (id != transaction) {
            DropFront(buffer, whole, dropped);
            continue;
        }
        const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(whole);
        message.assign(buffer.begin(), end);
        buffer.erase(buffer.begin(), end);
        modbus.UnwrapTcp(message, frame);
        return true;
    }
    return false;
}
