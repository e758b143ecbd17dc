/*
 * Checks the register map and the one table of values behind every TRegister handle. Bytes read
 * from the controller enter through StoreReadData, which marks whole rows as valid; the getters
 * and the identity predicates answer only from valid rows. Values to be written take the other
 * way, from the setters to BuildWriteData, and leave the valid flags alone. Addresses count bytes
 * while the quantity of a write counts 16-bit registers, so the expected numbers below often
 * differ by a factor of two.
 */
#include <gtest/gtest.h>

#include "Register.h"

namespace {

ByteArray Sequence(size_t n)
{
    ByteArray data(n);
    // Each byte equals its offset, so a stored value tells which position it came from.
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i);
    return data;
}

// Makes rows valid by storing a read response for one row, as the engine would.
void StoreU16(TRegister& reg, int index, uint16_t value)
{
    // The high byte goes first, so 0xA7C9 is stored as A7, C9. A failed assertion in this helper
    // returns from the helper only, and the calling test goes on.
    ASSERT_TRUE(
        reg.StoreReadData({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}, reg.AddressOf(index)));
}

class RegisterTest : public ::testing::Test {
protected:
    // Built anew for each test; as the table is shared by all handles, this construction is what
    // keeps rows read by one test from counting as valid in the next.
    TRegister reg; // clears every valid flag
};

TEST_F(RegisterTest, MapHasTwoContiguousBlocksOfOddAddresses)
{
    const auto& table = RegisterTable();
    EXPECT_EQ(table[0].address, 1);
    EXPECT_EQ(table[70].address, 501);
    for (int i = 0; i < kRegisterCount; ++i) {
        EXPECT_EQ(table[i].index, i);
        EXPECT_EQ(table[i].address % 2, 1) << i;
        // Rows 0 and 70 begin the two blocks and have no neighbour to adjoin; every other row must
        // start where the one before it ends.
        if (i != 0 && i != 70) {
            EXPECT_EQ(table[i].address, table[i - 1].address + table[i - 1].size) << i;
        }
    }
    struct Row {
        int index;
        uint16_t address;
        uint16_t size;
        ValueType type;
    };
    // The samples fit the adjacency rule: row 4 starts at 9 with 16 bytes, so row 5 starts at 25.
    const Row samples[] = {{4, 9, 16, ValueType::Bytes}, {5, 25, 2, ValueType::U16}, {27, 69, 4, ValueType::U32},
        {30, 81, 4, ValueType::U32}, {31, 85, 2, ValueType::U16}, {43, 109, 2, ValueType::U16},
        {69, 161, 2, ValueType::U16}, {71, 503, 64, ValueType::Bytes}, {74, 571, 2, ValueType::U16}};
    for (const Row& r : samples) {
        EXPECT_EQ(table[r.index].address, r.address) << r.index;
        EXPECT_EQ(table[r.index].size, r.size) << r.index;
        EXPECT_EQ(table[r.index].type, r.type) << r.index;
    }
}

TEST_F(RegisterTest, AddressLookups)
{
    // 999 is no row index, so it shows whether a lookup wrote its result or left the variable
    // alone.
    uint16_t index = 999;
    // End addresses are exclusive: row 4 covers bytes 9 to 24, and its end, 25, is also the start
    // of row 5.
    EXPECT_TRUE(reg.IndexOfEndAddress(25, index));
    EXPECT_EQ(index, 4);
    index = 999;
    EXPECT_FALSE(reg.IndexOfAddress(24, index));
    EXPECT_EQ(index, 999);
    EXPECT_TRUE(reg.IndexOfAddress(503, index));
    EXPECT_EQ(index, 71);
    // An index outside the table gives 0, which cannot be mistaken for a row because all row
    // addresses are odd.
    EXPECT_EQ(reg.AddressOf(75), 0);
    EXPECT_EQ(reg.EndAddressOf(75), 0);
    EXPECT_EQ(reg.AddressOf(-1), 0);
    EXPECT_EQ(reg.EndAddressOf(4), 25);
}

