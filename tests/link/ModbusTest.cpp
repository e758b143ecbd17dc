/*
 * Tests building Modbus RTU requests and judging the answers to them, on byte arrays alone and
 * without any transport. A request carries a pointer to its data: a write takes its payload from
 * there, and an accepted read answer is stored there. Refused input must leave the caller's
 * buffers as they were, which the tests see by filling them with marker bytes beforehand.
 */
#include <gtest/gtest.h>

#include "Frames.h"
#include "Modbus.h"

namespace {

// Function 3 reads registers; the data pointer is where an accepted answer will be stored.
ModbusRequest Read(uint8_t slave, uint16_t start, uint16_t quantity, ByteArray* data)
{
    return ModbusRequest{3, slave, start, quantity, data};
}

// Function 16 appears on the wire as 0x10; here the data pointer supplies the bytes to send.
ModbusRequest Write(uint8_t slave, uint16_t start, uint16_t quantity, ByteArray* data)
{
    return ModbusRequest{16, slave, start, quantity, data};
}

TEST(ModbusTest, BuildsReadRequest)
{
    TModbus modbus;
    ByteArray data;
    // Old content must be replaced, not added to.
    ByteArray frame{9, 9, 9};
    modbus.BuildReadRequest(Read(2, 1, 12, &data), frame);
    EXPECT_EQ(frame, (ByteArray{0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C}));
}

TEST(ModbusTest, BuildsWriteRequestOfResetFaultCommand)
{
    TModbus modbus;
    ByteArray data{0x00, 0x01};
    ByteArray frame;
    ASSERT_TRUE(modbus.BuildWriteRequest(Write(5, 0x71, 1, &data), frame));
    // One register makes the byte count 02, followed by the value 00 01 and the CRC, low byte
    // first.
    EXPECT_EQ(frame, (ByteArray{0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00, 0x01, 0x5F, 0xB1}));
}

TEST(ModbusTest, WriteRequestWithWrongDataLengthFailsAndLeavesFrame)
{
    TModbus modbus;
    ByteArray data{1, 2, 3};
    ByteArray frame{7, 7};
    // Two registers need 4 bytes and only 3 are given, so nothing may be built.
    EXPECT_FALSE(modbus.BuildWriteRequest(Write(5, 0x71, 2, &data), frame));
    EXPECT_EQ(frame, (ByteArray{7, 7}));
}

TEST(ModbusTest, WriteRequestOfAFirmwareBlockHasByteCount64)
{
    TModbus modbus;
    ByteArray data(64, 0xAB);
    ByteArray frame;
    ASSERT_TRUE(modbus.BuildWriteRequest(Write(3, 503, 32, &data), frame));
    // 7 bytes of header, 64 of data (32 registers of 2 bytes) and 2 of CRC make 73; the byte count
    // is the last header byte, at index 6.
    ASSERT_EQ(frame.size(), 73u);
    EXPECT_EQ(frame[6], 64);
    EXPECT_TRUE(modbus.CheckCrc(frame));
}

struct ResponseCase {
    const char* what;
    ModbusRequest request;
    ByteArray frame;
    bool accepted;
};

class ModbusResponseTest : public ::testing::Test {
protected:
    ByteArray data{0xEE}; // marker: must survive every refused frame
};

TEST_F(ModbusResponseTest, ChecksResponsesAgainstTheRequest)
{
    // Most refused rows keep a valid CRC, so the refusal must come from the field named. An
    // exception answer has the function code with its top bit set, so 0x03 becomes 0x83 and 0x10
    // becomes 0x90.
    const ResponseCase cases[] = {
        {"read response", Read(2, 1, 1, &data), {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x84}, true},
        {"exception response with correct CRC", Read(2, 1, 1, &data), {0x02, 0x83, 0x02, 0x30, 0xF1}, false},
        {"other slave", Read(3, 1, 1, &data), {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x84}, false},
        {"byte count differs", Read(2, 1, 2, &data), {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x84}, false},
        {"corrupted CRC", Read(2, 1, 1, &data), {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x85}, false},
        {"empty frame", Read(2, 1, 1, &data), {}, false},
        {"one byte", Read(2, 1, 1, &data), {0x02}, false},
        {"unknown function code", ModbusRequest{4, 2, 1, 1, &data}, {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x84}, false},
        {"write response", Write(5, 0x71, 1, &data), {0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x50, 0x56}, true},
        {"write response echoing another quantity", Write(5, 0x71, 2, &data),
            {0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x50, 0x56}, false},
        {"write response echoing another start", Write(5, 0x72, 1, &data),
            {0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x50, 0x56}, false},
        {"write exception", Write(5, 0x71, 1, &data), {0x05, 0x90, 0x02, 0xCD, 0xC1}, false},
    };
    for (const ResponseCase& c : cases) {
        // The previous accepted row may have stored data, so the marker is set again for each row.
        data = {0xEE};
        TModbus modbus;
        EXPECT_EQ(modbus.CheckResponse(c.request, c.frame), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(data, ByteArray{0xEE}) << c.what;
        }
    }
}

TEST_F(ModbusResponseTest, ReadResponseFillsData)
{
    TModbus modbus;
    ASSERT_TRUE(modbus.CheckResponse(Read(2, 1, 1, &data), {0x02, 0x03, 0x02, 0x00, 0x01, 0x3D, 0x84}));
    EXPECT_EQ(data, (ByteArray{0x00, 0x01}));
}

TEST_F(ModbusResponseTest, ExtraByteBeforeCrcIsIgnored)
{
    TModbus modbus;
    ASSERT_TRUE(modbus.CheckResponse(Read(2, 1, 1, &data), WithCrc({0x02, 0x03, 0x02, 0x12, 0x34, 0x99})));
    // The byte count of 2 covers 12 34; the 99 behind it is part of the CRC but is not stored.
    EXPECT_EQ(data, (ByteArray{0x12, 0x34}));
}

TEST_F(ModbusResponseTest, ShortReadResponseIsRefusedWithoutReadingPastItsEnd)
{
    // Byte count says 24 data bytes, but the frame holds only 4 of them.
    TModbus modbus;
    // The CRC is valid, so only a comparison of the byte count with the real length can stop the
    // read.
    ByteArray shortFrame = WithCrc({0x02, 0x03, 0x18, 0x00, 0x01, 0xA7, 0xC9});
    EXPECT_FALSE(modbus.CheckResponse(Read(2, 1, 12, &data), shortFrame));
    EXPECT_EQ(data, ByteArray{0xEE});
    // Missing only the last data byte: still refused.
    EXPECT_FALSE(modbus.CheckResponse(Read(2, 1, 1, &data), WithCrc({0x02, 0x03, 0x02, 0x00})));
    EXPECT_EQ(data, ByteArray{0xEE});
}

TEST_F(ModbusResponseTest, WriteResponseWithTrailingNoiseFails)
{
    TModbus modbus;
    // Here the extra byte lies inside a valid CRC, while the next frame has it behind a complete
    // echo; an echo must have its exact length of 8.
    ByteArray noisy = WithCrc({0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x00});
    EXPECT_FALSE(modbus.CheckResponse(Write(5, 0x71, 1, &data), noisy));
    ByteArray raw{0x05, 0x10, 0x00, 0x71, 0x00, 0x01, 0x50, 0x56, 0x00};
    EXPECT_FALSE(modbus.CheckResponse(Write(5, 0x71, 1, &data), raw));
}

} // namespace
