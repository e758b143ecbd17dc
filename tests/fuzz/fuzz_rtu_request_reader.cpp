// An RTU-over-TCP client's arbitrary byte stream in arbitrary pieces: whatever the pieces, the reader
// finds the same requests as when it gets the stream whole, each one a whole frame with a sound CRC
// and the length its function's rule gives, holds at most one frame and always makes progress.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ChunkSource.h"
#include "Crc16.h"
#include "ModbusPdu.h"
#include "RtuRequestReader.h"

namespace {

struct Found {
    TRtuRequestReader::Result result;
    uint8_t unit;
    ByteArray pdu;
    bool operator==(const Found&) const = default;
};

// Feeds `data` in the pieces `sizes` gives (the rest in one), each piece drained as kmm serve does,
// checking each step.
std::vector<Found> Read(const std::vector<uint8_t>& data, const std::vector<size_t>& sizes)
{
    TRtuRequestReader reader;
    std::vector<Found> found;
    size_t at = 0;
    size_t piece = 0;
    size_t searchFrom = 0; // a frame found lies in the stream behind the one before it
    const auto take = [&](TRtuRequestReader::Result result, const MbapRequest& request) {
        if (reader.Held() > kMaxRtuFrameBytes)
            std::abort();
        if (result == TRtuRequestReader::Result::Request) {
            const PduLength length = RequestPduLength(request.pdu.data(), request.pdu.size());
            if (length.told != PduLength::Told::Known || length.bytes != request.pdu.size())
                std::abort();
            // A whole frame with its CRC, taken from the bytes fed so far.
            std::vector<uint8_t> frame{request.unit};
            frame.insert(frame.end(), request.pdu.begin(), request.pdu.end());
            const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
            frame.push_back(static_cast<uint8_t>(crc & 0xFF));
            frame.push_back(static_cast<uint8_t>(crc >> 8));
            const auto end = data.begin() + static_cast<std::ptrdiff_t>(at);
            const auto where
                = std::search(data.begin() + static_cast<std::ptrdiff_t>(searchFrom), end, frame.begin(), frame.end());
            if (where == end)
                std::abort();
            searchFrom = static_cast<size_t>(where - data.begin()) + frame.size();
        }
        if (result != TRtuRequestReader::Result::NeedMore)
            found.push_back({result, request.unit, request.pdu});
    };
    while (at < data.size()) {
        const size_t size = piece < sizes.size() ? std::min(sizes[piece++], data.size() - at) : data.size() - at;
        size_t left = size;
        while (left > 0) {
            size_t used = 0;
            MbapRequest request;
            const auto result = reader.Feed(data.data() + at, left, used, request);
            if (used > left || (result == TRtuRequestReader::Result::NeedMore && used < left))
                std::abort(); // beyond the bytes, or wanting more while bytes are left
            at += used;
            left -= used;
            take(result, request);
        }
        for (TRtuRequestReader::Result result = TRtuRequestReader::Result::Skipped;
             result != TRtuRequestReader::Result::NeedMore;) {
            size_t used = 0;
            MbapRequest request;
            result = reader.Feed(nullptr, 0, used, request);
            if (used != 0)
                std::abort();
            take(result, request);
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    ChunkSource source(in, size);
    std::vector<uint8_t> stream;
    std::vector<size_t> sizes;
    while (!source.Empty()) {
        const size_t before = stream.size();
        source.Next([&](uint8_t b) { stream.push_back(b); });
        sizes.push_back(stream.size() - before);
    }
    const std::vector<Found> pieces = Read(stream, sizes);
    const std::vector<Found> whole = Read(stream, {});
    std::vector<size_t> bytes(stream.size(), 1);
    if (pieces != whole || Read(stream, bytes) != whole)
        std::abort();
    return 0;
}
