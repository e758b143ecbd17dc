#pragma once
#include <cstdint>
#include <initializer_list>

#include "ByteArray.h"
#include "Crc16.h"

// A frame with its CRC appended, low byte first, as a controller sends it.
inline ByteArray WithCrc(ByteArray frame)
{
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Known-answer frames of slave 2, written out byte by byte: the read of rows 0 to 4 (start 1,
// quantity 12) and a controller's answer (mode 1, identification 0xA7C9, product type 1,
// version 0x0065, serial "EVA-000000012345", CRC F3 11); the write of 1 into row 45 (address
// 0x71) and its echo.
inline const ByteArray kReadRequest{0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C};
inline const ByteArray kReadResponse{0x02, 0x03, 0x18, 0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x65, 0x45, 0x56, 0x41,
    0x2D, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0xF3, 0x11};
inline const ByteArray kWriteRequest{0x02, 0x10, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00, 0x01, 0x79, 0x81};
inline const ByteArray kWriteResponse{0x02, 0x10, 0x00, 0x71, 0x00, 0x01, 0x51, 0xE1};

// The parts one after the other, as they follow each other on the line.
inline ByteArray Join(std::initializer_list<ByteArray> parts)
{
    ByteArray all;
    for (const ByteArray& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A Modbus/TCP message: `body` (unit, function, data; no CRC) behind an MBAP header with the
// transaction id, protocol 0 and the body's length.
inline ByteArray Mbap(uint16_t transaction, const ByteArray& body)
{
    ByteArray message{static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction), 0x00, 0x00,
        static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

// An RTU frame without its CRC: the body a Modbus/TCP message carries.
inline ByteArray WithoutCrc(const ByteArray& frame)
{
    return ByteArray(frame.begin(), frame.end() - 2);
}
