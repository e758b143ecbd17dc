#include "Crc16.h"

#include <array>

namespace {
// Byte-wise table of the bit-serial algorithm; one lookup per byte keeps the tick cheap.
constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        uint16_t crc = static_cast<uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[b] = crc;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kTable = MakeTable();
} // namespace

uint16_t TCRC16::Step(uint16_t crc, uint8_t byte)
{
    return static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

uint16_t TCRC16::Compute(const uint8_t* data, size_t n)
{
    uint16_t crc = kInitial;
    for (size_t i = 0; i < n; ++i)
        crc = Step(crc, data[i]);
    return crc;
}

bool TCRC16::Compute(const ByteArray& a, uint32_t n, uint16_t& crc) const
{
    if (a.size() < n)
        return false;
    crc = Compute(a.data(), n);
    return true;
}
