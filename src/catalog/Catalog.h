#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Register.h"
#include "ValueTexts.h"

// What a register holds, and so how it is shown and entered.
enum class ValueKind : int32_t {
    Number = 0, // unsigned decimal
    Hex = 1, // a 16-bit number shown as four hex digits (the identification)
    Code = 2, // a code whose meaning is the text at its position in the row's list
    Colour = 3, // 32 bits: red in the lowest byte, then green, blue, the white level on top
    Serial = 4, // bytes shown as hex digits, two per byte
    FirmwareBlock = 5, // one block of a firmware image, moved only by an update
    Command = 6, // a command the device logic sets just before its write
};

// Which write of the device logic carries a setting to the controller.
enum class WriteCarrier : int32_t {
    None = 0, // not a setting
    Settings = 1, // "Änderungen übernehmen", first transaction
    ExtendedSettings = 2, // "Änderungen übernehmen", second transaction
    Rs485 = 3, // "RS485-Parameter speichern"
};

// Bits of CatalogEntry::modes and ::variants.
constexpr uint32_t kCatalogFirmware = 1;
constexpr uint32_t kCatalogBootloader = 2;
constexpr uint32_t kCatalogStandard = 1;
constexpr uint32_t kCatalogBasic = 2;

// One row of the register map as people and programs see it.
struct CatalogEntry {
    int32_t row;
    const char* key; // stable snake_case ASCII name, for files and the command line
    const char* label; // the window's caption on a standard controller (UTF-8)
    const char* basicLabel; // the caption on a BASIC controller; nullptr when the same
    ValueKind kind;
    const TextList* texts; // Code rows: the list on a standard controller
    const TextList* basicTexts; // Code rows: the list on a BASIC controller
    uint32_t modes; // kCatalogFirmware / kCatalogBootloader
    uint32_t variants; // kCatalogStandard / kCatalogBasic
    WriteCarrier write;
    uint32_t minimum; // smallest value a setting may take
    uint32_t maximum; // largest value a setting may take (for a Code row: its last text)
    // The window's binder counts the row writable although no write carries it (the bootloader's
    // status rows; their controls are labels, which it never collects).
    bool windowWritable = false;
};

// All 75 rows in row order; Catalog()[i].row == i.
std::span<const CatalogEntry> Catalog();
// The entry of a row, nullptr outside 0..74.
const CatalogEntry* CatalogRow(int row);
// The entry with this key, nullptr for none.
const CatalogEntry* CatalogKey(std::string_view key);

// Whether the entry applies to a controller of this variant in this mode.
bool AppliesTo(const CatalogEntry& entry, bool basic, bool bootloader);
bool IsSetting(const CatalogEntry& entry);
// Whether the window's binder may collect the row's control into the table: every setting, and
// the rows marked windowWritable.
bool IsWindowWritable(const CatalogEntry& entry);
const char* LabelOf(const CatalogEntry& entry, bool basic);
// The value text list of a Code row for the variant, nullptr for other kinds.
const TextList* TextsOf(const CatalogEntry& entry, bool basic);

// The row's value as a number (U16 and U32 rows); false for a row that is not valid or holds bytes.
bool RawValue(const TRegister& registers, const CatalogEntry& entry, uint32_t& value);
// Stores a number into the row as RawValue reads it back: 32 bits for a colour, else the low 16
// bits. False for a row that holds bytes.
bool StoreValue(TRegister& registers, const CatalogEntry& entry, uint32_t value);
// The row's value as the window would show it (decimal, hex, the code's text, hex bytes);
// empty for a row that is not valid or a code without a text.
std::string DisplayText(const TRegister& registers, const CatalogEntry& entry, bool basic);
// The text a raw value stands for: a code's text, otherwise the value in the row's notation.
std::string ValueText(const CatalogEntry& entry, uint32_t value, bool basic);
// Whether a setting may take this value (a code must be one its list knows).
bool ValueAllowed(const CatalogEntry& entry, uint32_t value, bool basic);

// The forms shown to the user, in the chosen language (contexts "Catalog" for labels and
// "ValueTexts" for the lists). The German forms above stay what files and keys carry.
std::string ShownLabel(const CatalogEntry& entry, bool basic);
std::string ShownText(const TextList& list, int32_t index);
std::string ShownValueText(const CatalogEntry& entry, uint32_t value, bool basic);
std::string ShownDisplayText(const TRegister& registers, const CatalogEntry& entry, bool basic);
