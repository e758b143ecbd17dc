// An RTU-over-TCP client's arbitrary byte stream in arbitrary pieces: whatever the pieces, the reader
// finds the same requests as when it gets the stream whole, each one a whole frame with a sound CRC
// and the length its function's rule gives, holds at most one frame and always makes progress.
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

// Feeds `data` in the pieces `sizes` gives (the rest in one), checking each step.
std::vector<Found> Read(const std::vector<uint8_t>& data, const std::vector<size_t>& sizes)
{
    TRtuRequestReader reader;
    std::vector<Found> found;
    size_t at = 0;
    size_t piece = 0;
    while (at < data.size()) {
        const size_t size = piece < sizes.size() ? std::min(sizes[piece++], data.size() - at) : data.size() - at;
        size_t left = size;
        while (left > 0) {
            size_t used = 0;
            MbapRequest request;
            const auto result = reader.Feed(data.data() + at, left, used, request);
            if (used > left || reader.Held() > kMaxRtuFrameBytes)
                std::abort();
            if (result == TRtuRequestReader::Result::NeedMore && used < left)
                std::abort(); // wanting more while bytes are left
            if (used == 0 && result == TRtuRequestReader::Result::NeedMore)
                std::abort();
            at += used;
            left -= used;
            if (result == TRtuRequestReader::Result::Request) {
                const PduLength length = RequestPduLength(request.pdu.data(), request.pdu.size());
                if (length.told != PduLength::Told::Known || length.bytes != request.pdu.size())
                    std::abort();
                // The frame just taken ends the stream so far: unit, PDU, CRC.
                const size_t frame = kAddressSize + request.pdu.size() + kCrcSize;
                if (at < frame || data[at - frame] != request.unit
                    || !std::equal(request.pdu.begin(), request.pdu.end(), data.begin() + long(at - frame + 1)))
                    std::abort();
                const uint16_t crc = TCRC16::Compute(data.data() + at - frame, frame - kCrcSize);
                if (data[at - 2] != (crc & 0xFF) || data[at - 1] != (crc >> 8))
                    std::abort();
            }
            if (result != TRtuRequestReader::Result::NeedMore)
                found.push_back({result, request.unit, request.pdu});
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