TEST_F(RegisterTest, StoreReadDataOfRowsZeroToFour)
{
    // 24 bytes from address 1 end at 25, exactly the end of row 4, so rows 0 to 4 become valid and
    // no others.
    ByteArray data = Sequence(24);
    ASSERT_TRUE(reg.StoreReadData(data, 1));
    for (int i = 0; i < kRegisterCount; ++i)
        EXPECT_EQ(reg.IsValid(i), i <= 4) << i;
    uint16_t v = 0;
    ASSERT_TRUE(reg.GetU16(1, v));
    EXPECT_EQ(v, 0x0203); // bytes 2 and 3 as high and low byte
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
    ASSERT_TRUE(reg.GetBytes(4, bytes, length));
    ASSERT_EQ(length, 16);
    // Row 4 starts at address 9 and the data at address 1, so its first byte has offset 8.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bytes[k], 8 + k);
}

TEST_F(RegisterTest, StoreReadDataRefusals)
{
    struct Case {
        const char* what;
        size_t length;
        uint16_t start;
    };
    // 23 bytes from address 1 end at 24, one byte short of row 4's end; address 24 is that row's
    // last byte and starts no row.
    const Case cases[] = {
        {"end inside row 4", 23, 1},
        {"start inside a row", 2, 24},
        {"start beyond the map", 2, 1000},
        {"end beyond the map", 4, 573},
    };
    for (const Case& c : cases) {
        // Clears the flags before each case, so that a valid row afterwards can only come from the
        // refused call.
        reg.InvalidateAll();
        EXPECT_FALSE(reg.StoreReadData(Sequence(c.length), c.start)) << c.what;
        // A refusal covers the whole block: rows 0 to 3 are complete in the first case but must
        // stay invalid too.
        for (int i = 0; i < kRegisterCount; ++i)
            EXPECT_FALSE(reg.IsValid(i)) << c.what << " row " << i;
    }
}

TEST_F(RegisterTest, U32RowsTravelHighHalfFirst)
{
    ASSERT_TRUE(reg.StoreReadData({0x12, 0x34, 0x56, 0x78}, 69));
    uint32_t v = 0;
    ASSERT_TRUE(reg.GetU32(27, v));
    EXPECT_EQ(v, 0x12345678u);
    ASSERT_TRUE(reg.SetU32(27, 1));
    ByteArray out;
    // Two registers are four bytes, just row 27; the value 1 ends up in the last of them.
    ASSERT_TRUE(reg.BuildWriteData(out, 69, 2));
    EXPECT_EQ(out, (ByteArray{0, 0, 0, 1}));
}

TEST_F(RegisterTest, BuildWriteDataOfRs485RowsWithSaveCommand)
{
    ASSERT_TRUE(reg.SetU16(41, 0x0102));
    ASSERT_TRUE(reg.SetU16(42, 0x0304));
    ASSERT_TRUE(reg.SetU16(43, 0x0506));
    ASSERT_TRUE(reg.SetU16(44, 1));
    ByteArray out;
    // Four registers from 105 are the eight bytes 105 to 112, which rows 41 to 44 fill with two
    // bytes each.
    ASSERT_TRUE(reg.BuildWriteData(out, 105, 4));
    EXPECT_EQ(out, (ByteArray{1, 2, 3, 4, 5, 6, 0, 1}));
    EXPECT_FALSE(reg.IsValid(44)); // writes neither test nor set the flags
    EXPECT_FALSE(reg.BuildWriteData(out, 106, 4));
    // Five registers from address 1 are ten bytes, hence the end address 11.
    EXPECT_FALSE(reg.BuildWriteData(out, 1, 5)); // end address 11 lies inside row 4
}

