#include "Register.h"

#include <cstring>

namespace {

struct RowLayout {
    uint16_t address;
    uint16_t size;
    ValueType type;
};

// The controller's register map: rows 0..69 form one block from address 1,
// rows 70..74 the bootloader block from address 501. Addresses count bytes.
constexpr RowLayout kMap[kRegisterCount] = {
    {1, 2, ValueType::U16}, // 0
    {3, 2, ValueType::U16}, // 1
    {5, 2, ValueType::U16}, // 2
    {7, 2, ValueType::U16}, // 3
    {9, 16, ValueType::Bytes}, // 4
    {25, 2, ValueType::U16}, // 5
    {27, 2, ValueType::U16}, // 6
    {29, 2, ValueType::U16}, // 7
    {31, 2, ValueType::U16}, // 8
    {33, 2, ValueType::U16}, // 9
    {35, 2, ValueType::U16}, // 10
    {37, 2, ValueType::U16}, // 11
    {39, 2, ValueType::U16}, // 12
    {41, 2, ValueType::U16}, // 13
    {43, 2, ValueType::U16}, // 14
    {45, 2, ValueType::U16}, // 15
    {47, 2, ValueType::U16}, // 16
    {49, 2, ValueType::U16}, // 17
    {51, 2, ValueType::U16}, // 18
    {53, 2, ValueType::U16}, // 19
    {55, 2, ValueType::U16}, // 20
    {57, 2, ValueType::U16}, // 21
    {59, 2, ValueType::U16}, // 22
    {61, 2, ValueType::U16}, // 23
    {63, 2, ValueType::U16}, // 24
    {65, 2, ValueType::U16}, // 25
    {67, 2, ValueType::U16}, // 26
    {69, 4, ValueType::U32}, // 27
    {73, 4, ValueType::U32}, // 28
    {77, 4, ValueType::U32}, // 29
    {81, 4, ValueType::U32}, // 30
    {85, 2, ValueType::U16}, // 31
    {87, 2, ValueType::U16}, // 32
    {89, 2, ValueType::U16}, // 33
    {91, 2, ValueType::U16}, // 34
    {93, 2, ValueType::U16}, // 35
    {95, 2, ValueType::U16}, // 36
    {97, 2, ValueType::U16}, // 37
    {99, 2, ValueType::U16}, // 38
    {101, 2, ValueType::U16}, // 39
    {103, 2, ValueType::U16}, // 40
    {105, 2, ValueType::U16}, // 41
    {107, 2, ValueType::U16}, // 42
    {109, 2, ValueType::U16}, // 43
    {111, 2, ValueType::U16}, // 44
    {113, 2, ValueType::U16}, // 45
    {115, 2, ValueType::U16}, // 46
    {117, 2, ValueType::U16}, // 47
    {119, 2, ValueType::U16}, // 48
    {121, 2, ValueType::U16}, // 49
    {123, 2, ValueType::U16}, // 50
    {125, 2, ValueType::U16}, // 51
    {127, 2, ValueType::U16}, // 52
    {129, 2, ValueType::U16}, // 53
    {131, 2, ValueType::U16}, // 54
    {133, 2, ValueType::U16}, // 55
    {135, 2, ValueType::U16}, // 56
    {137, 2, ValueType::U16}, // 57
    {139, 2, ValueType::U16}, // 58
    {141, 2, ValueType::U16}, // 59
    {143, 2, ValueType::U16}, // 60
    {145, 2, ValueType::U16}, // 61
    {147, 2, ValueType::U16}, // 62
    {149, 2, ValueType::U16}, // 63
    {151, 2, ValueType::U16}, // 64
    {153, 2, ValueType::U16}, // 65
    {155, 2, ValueType::U16}, // 66
    {157, 2, ValueType::U16}, // 67
    {159, 2, ValueType::U16}, // 68
    {161, 2, ValueType::U16}, // 69
    {501, 2, ValueType::U16}, // 70
    {503, 64, ValueType::Bytes}, // 71
    {567, 2, ValueType::U16}, // 72
    {569, 2, ValueType::U16}, // 73
    {571, 2, ValueType::U16}, // 74
};

RegisterTableType MakeTable()
{
    RegisterTableType table{};
    for (int i = 0; i < kRegisterCount; ++i) {
        table[i].index = i;
        table[i].address = kMap[i].address;
        table[i].size = kMap[i].size;
        table[i].type = kMap[i].type;
    }
    return table;
}

bool InRange(int index)
{
    return index >= 0 && index < kRegisterCount;
}

// A row has a value field only when its size fits its type.
bool HasValueField(const RegisterEntry& row)
{
    switch (row.type) {
    case ValueType::U8:
        return row.size == 1;
    case ValueType::U16:
        return row.size == 2;
    case ValueType::U32:
        return row.size == 4;
    case ValueType::Bytes:
        return row.size < 200;
    }
    return false;
}

// Wire bytes (big-endian for numbers, stored order for Bytes) into the row's value.
void StoreWire(RegisterEntry& row, const uint8_t* wire)
{
    switch (row.type) {
    case ValueType::U8:
        row.u8Value = wire[0];
        break;
    case ValueType::U16:
        row.u16Value = static_cast<uint16_t>(wire[0] << 8 | wire[1]);
        break;
    case ValueType::U32:
        row.u32Value = static_cast<uint32_t>(wire[0]) << 24 | static_cast<uint32_t>(wire[1]) << 16
            | static_cast<uint32_t>(wire[2]) << 8 | wire[3];
        break;
    case ValueType::Bytes:
        std::memcpy(row.bytes, wire, row.size);
        break;
    }
}

void LoadWire(const RegisterEntry& row, uint8_t* wire)
{
    switch (row.type) {
    case ValueType::U8:
        wire[0] = row.u8Value;
        break;
    case ValueType::U16:
        wire[0] = static_cast<uint8_t>(row.u16Value >> 8);
        wire[1] = static_cast<uint8_t>(row.u16Value);
        break;
    case ValueType::U32:
        for (int k = 0; k < 4; ++k)
            wire[k] = static_cast<uint8_t>(row.u32Value >> (24 - 8 * k));
        break;
    case ValueType::Bytes:
        std::memcpy(wire, row.bytes, row.size);
        break;
    }
}

} // namespace

