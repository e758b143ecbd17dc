#pragma once
#include <cstddef>
#include <cstdint>

#include "ByteArray.h"
#include "MbapReader.h"

// Cuts an RTU-over-TCP client's byte stream into requests: each frame's length by its function's
// rule, then its CRC. It holds at most one frame (256 bytes). A frame of a function without a
// length rule, or with a wrong CRC, cannot be told from noise: its first byte is dropped, without an
// answer, and the next byte may start a frame again.
class TRtuRequestReader {
public:
    enum class Result : uint8_t { NeedMore, Request, Skipped };

    // As TMbapReader::Feed; `request.transaction` is left 0. What is held is looked at before any
    // new byte, so a call with `size` 0 finds a frame that a dropped byte uncovered: call it after
    // the last bytes until it gives NeedMore.
    Result Feed(const uint8_t* data, size_t size, size_t& used, MbapRequest& request);
    size_t Held() const { return held.size(); }

private:
    enum class Scan : uint8_t { NeedMore, Frame, Bad };
    // Whether a frame starts at the first byte held: taken out into `request` when it is whole.
    Scan Examine(MbapRequest& request);

    ByteArray held;
};

// The RTU frame answering `unit` with `pdu`, CRC included.
ByteArray BuildRtuAnswer(uint8_t unit, const ByteArray& pdu);
