// A client's arbitrary byte stream in arbitrary pieces, as kmm serve's connections receive it: the
// reader must take what a plain walk over the whole stream finds (request, skipped message, broken
// framing) whatever the pieces, never hold more than one message, and always make progress.
#include <cstdlib>
#include <vector>

#include "ChunkSource.h"
#include "MbapReader.h"
#include "ModbusPdu.h"

namespace {

struct Seen {
    TMbapReader::Result result;
    uint16_t transaction;
    uint8_t unit;
    ByteArray pdu;
    bool operator==(const Seen&) const = default;
};

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The messages of the whole stream, walked header by header.
std::vector<Seen> Walk(const std::vector<uint8_t>& stream)
{
    std::vector<Seen> seen;
    size_t at = 0;
    while (stream.size() - at >= kMbapHeaderSize) {
        const size_t length = Word(stream, at + kMbapLengthAt);
        if (length < kAddressAndFunctionSize || length > TMbapReader::kMaxLength) {
            seen.push_back({TMbapReader::Result::Broken, 0, 0, {}});
            return seen;
        }
        if (stream.size() - at < kMbapHeaderSize + length)
            break;
        if (Word(stream, at + kMbapProtocolAt) != 0) {
            seen.push_back({TMbapReader::Result::Skipped, 0, 0, {}});
        } else {
            const auto body = stream.begin() + static_cast<std::ptrdiff_t>(at + kMbapHeaderSize);
            seen.push_back({TMbapReader::Result::Request, Word(stream, at + kMbapTransactionAt), *body,
                ByteArray(body + 1, body + static_cast<std::ptrdiff_t>(length))});
        }
        at += kMbapHeaderSize + length;
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    ChunkSource source(in, size);
    TMbapReader reader;
    std::vector<uint8_t> stream;
    std::vector<Seen> seen;
    std::vector<uint8_t> chunk;
    while (!source.Empty()) {
        chunk.clear();
        source.Next([&](uint8_t b) { chunk.push_back(b); });
        stream.insert(stream.end(), chunk.begin(), chunk.end());
        size_t at = 0;
        while (at < chunk.size() && (seen.empty() || seen.back().result != TMbapReader::Result::Broken)) {
            size_t used = 0;
            MbapRequest request;
            const TMbapReader::Result result = reader.Feed(chunk.data() + at, chunk.size() - at, used, request);
            if (used > chunk.size() - at || reader.Held() > kMaxTcpMessageBytes)
                std::abort();
            at += used;
            if (result == TMbapReader::Result::Request)
                seen.push_back({result, request.transaction, request.unit, request.pdu});
            else if (result != TMbapReader::Result::NeedMore)
                seen.push_back({result, 0, 0, {}});
            else if (at < chunk.size())
                std::abort(); // wanting more while bytes are left
        }
    }
    if (seen != Walk(stream))
        std::abort();

    // Every request found, answered with its own PDU, reads back as itself.
    for (const Seen& s : seen) {
        if (s.result != TMbapReader::Result::Request)
            continue;
        const ByteArray answer = BuildMbapAnswer(s.transaction, s.unit, s.pdu);
        TMbapReader again;
        size_t used = 0;
        MbapRequest request;
        if (again.Feed(answer.data(), answer.size(), used, request) != TMbapReader::Result::Request
            || used != answer.size() || request.transaction != s.transaction || request.unit != s.unit
            || request.pdu != s.pdu)
            std::abort();
    }
    return 0;
}
