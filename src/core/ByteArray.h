#pragma once
#include <cstdint>
#include <vector>

// Frames, register data and firmware images. Resizing keeps the leading bytes
// and zero-fills new ones, which the frame builders rely on when they grow a frame.
using ByteArray = std::vector<uint8_t>;