TEST_F(RegisterTest, SettersAndGettersCheckSizeIndexAndValidity)
{
    EXPECT_TRUE(reg.SetU16(10, 7));
    uint16_t v = 42;
    EXPECT_FALSE(reg.GetU16(10, v)); // set but never read from the controller
    EXPECT_EQ(v, 42);
    // The width must match the row: row 27 holds four bytes, so the 16-bit setter is refused and
    // the 32-bit one accepted.
    EXPECT_FALSE(reg.SetU16(27, 1));
    EXPECT_TRUE(reg.SetU32(27, 1));
    EXPECT_FALSE(reg.SetU32(26, 1));
    const uint8_t block[64] = {};
    EXPECT_TRUE(reg.SetBytes(71, block, 64));
    EXPECT_FALSE(reg.SetBytes(71, block, 63));
    EXPECT_FALSE(reg.SetU16(75, 1));
    EXPECT_FALSE(reg.SetU32(75, 1));
    EXPECT_FALSE(reg.SetBytes(75, block, 2));
    EXPECT_FALSE(reg.IsValid(75));
    uint32_t v32 = 0;
    EXPECT_FALSE(reg.GetU32(75, v32));
    EXPECT_FALSE(reg.GetU16(75, v));
}

TEST_F(RegisterTest, IdentityPredicates)
{
    // Nothing has been read yet, and on invalid rows each predicate answers false.
    EXPECT_FALSE(reg.IsKnownDevice());
    EXPECT_FALSE(reg.IsFirmwareMode());
    EXPECT_FALSE(reg.IsBootloaderMode());
    EXPECT_FALSE(reg.VersionAtLeast(4));

    struct Case {
        uint16_t mode, id, type, version;
        bool firmware, bootloader, modeOk, known, basic, v4;
    };
    // Mode 1 is firmware and 0 the bootloader, while 2 is neither. The last two rows differ from
    // the first only in type 3 or in an id one lower, and either is enough to make the device
    // unknown.
    const Case cases[] = {
        {1, 0xA7C9, 1, 4, true, false, true, true, false, true},
        {0, 0xA7C9, 2, 3, false, true, true, true, true, false},
        {2, 0xA7C9, 0, 5, false, false, false, false, false, true},
        {1, 0xA7C9, 3, 4, true, false, true, false, false, true},
        {1, 0xA7C8, 1, 4, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        StoreU16(reg, 0, c.mode);
        StoreU16(reg, 1, c.id);
        StoreU16(reg, 2, c.type);
        StoreU16(reg, 3, c.version);
        EXPECT_EQ(reg.IsFirmwareMode(), c.firmware);
        EXPECT_EQ(reg.IsBootloaderMode(), c.bootloader);
        // Starts as the opposite of the expected answer, so GetMode passes only if it really
        // writes the result.
        bool bootloader = !c.bootloader;
        EXPECT_EQ(reg.GetMode(bootloader), c.modeOk);
        if (c.modeOk) {
            EXPECT_EQ(bootloader, c.bootloader);
        }
        EXPECT_EQ(reg.IsKnownDevice(), c.known);
        EXPECT_EQ(reg.IsBasic(), c.basic);
        EXPECT_EQ(reg.VersionAtLeast(4), c.v4);
    }
}

TEST_F(RegisterTest, SlaveAddressAndSharedTable)
{
    uint8_t address = 9;
    EXPECT_FALSE(reg.GetSlaveAddress(address));
    EXPECT_EQ(address, 9);
    reg.SetSlaveAddress(17);
    EXPECT_TRUE(reg.GetSlaveAddress(address));
    EXPECT_EQ(address, 17);

    StoreU16(reg, 3, 4);
    // Constructing the second handle also invalidates row 3 for the first.
    TRegister other; // a second handle clears the flags of the one table
    EXPECT_FALSE(reg.IsValid(3));
    StoreU16(other, 3, 5);
    uint16_t v = 0;
    // The value stored through the other handle is read here, so both values and flags are shared.
    EXPECT_TRUE(reg.GetU16(3, v));
    EXPECT_EQ(v, 5);
}

} // namespace