RegisterTableType& RegisterTable()
{
    static RegisterTableType table = MakeTable();
    return table;
}

TRegister::TRegister()
{
    InvalidateAll();
}

void TRegister::SetSlaveAddress(uint8_t address)
{
    slaveAddress = address;
}

bool TRegister::GetSlaveAddress(uint8_t& address) const
{
    if (slaveAddress == 0)
        return false;
    address = slaveAddress;
    return true;
}

uint16_t TRegister::AddressOf(int index)
{
    return InRange(index) ? RegisterTable()[index].address : 0;
}

uint16_t TRegister::EndAddressOf(int index)
{
    if (!InRange(index))
        return 0;
    const RegisterEntry& row = RegisterTable()[index];
    return static_cast<uint16_t>(row.address + row.size);
}

bool TRegister::IndexOfAddress(uint16_t address, uint16_t& index)
{
    for (const RegisterEntry& row : RegisterTable()) {
        if (row.address == address) {
            index = static_cast<uint16_t>(row.index);
            return true;
        }
    }
    return false;
}

bool TRegister::IndexOfEndAddress(uint16_t address, uint16_t& index)
{
    for (const RegisterEntry& row : RegisterTable()) {
        if (static_cast<uint16_t>(row.address + row.size) == address) {
            index = static_cast<uint16_t>(row.index);
            return true;
        }
    }
    return false;
}

