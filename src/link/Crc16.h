#pragma once
#include <cstddef>
#include <cstdint>

#include "ByteArray.h"

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
class TCRC16 {
public:
    // CRC of the first n bytes of a; fails, leaving crc untouched, when a holds fewer than n.
    bool Compute(const ByteArray& a, uint32_t n, uint16_t& crc) const;
    static uint16_t Compute(const uint8_t* data, size_t n);

    // For a CRC built byte by byte: Compute(data, n) is Step applied from kInitial to each byte.
    static constexpr uint16_t kInitial = 0xFFFF;
    static uint16_t Step(uint16_t crc, uint8_t byte);
};
