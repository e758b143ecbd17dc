#include "Catalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Manager.h"
#include "Text.h"

namespace {

TEST(CatalogTest, HasOneEntryPerRowInRowOrder)
{
    ASSERT_EQ(Catalog().size(), static_cast<size_t>(kRegisterCount));
    for (int i = 0; i < kRegisterCount; ++i) {
        EXPECT_EQ(Catalog()[i].row, i);
        EXPECT_EQ(CatalogRow(i), &Catalog()[i]);
    }
    EXPECT_EQ(CatalogRow(-1), nullptr);
    EXPECT_EQ(CatalogRow(kRegisterCount), nullptr);
}

TEST(CatalogTest, KeysAreUniqueSnakeCaseAndFindTheirEntry)
{
    std::set<std::string> seen;
    for (const CatalogEntry& entry : Catalog()) {
        const std::string key = entry.key;
        ASSERT_FALSE(key.empty()) << entry.row;
        EXPECT_TRUE(seen.insert(key).second) << key;
        EXPECT_TRUE(key.front() >= 'a' && key.front() <= 'z') << key;
        for (char c : key)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << key;
        EXPECT_EQ(CatalogKey(key), &entry);
    }
    EXPECT_EQ(CatalogKey("Fault_State"), nullptr);
    EXPECT_EQ(CatalogKey(""), nullptr);
}

// The write job that carries each kind of setting.
JobCode JobOf(WriteCarrier carrier)
{
    switch (carrier) {
    case WriteCarrier::Settings:
        return JobCode::WriteSettings;
    case WriteCarrier::ExtendedSettings:
        return JobCode::WriteExtendedSettings;
    case WriteCarrier::Rs485:
        return JobCode::SaveRs485;
    default:
        return JobCode::NoJob;
    }
}

bool ServesVariant(Transfer::Variant variant, bool basic)
{
    return variant == Transfer::Variant::Any || (variant == Transfer::Variant::Basic) == basic;
}

// Every setting lies in the rows its write moves (the transfer table of the device manager) for
// each variant it applies to, so a changed value really reaches the controller with that write.
TEST(CatalogTest, EverySettingLiesInTheRowsOfItsWrite)
{
    int settings = 0;
    for (const CatalogEntry& entry : Catalog()) {
        if (entry.write == WriteCarrier::None)
            continue;
        ++settings;
        for (const bool basic : {false, true}) {
            if (!AppliesTo(entry, basic, false))
                continue;
            int writes = 0;
            for (const Transfer& t : Transfers()) {
                if (t.job != JobOf(entry.write) || t.mode != Transfer::Mode::Firmware
                    || !ServesVariant(t.variant, basic))
                    continue;
                ++writes;
                EXPECT_EQ(t.direction, Transfer::Direction::Write) << entry.key;
                EXPECT_TRUE(entry.row >= t.first && entry.row <= t.last) << entry.key << (basic ? " basic" : "");
                EXPECT_NE(entry.row, t.commandRow) << entry.key;
            }
            EXPECT_GE(writes, 1) << entry.key << (basic ? " basic" : "");
        }
        EXPECT_EQ(entry.modes, kCatalogFirmware) << entry.key;
        EXPECT_STRNE(entry.label, "") << entry.key;
        if (entry.kind == ValueKind::Code) {
            EXPECT_NE(entry.texts, nullptr) << entry.key;
        }
    }
    EXPECT_EQ(settings, 23 + 9 + 3); // rows 18..40, 51..59 and 41..43
}

struct EntryCase {
    const char* key;
    int row;
    ValueKind kind;
    WriteCarrier write;
    const char* label;
    const char* basicLabel;
};

TEST(CatalogTest, NamedRowsHaveTheirKindWriteAndCaptions)
{
    const EntryCase cases[] = {
        {"active_software", 0, ValueKind::Code, WriteCarrier::None, "Aktive Software:", "Aktive Software:"},
        {"identification", 1, ValueKind::Hex, WriteCarrier::None,
            "KORVANTE Identifikation:", "KORVANTE Identifikation:"},
        {"software_version", 3, ValueKind::Number, WriteCarrier::None, "Software-Version:", "Software-Version:"},
        {"serial_number", 4, ValueKind::Serial, WriteCarrier::None, "Seriennummer:", "Seriennummer:"},
        {"fault_state", 5, ValueKind::Code, WriteCarrier::None, "Fehlerzustand:", "Fehlerzustand:"},
        {"temperature", 10, ValueKind::Number, WriteCarrier::None,
            "Schaltunit Temperatur [°C]:", "uC Temperatur [°C]:"},
        {"active_profile", 23, ValueKind::Code, WriteCarrier::Settings, "Aktives Ladeprofil:", "Aktives Ladeprofil:"},
        {"led1_colour", 27, ValueKind::Colour, WriteCarrier::Settings, "RGBW-LED 1:", "RGBW-LED 1:"},
        {"rs485_baud", 41, ValueKind::Code, WriteCarrier::Rs485, "RS485 Baud:", "RS485 Baud:"},
        {"modbus_address", 43, ValueKind::Number, WriteCarrier::Rs485, "Modbus Adresse:", "Modbus Adresse:"},
        {"reset_fault_command", 45, ValueKind::Command, WriteCarrier::None, "", ""},
        {"wake_duration", 52, ValueKind::Code, WriteCarrier::ExtendedSettings,
            "Wake-Sequenz Dauer:", "Wake-Sequenz Dauer:"},
        {"relay_state", 69, ValueKind::Code, WriteCarrier::None, "Schaltungs Status:", "Schaltungs Status:"},
        {"firmware_block", 71, ValueKind::FirmwareBlock, WriteCarrier::None, "", ""},
        {"bootloader_block", 74, ValueKind::Number, WriteCarrier::None, "Bootloader-Block:", "Bootloader-Block:"},
    };
    for (const EntryCase& c : cases) {
        const CatalogEntry* entry = CatalogKey(c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->row, c.row) << c.key;
        EXPECT_EQ(entry->kind, c.kind) << c.key;
        EXPECT_EQ(entry->write, c.write) << c.key;
        EXPECT_STREQ(LabelOf(*entry, false), c.label) << c.key;
        EXPECT_STREQ(LabelOf(*entry, true), c.basicLabel) << c.key;
    }
}

TEST(CatalogTest, ApplicabilityFollowsVariantAndMode)
{
    struct Case {
        const char* key;
        bool basic;
        bool bootloader;
        bool applies;
    } const cases[] = {
        {"serial_number", false, true, true},
        {"serial_number", true, false, true},
        {"fault_state", false, true, false},
        {"switch_unit_state", true, false, false},
        {"switch_unit_state", false, false, true},
        {"relay_state", true, false, true},
        {"relay_state", false, false, false},
        {"bootloader_state", false, true, true},
        {"bootloader_state", false, false, false},
        {"reset_fault_command", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppliesTo(*CatalogKey(c.key), c.basic, c.bootloader), c.applies) << c.key << c.basic << c.bootloader;
}

TEST(CatalogTest, ValueTextsFollowTheVariant)
{
    const CatalogEntry& fault = *CatalogKey("fault_state");
    EXPECT_EQ(ValueText(fault, 3, false), "Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)");
    EXPECT_EQ(ValueText(fault, 3, true), "Fehler PP-Widerstand nicht erkannt");
    EXPECT_EQ(ValueText(fault, 7, false), ""); // beyond the standard list
    EXPECT_EQ(ValueText(fault, 7, true), "Übertemperatur trotz Stromreduzierung");
    EXPECT_EQ(ValueText(*CatalogKey("identification"), 0xA7C9, false), "A7C9");
    EXPECT_EQ(ValueText(*CatalogKey("led2_colour"), 0x7F0000FF, false), "7F0000FF");
    EXPECT_EQ(ValueText(*CatalogKey("modbus_current"), 16000, false), "16000");
    EXPECT_EQ(ValueText(*CatalogKey("potentiometer_state"), 1, true), "Potentiometer erkannt");
}

TEST(CatalogTest, AllowedValuesOfSettings)
{
    struct Case {
        const char* key;
        uint32_t value;
        bool basic;
        bool allowed;
    } const cases[] = {
        {"rs485_baud", 7, false, true},
        {"rs485_baud", 8, false, false},
        {"modbus_current_phases", 2, false, true},
        {"profile1_phases", 2, false, false},
        {"modbus_address", 0, false, false},
        {"modbus_address", 1, false, true},
        {"modbus_address", 247, false, true},
        {"modbus_address", 248, false, false},
        {"modbus_current", 65535, true, true},
        {"modbus_current", 65536, true, false},
        {"led1_colour", 0xFFFFFFFF, false, true},
        {"fault_state", 0, false, false}, // not a setting
        {"backup_mode", 6, true, true},
        {"backup_mode", 7, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueAllowed(*CatalogKey(c.key), c.value, c.basic), c.allowed) << c.key << " " << c.value;
}

TEST(CatalogTest, DisplayTextOfReadRows)
{
    TRegister registers;
    // Rows 0 to 4 as a read brings them: firmware, identification, BASIC, version 4, serial.
    ByteArray data = {0, 1, 0xA7, 0xC9, 0, 2, 0, 4};
    for (int k = 0; k < 16; ++k)
        data.push_back(static_cast<uint8_t>(0x41 + k));
    ASSERT_TRUE(registers.StoreReadData(data, 1));
    EXPECT_EQ(DisplayText(registers, *CatalogKey("product_type"), true), "EV Ampliva BASIC Ladesteuerung");
    EXPECT_EQ(DisplayText(registers, *CatalogKey("serial_number"), true), "4142434445464748494A4B4C4D4E4F50");
    EXPECT_EQ(DisplayText(registers, *CatalogKey("identification"), true), "A7C9");
    EXPECT_EQ(DisplayText(registers, *CatalogKey("fault_state"), true), ""); // never read
    uint32_t value = 0;
    EXPECT_FALSE(RawValue(registers, *CatalogKey("fault_state"), value));
    EXPECT_TRUE(RawValue(registers, *CatalogKey("software_version"), value));
    EXPECT_EQ(value, 4u);
}

TEST(CatalogTest, StoreValueWritesWhatRawValueReadsBack)
{
    TRegister registers;
    // Valid flags come from a read only: read the colour row and a setting row first.
    ASSERT_TRUE(registers.StoreReadData({0, 0, 0, 0}, registers.AddressOf(CatalogKey("led2_colour")->row)));
    ASSERT_TRUE(registers.StoreReadData({0, 0}, registers.AddressOf(CatalogKey("modbus_current")->row)));
    const struct {
        const char* key;
        uint32_t stored;
        uint32_t read;
    } cases[] = {
        {"led2_colour", 0xFF804020u, 0xFF804020u}, // all 32 bits
        {"modbus_current", 16000, 16000}, // a 16-bit row
        {"modbus_current", 0x12345, 0x2345}, // keeps the low half
    };
    for (const auto& c : cases) {
        const CatalogEntry& entry = *CatalogKey(c.key);
        EXPECT_TRUE(StoreValue(registers, entry, c.stored)) << c.key;
        uint32_t value = 0;
        ASSERT_TRUE(RawValue(registers, entry, value)) << c.key;
        EXPECT_EQ(value, c.read) << c.key;
    }
    EXPECT_FALSE(StoreValue(registers, *CatalogKey("serial_number"), 1));
}

// The binder's writable column: every setting, and the bootloader's three status rows that the
// window binds to labels.
TEST(CatalogTest, WindowWritableRowsAreTheSettingsAndTheBootloaderStatusRows)
{
    for (const CatalogEntry& entry : Catalog()) {
        const bool bootloaderStatus = entry.row >= kBootloaderStateRow && entry.row <= kBlockNumberRow;
        EXPECT_EQ(IsWindowWritable(entry), IsSetting(entry) || bootloaderStatus) << entry.key;
        if (bootloaderStatus) {
            EXPECT_FALSE(IsSetting(entry)) << entry.key;
        }
    }
}

// A translator that knows a few texts by context, as the English file would give them.
std::string FewEnglishTexts(const char* context, const char* source)
{
    static const std::map<std::pair<std::string, std::string>, std::string> kEnglish = {
        {{"Catalog", "Produkttyp:"}, "Product type:"},
        {{"Catalog", "Schaltunit Temperatur [°C]:"}, "Switch unit temperature [°C]:"},
        {{"Catalog", "uC Temperatur [°C]:"}, "uC temperature [°C]:"},
        {{"ValueTexts", "EV Ampliva BASIC Ladesteuerung"}, "EV Ampliva BASIC controller"},
        {{"ValueTexts", "Fehler PP-Widerstand nicht erkannt"}, "Fault: PP resistor not detected"},
        {{"ValueTexts", "Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)"}, "Switch unit cut off"},
        // The same German text in another context is another text.
        {{"Catalog", "Kein Fehler"}, "wrong context"},
    };
    const auto it = kEnglish.find({context, source});
    return it == kEnglish.end() ? source : it->second;
}

// The shown forms follow the installed translator, the German forms never do; a text the
// translator does not know, a number, hex digits and bytes stay as they are.
TEST(CatalogTest, ShownFormsAreInTheChosenLanguageAndTheGermanFormsStayGerman)
{
    TRegister registers;
    // Rows 0 to 4 as a read brings them: firmware, identification, BASIC, version 4, serial.
    ByteArray data = {0, 1, 0xA7, 0xC9, 0, 2, 0, 4};
    for (int k = 0; k < 16; ++k)
        data.push_back(static_cast<uint8_t>(0x41 + k));
    ASSERT_TRUE(registers.StoreReadData(data, 1));
    const CatalogEntry& fault = *CatalogKey("fault_state");
    const CatalogEntry& temperature = *CatalogKey("temperature");
    const CatalogEntry& product = *CatalogKey("product_type");
    struct Case {
        const char* what;
        std::function<std::string()> shown;
        std::string german;
        std::string english;
    } const cases[] = {
        {"label", [&] { return ShownLabel(product, false); }, "Produkttyp:", "Product type:"},
        {"standard label", [&] { return ShownLabel(temperature, false); },
            "Schaltunit Temperatur [°C]:", "Switch unit temperature [°C]:"},
        {"BASIC label", [&] { return ShownLabel(temperature, true); }, "uC Temperatur [°C]:", "uC temperature [°C]:"},
        {"label it does not know", [&] { return ShownLabel(fault, false); }, "Fehlerzustand:", "Fehlerzustand:"},
        {"text of a list", [&] { return ShownText(*TextsOf(fault, true), 3); }, "Fehler PP-Widerstand nicht erkannt",
            "Fault: PP resistor not detected"},
        {"text before the list", [&] { return ShownText(*TextsOf(fault, true), -1); }, "", ""},
        {"text after the list", [&] { return ShownText(*TextsOf(fault, true), 8); }, "", ""},
        {"code of the standard list", [&] { return ShownValueText(fault, 3, false); },
            "Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)", "Switch unit cut off"},
        {"code of the BASIC list", [&] { return ShownValueText(fault, 3, true); }, "Fehler PP-Widerstand nicht erkannt",
            "Fault: PP resistor not detected"},
        {"code without a text", [&] { return ShownValueText(fault, 7, false); }, "", ""},
        {"text in another context", [&] { return ShownValueText(fault, 0, false); }, "Kein Fehler", "Kein Fehler"},
        {"number", [&] { return ShownValueText(*CatalogKey("modbus_current"), 16000, false); }, "16000", "16000"},
        {"colour", [&] { return ShownValueText(*CatalogKey("led2_colour"), 0x7F0000FF, false); }, "7F0000FF",
            "7F0000FF"},
        {"read code", [&] { return ShownDisplayText(registers, product, true); }, "EV Ampliva BASIC Ladesteuerung",
            "EV Ampliva BASIC controller"},
        {"read hex", [&] { return ShownDisplayText(registers, *CatalogKey("identification"), true); }, "A7C9", "A7C9"},
        {"read bytes", [&] { return ShownDisplayText(registers, *CatalogKey("serial_number"), true); },
            "4142434445464748494A4B4C4D4E4F50", "4142434445464748494A4B4C4D4E4F50"},
        {"code never read", [&] { return ShownDisplayText(registers, fault, true); }, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown(), c.german) << "German: " << c.what;
    SetTextTranslator(FewEnglishTexts);
    for (const Case& c : cases)
        EXPECT_EQ(c.shown(), c.english) << "English: " << c.what;
    EXPECT_STREQ(LabelOf(product, false), "Produkttyp:");
    EXPECT_EQ(ValueText(fault, 3, true), "Fehler PP-Widerstand nicht erkannt");
    EXPECT_EQ(DisplayText(registers, product, true), "EV Ampliva BASIC Ladesteuerung");
    SetTextTranslator({});
    EXPECT_EQ(ShownLabel(product, false), "Produkttyp:");
}

} // namespace