bool TRegister::StoreReadData(const ByteArray& data, uint16_t start)
{
    const uint16_t n = static_cast<uint16_t>(data.size());
    uint16_t first = 0;
    uint16_t last = 0;
    if (!IndexOfAddress(start, first) || !IndexOfEndAddress(static_cast<uint16_t>(start + n), last))
        return false;
    uint32_t p = 0;
    for (int i = first; i <= last; ++i) {
        RegisterEntry& row = RegisterTable()[i];
        if (p + row.size > n || !HasValueField(row))
            return false;
        StoreWire(row, data.data() + p);
        p += row.size;
        row.valid = true;
    }
    return true;
}

bool TRegister::BuildWriteData(ByteArray& out, uint16_t start, uint16_t quantity) const
{
    uint16_t first = 0;
    uint16_t last = 0;
    if (!IndexOfAddress(start, first) || !IndexOfEndAddress(static_cast<uint16_t>(start + 2 * quantity), last))
        return false;
    out.resize(size_t{2} * quantity);
    size_t p = 0;
    for (int i = first; i <= last; ++i) {
        const RegisterEntry& row = RegisterTable()[i];
        if (out.size() < p + row.size || !HasValueField(row))
            return false;
        LoadWire(row, out.data() + p);
        p += row.size;
    }
    return true;
}

void TRegister::InvalidateAll()
{
    for (RegisterEntry& row : RegisterTable())
        row.valid = false;
}

bool TRegister::IsValid(int index) const
{
    return InRange(index) && RegisterTable()[index].valid;
}

bool TRegister::SetU16(int index, uint16_t value)
{
    if (!InRange(index) || RegisterTable()[index].size != 2)
        return false;
    RegisterTable()[index].u16Value = value;
    return true;
}

bool TRegister::SetU32(int index, uint32_t value)
{
    if (!InRange(index) || RegisterTable()[index].size != 4)
        return false;
    RegisterTable()[index].u32Value = value;
    return true;
}

bool TRegister::SetBytes(int index, const uint8_t* data, uint16_t length)
{
    if (!InRange(index) || RegisterTable()[index].size != length || length >= sizeof RegisterEntry::bytes)
        return false;
    std::memcpy(RegisterTable()[index].bytes, data, length);
    return true;
}

bool TRegister::GetU16(int index, uint16_t& value) const
{
    if (!InRange(index))
        return false;
    const RegisterEntry& row = RegisterTable()[index];
    if (!row.valid || row.size != 2)
        return false;
    value = row.u16Value;
    return true;
}

bool TRegister::GetU32(int index, uint32_t& value) const
{
    if (!InRange(index))
        return false;
    const RegisterEntry& row = RegisterTable()[index];
    if (!row.valid || row.size != 4)
        return false;
    value = row.u32Value;
    return true;
}

bool TRegister::GetBytes(int index, const uint8_t*& data, uint16_t& length) const
{
    if (!InRange(index))
        return false;
    const RegisterEntry& row = RegisterTable()[index];
    if (!row.valid || row.size == 0)
        return false;
    data = row.bytes;
    length = row.size;
    return true;
}

bool TRegister::IsFirmwareMode() const
{
    uint16_t v = 0;
    return GetU16(kModeRow, v) && v == kFirmwareMode;
}

bool TRegister::IsBootloaderMode() const
{
    uint16_t v = 0;
    return GetU16(kModeRow, v) && v == kBootloaderMode;
}

bool TRegister::GetMode(bool& bootloader) const
{
    uint16_t v = 0;
    if (!GetU16(kModeRow, v) || v > kFirmwareMode)
        return false;
    bootloader = v == kBootloaderMode;
    return true;
}

bool TRegister::IsKnownDevice() const
{
    uint16_t id = 0;
    uint16_t type = 0;
    return GetU16(kIdentificationRow, id) && id == kIdentificationValue && GetU16(kProductTypeRow, type)
        && (type == kStandardProduct || type == kBasicProduct);
}

bool TRegister::IsBasic() const
{
    uint16_t type = 0;
    return GetU16(kProductTypeRow, type) && type == kBasicProduct;
}

bool TRegister::VersionAtLeast(uint16_t version) const
{
    uint16_t v = 0;
    return GetU16(kVersionRow, v) && v >= version;
}
