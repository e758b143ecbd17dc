/*
 * Checks the checksum class against known results, and that an impossible count is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "Crc16.h"

TEST(Crc16Test, KnownAnswers)
{
    TCRC16 crc;
    const std::string text = "123456789";
    const ByteArray check(text.begin(), text.end());
    uint16_t value = 0;
    ASSERT_TRUE(crc.Compute(check, 9, value));
    EXPECT_EQ(value, 0x4B37);
    // A count of 0 reads no byte, so the result is the start value 0xFFFF.
    ASSERT_TRUE(crc.Compute(check, 0, value));
    EXPECT_EQ(value, 0xFFFF);
    // Read request 02 03 00 01 00 0C carries CRC 14 3C (low byte first).
    ASSERT_TRUE(crc.Compute(ByteArray{0x02, 0x03, 0x00, 0x01, 0x00, 0x0C}, 6, value));
    EXPECT_EQ(value, 0x3C14);
}

TEST(Crc16Test, CountBeyondTheArrayFailsAndLeavesCrcUntouched)
{
    // The marker 0x1234 shows that a refused call writes no result.
    TCRC16 crc;
    uint16_t value = 0x1234;
    EXPECT_FALSE(crc.Compute(ByteArray{1, 2, 3}, 4, value));
    EXPECT_EQ(value, 0x1234);
}
