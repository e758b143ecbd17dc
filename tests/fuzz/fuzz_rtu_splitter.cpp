// Arbitrary bytes in arbitrary chunks with arbitrary gaps, at a line time per character that the
// first input byte chooses (0: not known): the splitter must never read past what it holds,
// never report a frame whose CRC fails, and never hold more than its bound.
#include <cstdlib>

#include "ChunkSource.h"
#include "Crc16.h"
#include "RtuSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    ChunkSource source(in, size);
    constexpr int64_t kCharStepUs = 100; // up to 25.5 ms a character, below 450 baud
    const int64_t charUs = source.Byte() * kCharStepUs;
    uint64_t reported = 0;
    TRtuSplitter splitter(
        [&](const RtuEvent& e) {
            if (e.type == RtuEventType::Request || e.type == RtuEventType::Answer || e.type == RtuEventType::Unknown) {
                if (e.bytes.size() < 4 || e.bytes.size() > 256)
                    std::abort();
                const uint16_t crc = TCRC16::Compute(e.bytes.data(), e.bytes.size() - 2);
                if (e.bytes[e.bytes.size() - 2] != (crc & 0xFF) || e.bytes[e.bytes.size() - 1] != (crc >> 8))
                    std::abort();
            }
            if (e.type == RtuEventType::Skipped)
                reported += e.skipped;
            else if (e.type != RtuEventType::NoAnswer)
                reported += e.bytes.size();
        },
        TRtuSplitter::kDefaultSilenceUs, charUs);
    int64_t now = 0;
    uint64_t fed = 0;
    std::vector<uint8_t> chunk;
    while (!source.Empty()) {
        const uint8_t gap = source.Byte();
        now += (gap & 0x0F) * 5000 + ((gap & 0x10) != 0 ? TRtuSplitter::kPartialHoldUs : 0);
        if ((gap & 0x20) != 0)
            splitter.Idle(now);
        chunk.clear();
        source.Next([&](uint8_t b) { chunk.push_back(b); });
        splitter.Feed(chunk.data(), chunk.size(), now);
        fed += chunk.size();
        if (splitter.Pending() > TRtuSplitter::kMaxPending)
            std::abort();
    }
    splitter.Finish(now + TRtuSplitter::kDefaultSilenceUs);
    if (reported != fed || splitter.Pending() != 0)
        std::abort(); // every byte is accounted for exactly once
    return 0;
}
