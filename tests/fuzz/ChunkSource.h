/*
 * Forward-only cursor over a borrowed buffer: single control bytes and whole chunks come from the
 * same position, so the order of calls decides what each input byte means.
 */
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Splits the input into per-tick chunks: a length byte, then that many bytes.
class ChunkSource {
public:
    ChunkSource(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    { }
    bool Empty() const { return pos >= size; }
    template <typename Sink> void Next(Sink&& sink)
    {
        if (Empty())
            return;
        const size_t want = data[pos++] % 40;
        // With 3 bytes left, a length byte of 45 asks for 5 and gets 3.
        const size_t n = std::min(want, size - pos);
        for (size_t i = 0; i < n; ++i)
            sink(data[pos + i]);
        pos += n;
    }
    uint8_t Byte() { return Empty() ? 0 : data[pos++]; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};
