#pragma once
#include <array>
#include <cstdint>

#include "ByteArray.h"

enum class ValueType : int32_t { U8 = 0, U16 = 1, U32 = 2, Bytes = 3 };

// One row of the controller's register map with its last value.
struct RegisterEntry {
    int32_t index;
    uint16_t address; // Modbus start address; addresses count bytes
    uint16_t size; // size in bytes
    ValueType type;
    uint8_t u8Value;
    uint16_t u16Value;
    uint32_t u32Value;
    uint8_t bytes[200]; // value of a Bytes row, in wire order
    bool valid; // stored from a read response since the flags were last cleared
};

constexpr int kRegisterCount = 75;

// Rows and values the device logic looks at by name.
constexpr int kModeRow = 0; // 0 bootloader, 1 firmware
constexpr int kIdentificationRow = 1; // kIdentificationValue on every controller of the family
constexpr int kProductTypeRow = 2; // kStandardProduct or kBasicProduct
constexpr int kVersionRow = 3; // software version
constexpr int kSerialNumberRow = 4; // the serial number, bytes
constexpr int kFirmwareBlockRow = 71; // one 64-byte block of a firmware image
constexpr int kBootloaderStateRow = 72; // first of the bootloader's status rows
constexpr int kBlockNumberRow = 74; // blocks the bootloader has taken since the update began
constexpr uint16_t kBootloaderMode = 0;
constexpr uint16_t kFirmwareMode = 1;
constexpr uint16_t kIdentificationValue = 0xA7C9;
constexpr uint16_t kStandardProduct = 1;
constexpr uint16_t kBasicProduct = 2;

// The one program-wide table of the 75 rows. Index, address, size and type
// never change; values and valid flags are shared by every TRegister.
using RegisterTableType = std::array<RegisterEntry, kRegisterCount>;
RegisterTableType& RegisterTable();

// A handle on the register table with the slave address of one controller.
// Getters that fail leave their out-parameters untouched.
class TRegister {
public:
    TRegister(); // slave address 0, then InvalidateAll

    void SetSlaveAddress(uint8_t address);
    bool GetSlaveAddress(uint8_t& address) const;

    // Lookups in the constant layout of the map: they need no handle and touch no value.
    static uint16_t AddressOf(int index); // 0 for an index outside 0..74
    static uint16_t EndAddressOf(int index); // address + size, 0 for an index outside 0..74
    static bool IndexOfAddress(uint16_t address, uint16_t& index);
    static bool IndexOfEndAddress(uint16_t address, uint16_t& index);

    // Stores a read response row by row (wire order big-endian except Bytes rows).
    // On failure at row k the rows before k keep their new values and valid flags.
    bool StoreReadData(const ByteArray& data, uint16_t start);
    // Serialises rows for a write of `quantity` registers from `start`. Valid flags are ignored.
    bool BuildWriteData(ByteArray& out, uint16_t start, uint16_t quantity) const;

    void InvalidateAll();
    bool IsValid(int index) const;

    bool SetU16(int index, uint16_t value);
    bool SetU32(int index, uint32_t value);
    bool SetBytes(int index, const uint8_t* data, uint16_t length);
    bool GetU16(int index, uint16_t& value) const;
    bool GetU32(int index, uint32_t& value) const;
    bool GetBytes(int index, const uint8_t*& data, uint16_t& length) const;

    bool IsFirmwareMode() const;
    bool IsBootloaderMode() const;
    bool GetMode(bool& bootloader) const;
    bool IsKnownDevice() const;
    bool IsBasic() const;
    bool VersionAtLeast(uint16_t version) const;

private:
    uint8_t slaveAddress = 0;
};
