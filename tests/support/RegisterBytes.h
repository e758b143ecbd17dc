#pragma once
#include <cstddef>
#include <cstdint>

#include "ByteArray.h"
#include "Register.h"

// The register bytes of rows first..last in wire order, each row as wide as the register table has
// it, its value given by `value(row)`, big-endian. The table's sizes only: a TRegister would
// invalidate the values on construction.
inline ByteArray RowBytes(int first, int last, uint32_t (*value)(int))
{
    ByteArray data;
    for (int row = first; row <= last; ++row) {
        const uint16_t size = RegisterTable()[static_cast<size_t>(row)].size;
        const uint32_t v = value(row);
        for (int k = size - 1; k >= 0; --k)
            data.push_back(k < 4 ? static_cast<uint8_t>(v >> (8 * k)) : 0);
    }
    return data;
}
