#include "Catalog.h"

#include <cstdio>

#include "ModbusPdu.h"
#include "Text.h"

namespace {

constexpr uint32_t Fw = kCatalogFirmware;
constexpr uint32_t Bl = kCatalogBootloader;
constexpr uint32_t FwBl = kCatalogFirmware | kCatalogBootloader;
constexpr uint32_t Std = kCatalogStandard;
constexpr uint32_t Bas = kCatalogBasic;
constexpr uint32_t Both = kCatalogStandard | kCatalogBasic;
constexpr uint32_t None = 0;

constexpr ValueKind Num = ValueKind::Number;
constexpr ValueKind Code = ValueKind::Code;
constexpr ValueKind Rgbw = ValueKind::Colour;
constexpr ValueKind Cmd = ValueKind::Command;

constexpr WriteCarrier RO = WriteCarrier::None;
constexpr WriteCarrier Set = WriteCarrier::Settings;
constexpr WriteCarrier Ext = WriteCarrier::ExtendedSettings;
constexpr WriteCarrier Rs = WriteCarrier::Rs485;

constexpr uint32_t kU16 = 0xFFFF;
constexpr uint32_t kU32 = 0xFFFFFFFF;
constexpr uint32_t kFirstSlave = kFirstSlaveAddress;
constexpr uint32_t kLastSlave = kLastSlaveAddress;

// The phase choices have no caption of their own in the window: they sit beside the current
// they belong to, and are named after it here.
constexpr CatalogEntry kCatalog[kRegisterCount] = {
    {0, "active_software", KMM_TEXT("Catalog", "Aktive Software:"), nullptr, Code, &ActiveSoftwareTexts,
        &ActiveSoftwareTexts, FwBl, Both, RO, 0, 0},
    {1, "identification", KMM_TEXT("Catalog", "KORVANTE Identifikation:"), nullptr, ValueKind::Hex, nullptr, nullptr,
        FwBl, Both, RO, 0, kU16},
    {2, "product_type", KMM_TEXT("Catalog", "Produkttyp:"), nullptr, Code, &ProductTypeTexts, &ProductTypeTexts, FwBl,
        Both, RO, 0, 0},
    {3, "software_version", KMM_TEXT("Catalog", "Software-Version:"), nullptr, Num, nullptr, nullptr, FwBl, Both, RO, 0,
        kU16},
    {4, "serial_number", KMM_TEXT("Catalog", "Seriennummer:"), nullptr, ValueKind::Serial, nullptr, nullptr, FwBl, Both,
        RO, 0, 0},
    {5, "fault_state", KMM_TEXT("Catalog", "Fehlerzustand:"), nullptr, Code, &ErrorStateTexts, &ErrorStateBasicTexts,
        Fw, Both, RO, 0, 0},
    {6, "plug_state", KMM_TEXT("Catalog", "Status Ladestecker:"), nullptr, Code, &PlugStateTexts, &PlugStateTexts, Fw,
        Both, RO, 0, 0},
    {7, "last_charge", KMM_TEXT("Catalog", "Status letzter Ladevorgang:"), nullptr, Code, &LastChargeTexts,
        &LastChargeTexts, Fw, Both, RO, 0, 0},
    {8, "charge_state", KMM_TEXT("Catalog", "Status Ladevorgang:"), nullptr, Code, &ChargeStateTexts,
        &ChargeStateBasicTexts, Fw, Both, RO, 0, 0},
    {9, "charge_type", KMM_TEXT("Catalog", "Ladetyp:"), nullptr, Code, &ChargeTypeTexts, &ChargeTypeTexts, Fw, Both, RO,
        0, 0},
    {10, "temperature", KMM_TEXT("Catalog", "Schaltunit Temperatur [°C]:"), KMM_TEXT("Catalog", "uC Temperatur [°C]:"),
        Num, nullptr, nullptr, Fw, Both, RO, 0, kU16},
    {11, "switch_unit_state", KMM_TEXT("Catalog", "Schaltunit Status:"), nullptr, Code, &SwitchUnitTexts, nullptr, Fw,
        Std, RO, 0, 0},
    {12, "external_button_pressed", KMM_TEXT("Catalog", "Externer Taster gedrückt:"), nullptr, Code,
        &ButtonPressedTexts, nullptr, Fw, Std, RO, 0, 0},
    {13, "smart_input_state", KMM_TEXT("Catalog", "SMART-Eingang Status:"), nullptr, Code, &SmartInputStateTexts,
        &SmartInputStateTexts, Fw, Both, RO, 0, 0},
    {14, "smart_input_current", KMM_TEXT("Catalog", "SMART-Eingang Strom [mA]:"), nullptr, Num, nullptr, nullptr, Fw,
        Both, RO, 0, kU16},
    {15, "charge_current", KMM_TEXT("Catalog", "Gültiger Ladestrom [mA]:"), nullptr, Num, nullptr, nullptr, Fw, Both,
        RO, 0, kU16},
    {16, "tintpad_lock_state", KMM_TEXT("Catalog", "TintPad-Lock Status:"), nullptr, Code, &LockStateTexts, nullptr, Fw,
        Std, RO, 0, 0},
    {17, "temperature_current_limit", KMM_TEXT("Catalog", "Temperatur-Strom-Limit [A]:"), nullptr, Num, nullptr,
        nullptr, Fw, Both, RO, 0, kU16},
    {18, "profile1_current", KMM_TEXT("Catalog", "Strom Profil 1 (Standard) [A]:"), nullptr, Num, nullptr, nullptr, Fw,
        Std, Set, 0, kU16},
    {19, "profile2_current", KMM_TEXT("Catalog", "Strom Profil 2 [A]:"), nullptr, Num, nullptr, nullptr, Fw, Std, Set,
        0, kU16},
    {20, "profile3_current", KMM_TEXT("Catalog", "Strom Profil 3 [A]:"), nullptr, Num, nullptr, nullptr, Fw, Std, Set,
        0, kU16},
    {21, "profile4_current", KMM_TEXT("Catalog", "Strom Profil 4 [A]:"), nullptr, Num, nullptr, nullptr, Fw, Std, Set,
        0, kU16},
    {22, "profile5_current", KMM_TEXT("Catalog", "Strom Profil 5 [A]:"), nullptr, Num, nullptr, nullptr, Fw, Std, Set,
        0, kU16},
    {23, "active_profile", KMM_TEXT("Catalog", "Aktives Ladeprofil:"), nullptr, Code, &ActiveProfileTexts, nullptr, Fw,
        Std, Set, 0, 0},
    {24, "fault_reset", KMM_TEXT("Catalog", "Fehler-Einstellung:"), nullptr, Code, &ErrorResetTexts, &ErrorResetTexts,
        Fw, Both, Set, 0, 0},
    {25, "lighting_mode", KMM_TEXT("Catalog", "RGBW-Beleuchtung:"), nullptr, Code, &LightingModeTexts, nullptr, Fw, Std,
        Set, 0, 0},
    {26, "brightness", KMM_TEXT("Catalog", "RGBW-Helligkeit:"), nullptr, Code, &BrightnessTexts, nullptr, Fw, Std, Set,
        0, 0},
    {27, "led1_colour", KMM_TEXT("Catalog", "RGBW-LED 1:"), nullptr, Rgbw, nullptr, nullptr, Fw, Std, Set, 0, kU32},
    {28, "led2_colour", KMM_TEXT("Catalog", "RGBW-LED 2:"), nullptr, Rgbw, nullptr, nullptr, Fw, Std, Set, 0, kU32},
    {29, "led3_colour", KMM_TEXT("Catalog", "RGBW-LED 3:"), nullptr, Rgbw, nullptr, nullptr, Fw, Std, Set, 0, kU32},
    {30, "led4_colour", KMM_TEXT("Catalog", "RGBW-LED 4:"), nullptr, Rgbw, nullptr, nullptr, Fw, Std, Set, 0, kU32},
    {31, "external_button", KMM_TEXT("Catalog", "Externer Taster:"), nullptr, Code, &ExternalButtonTexts, nullptr, Fw,
        Std, Set, 0, 0},
    {32, "simplified_pilot", KMM_TEXT("Catalog", "Vereinfachter Pilot:"), nullptr, Code, &SimplifiedPilotTexts,
        &SimplifiedPilotTexts, Fw, Both, Set, 0, 0},
    {33, "standby", KMM_TEXT("Catalog", "Low Power Standby:"), nullptr, Code, &StandbyTexts, nullptr, Fw, Std, Set, 0,
        0},
    {34, "smart_input", KMM_TEXT("Catalog", "SMART-Eingang:"), nullptr, Code, &SmartInputTexts, &SmartInputTexts, Fw,
        Both, Set, 0, 0},
    {35, "modbus_current", KMM_TEXT("Catalog", "Modbus Ladestrom [mA]:"), nullptr, Num, nullptr, nullptr, Fw, Both, Set,
        0, kU16},
    {36, "backup_current", KMM_TEXT("Catalog", "Backup Ladestrom [mA]:"), nullptr, Num, nullptr, nullptr, Fw, Both, Set,
        0, kU16},
    {37, "backup_mode", KMM_TEXT("Catalog", "Backup Ladestrom Einstellung:"), nullptr, Code, &BackupModeTexts,
        &BackupModeTexts, Fw, Both, Set, 0, 0},
    {38, "current_limit", KMM_TEXT("Catalog", "Hardware-Strombegrenzung:"), nullptr, Code, &CurrentLimitTexts,
        &CurrentLimitTexts, Fw, Both, Set, 0, 0},
    {39, "external_led", KMM_TEXT("Catalog", "Externe LED:"), nullptr, Code, &ExternalLedTexts, nullptr, Fw, Std, Set,
        0, 0},
    {40, "auto_unlock", KMM_TEXT("Catalog", "TintLock Auto-Unlock:"), nullptr, Code, &AutoUnlockTexts, nullptr, Fw, Std,
        Set, 0, 0},
    {41, "rs485_baud", KMM_TEXT("Catalog", "RS485 Baud:"), nullptr, Code, &BaudTexts, &BaudTexts, Fw, Both, Rs, 0, 0},
    {42, "rs485_parity", KMM_TEXT("Catalog", "RS485 Parität / Stop:"), nullptr, Code, &ParityStopTexts,
        &ParityStopTexts, Fw, Both, Rs, 0, 0},
    {43, "modbus_address", KMM_TEXT("Catalog", "Modbus Adresse:"), nullptr, Num, nullptr, nullptr, Fw, Both, Rs,
        kFirstSlave, kLastSlave},
    {44, "save_rs485_command", "", nullptr, Cmd, nullptr, nullptr, Fw, None, RO, 0, kU16},
    {45, "reset_fault_command", "", nullptr, Cmd, nullptr, nullptr, Fw, None, RO, 0, kU16},
    {46, "start_bootloader_command", "", nullptr, Cmd, nullptr, nullptr, Fw, None, RO, 0, kU16},
    {47, "phase_wake", KMM_TEXT("Catalog", "Phasenwechsel Wake-Sequenz:"), nullptr, Code, &PhaseWakeTexts, nullptr, Fw,
        Std, RO, 0, 0},
    {48, "phase_module", KMM_TEXT("Catalog", "Phasenumschaltung Modul:"), nullptr, Code, &PhaseModuleTexts, nullptr, Fw,
        Std, RO, 0, 0},
    {49, "phase_switch_state", KMM_TEXT("Catalog", "Status Phasenumschaltung:"), nullptr, Code, &PhaseSwitchStateTexts,
        nullptr, Fw, Std, RO, 0, 0},
    {50, "hardware_revision", KMM_TEXT("Catalog", "Hardware-Revision:"), nullptr, Num, nullptr, nullptr, Fw, Both, RO,
        0, kU16},
    {51, "wake_trigger", KMM_TEXT("Catalog", "Wake-Sequenz Trigger:"), nullptr, Code, &WakeTriggerTexts,
        &WakeTriggerTexts, Fw, Both, Ext, 0, 0},
    {52, "wake_duration", KMM_TEXT("Catalog", "Wake-Sequenz Dauer:"), nullptr, Code, &WakeDurationTexts,
        &WakeDurationTexts, Fw, Both, Ext, 0, 0},
    {53, "profile1_phases", KMM_TEXT("Catalog", "Strom Profil 1 (Standard) Phasen:"), nullptr, Code, &PhaseModeTexts,
        nullptr, Fw, Std, Ext, 0, 0},
    {54, "profile2_phases", KMM_TEXT("Catalog", "Strom Profil 2 Phasen:"), nullptr, Code, &PhaseModeTexts, nullptr, Fw,
        Std, Ext, 0, 0},
    {55, "profile3_phases", KMM_TEXT("Catalog", "Strom Profil 3 Phasen:"), nullptr, Code, &PhaseModeTexts, nullptr, Fw,
        Std, Ext, 0, 0},
    {56, "profile4_phases", KMM_TEXT("Catalog", "Strom Profil 4 Phasen:"), nullptr, Code, &PhaseModeTexts, nullptr, Fw,
        Std, Ext, 0, 0},
    {57, "profile5_phases", KMM_TEXT("Catalog", "Strom Profil 5 Phasen:"), nullptr, Code, &PhaseModeTexts, nullptr, Fw,
        Std, Ext, 0, 0},
    {58, "modbus_current_phases", KMM_TEXT("Catalog", "Modbus Ladestrom Phasen:"), nullptr, Code,
        &PhaseModeDominantTexts, nullptr, Fw, Std, Ext, 0, 0},
    {59, "backup_current_phases", KMM_TEXT("Catalog", "Backup Ladestrom Phasen:"), nullptr, Code, &PhaseModeTexts,
        nullptr, Fw, Std, Ext, 0, 0},
    {60, "brand_current", KMM_TEXT("Catalog", "Brand Ladestrom:"), nullptr, Code, &BrandCurrentTexts,
        &BrandCurrentTexts, Fw, Both, RO, 0, 0},
    {61, "brand_name", KMM_TEXT("Catalog", "Brand Name:"), nullptr, Code, &BrandNameTexts, &BrandNameTexts, Fw, Both,
        RO, 0, 0},
    {62, "potentiometer_current", KMM_TEXT("Catalog", "Potentiometer-Ladestrom [mA]:"), nullptr, Num, nullptr, nullptr,
        Fw, Bas, RO, 0, kU16},
    {63, "potentiometer_calibration", KMM_TEXT("Catalog", "Potentiometer Kali Status:"), nullptr, Code, nullptr,
        &CalibrationTexts, Fw, Bas, RO, 0, 0},
    {64, "potentiometer_state", KMM_TEXT("Catalog", "Potentiometer Status:"), nullptr, Code, nullptr,
        &PotentiometerTexts, Fw, Bas, RO, 0, 0},
    {65, "pp_resistor_current", KMM_TEXT("Catalog", "PP-Widerstand Ladestrom [mA]:"), nullptr, Num, nullptr, nullptr,
        Fw, Bas, RO, 0, kU16},
    {66, "pp_resistor_state", KMM_TEXT("Catalog", "PP-Widerstand Status:"), nullptr, Code, nullptr, &PpResistorTexts,
        Fw, Bas, RO, 0, 0},
    {67, "pp_resistor_bypass", KMM_TEXT("Catalog", "PP-Widerstand Bypass:"), nullptr, Code, nullptr, &PpBypassTexts, Fw,
        Bas, RO, 0, 0},
    {68, "sensor_bypass", KMM_TEXT("Catalog", "Diffsensor Bypass:"), nullptr, Code, nullptr, &SensorBypassTexts, Fw,
        Bas, RO, 0, 0},
    {69, "relay_state", KMM_TEXT("Catalog", "Schaltungs Status:"), nullptr, Code, nullptr, &RelayStateTexts, Fw, Bas,
        RO, 0, 0},
    {70, "bootloader_command", "", nullptr, Cmd, nullptr, nullptr, Bl, None, RO, 0, kU16},
    {71, "firmware_block", "", nullptr, ValueKind::FirmwareBlock, nullptr, nullptr, Bl, None, RO, 0, 0},
    {72, "bootloader_state", KMM_TEXT("Catalog", "Bootloader Status:"), nullptr, Code, &BootloaderStateTexts,
        &BootloaderStateTexts, Bl, Both, RO, 0, 0, true},
    {73, "firmware_state", KMM_TEXT("Catalog", "Firmware Status:"), nullptr, Code, &FirmwareStateTexts,
        &FirmwareStateTexts, Bl, Both, RO, 0, 0, true},
    {74, "bootloader_block", KMM_TEXT("Catalog", "Bootloader-Block:"), nullptr, Num, nullptr, nullptr, Bl, Both, RO, 0,
        kU16, true},
};

std::string Hex(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::span<const CatalogEntry> Catalog()
{
    return kCatalog;
}

const CatalogEntry* CatalogRow(int row)
{
    return row >= 0 && row < kRegisterCount ? &kCatalog[row] : nullptr;
}

const CatalogEntry* CatalogKey(std::string_view key)
{
    for (const CatalogEntry& entry : kCatalog) {
        if (key == entry.key)
            return &entry;
    }
    return nullptr;
}

bool AppliesTo(const CatalogEntry& entry, bool basic, bool bootloader)
{
    return (entry.modes & (bootloader ? kCatalogBootloader : kCatalogFirmware)) != 0
        && (entry.variants & (basic ? kCatalogBasic : kCatalogStandard)) != 0;
}

bool IsSetting(const CatalogEntry& entry)
{
    return entry.write != WriteCarrier::None;
}

bool IsWindowWritable(const CatalogEntry& entry)
{
    return IsSetting(entry) || entry.windowWritable;
}

const char* LabelOf(const CatalogEntry& entry, bool basic)
{
    return basic && entry.basicLabel != nullptr ? entry.basicLabel : entry.label;
}

const TextList* TextsOf(const CatalogEntry& entry, bool basic)
{
    if (entry.kind != ValueKind::Code)
        return nullptr;
    return basic && entry.basicTexts != nullptr ? entry.basicTexts
        : entry.texts != nullptr                ? entry.texts
                                                : entry.basicTexts;
}

bool RawValue(const TRegister& registers, const CatalogEntry& entry, uint32_t& value)
{
    uint16_t u16 = 0;
    if (registers.GetU16(entry.row, u16)) {
        value = u16;
        return true;
    }
    return registers.GetU32(entry.row, value);
}

bool StoreValue(TRegister& registers, const CatalogEntry& entry, uint32_t value)
{
    return entry.kind == ValueKind::Colour ? registers.SetU32(entry.row, value)
                                           : registers.SetU16(entry.row, static_cast<uint16_t>(value));
}

std::string ValueText(const CatalogEntry& entry, uint32_t value, bool basic)
{
    switch (entry.kind) {
    case ValueKind::Code: {
        const TextList* list = TextsOf(entry, basic);
        if (list == nullptr || value >= static_cast<uint32_t>(list->count))
            return std::string();
        return list->texts[value];
    }
    case ValueKind::Hex:
        return Hex("%04X", value);
    case ValueKind::Colour:
        return Hex("%08X", value);
    default:
        return std::to_string(value);
    }
}

std::string DisplayText(const TRegister& registers, const CatalogEntry& entry, bool basic)
{
    if (entry.kind == ValueKind::Serial || entry.kind == ValueKind::FirmwareBlock) {
        const uint8_t* bytes = nullptr;
        uint16_t length = 0;
        if (!registers.GetBytes(entry.row, bytes, length))
            return std::string();
        std::string text;
        for (uint16_t k = 0; k < length; ++k)
            text += Hex("%02X", bytes[k]);
        return text;
    }
    uint32_t value = 0;
    return RawValue(registers, entry, value) ? ValueText(entry, value, basic) : std::string();
}

bool ValueAllowed(const CatalogEntry& entry, uint32_t value, bool basic)
{
    if (!IsSetting(entry))
        return false;
    if (entry.kind == ValueKind::Code) {
        const TextList* list = TextsOf(entry, basic);
        return list != nullptr && value < static_cast<uint32_t>(list->count);
    }
    return value >= entry.minimum && value <= entry.maximum;
}

std::string ShownLabel(const CatalogEntry& entry, bool basic)
{
    return TrText("Catalog", LabelOf(entry, basic));
}

std::string ShownText(const TextList& list, int32_t index)
{
    if (index < 0 || index >= list.count)
        return std::string();
    return TrText("ValueTexts", list.texts[index]);
}

std::string ShownValueText(const CatalogEntry& entry, uint32_t value, bool basic)
{
    if (entry.kind == ValueKind::Code) {
        const TextList* list = TextsOf(entry, basic);
        return list != nullptr && value < static_cast<uint32_t>(list->count)
            ? ShownText(*list, static_cast<int32_t>(value))
            : std::string();
    }
    return ValueText(entry, value, basic);
}

std::string ShownDisplayText(const TRegister& registers, const CatalogEntry& entry, bool basic)
{
    uint32_t value = 0;
    if (entry.kind == ValueKind::Code)
        return RawValue(registers, entry, value) ? ShownValueText(entry, value, basic) : std::string();
    return DisplayText(registers, entry, basic);
}
