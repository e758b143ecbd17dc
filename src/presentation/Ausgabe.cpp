#include "Ausgabe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <utility>

#include "Convert.h"
#include "Rgbw.h"

namespace {

// A row as the program starts, before any control is bound.
struct InitialBinding {
    uint32_t modes;
    bool writable;
    uint32_t variants;
    int32_t registerIndex;
    DisplayKind kind;
    const TextList* texts; // nullptr for kinds without a list
};

constexpr uint32_t Fw = kModeFirmware;
constexpr uint32_t Bl = kModeBootloader;
constexpr uint32_t FwBl = kModeFirmware | kModeBootloader;
constexpr uint32_t Std = kVariantStandard;
constexpr uint32_t Bas = kVariantBasic;
constexpr uint32_t Both = kVariantStandard | kVariantBasic;
constexpr bool RO = false;
constexpr bool RW = true;

// Row order matters: a register is found by its first row, and a row that does not
// apply keeps a shared label that an earlier row with a valid register filled.
// The comment names the control the window binds.
constexpr std::array<InitialBinding, TAusgabe::kRowCount> BindingTable{{
    {FwBl, RO, Both, 0, DisplayKind::Text, &ActiveSoftwareTexts}, // 0: Label52
    {FwBl, RO, Both, 1, DisplayKind::Hex16, nullptr}, // 1: Label54
    {FwBl, RO, Both, 2, DisplayKind::Text, &ProductTypeTexts}, // 2: Label56
    {FwBl, RO, Both, 3, DisplayKind::Decimal, nullptr}, // 3: Label58
    {FwBl, RO, Both, 4, DisplayKind::HexBytes, nullptr}, // 4: Label59
    {Fw, RO, Both, 5, DisplayKind::Text, &ErrorStateTexts}, // 5: Label19
    {Fw, RO, Both, 6, DisplayKind::Text, &PlugStateTexts}, // 6: Label21
    {Fw, RO, Both, 7, DisplayKind::Text, &LastChargeTexts}, // 7: Label23
    {Fw, RO, Both, 8, DisplayKind::Text, &ChargeStateTexts}, // 8: Label25
    {Fw, RO, Both, 9, DisplayKind::Text, &ChargeTypeTexts}, // 9: Label27
    {Fw, RO, Both, 10, DisplayKind::Decimal, nullptr}, // 10: Label29
    {Fw, RO, Std, 11, DisplayKind::Text, &SwitchUnitTexts}, // 11: Label31
    {Fw, RO, Std, 12, DisplayKind::Text, &ButtonPressedTexts}, // 12: Label46
    {Fw, RO, Both, 13, DisplayKind::Text, &SmartInputStateTexts}, // 13: Label48
    {Fw, RO, Both, 14, DisplayKind::Decimal, nullptr}, // 14: Label50
    {Fw, RO, Both, 15, DisplayKind::Decimal, nullptr}, // 15: Label33
    {Fw, RO, Std, 16, DisplayKind::Text, &LockStateTexts}, // 16: Label77
    {Fw, RO, Both, 17, DisplayKind::Decimal, nullptr}, // 17: Label79
    {Fw, RW, Std, 23, DisplayKind::Choice, &ActiveProfileTexts}, // 18: ComboBox15
    {Fw, RW, Std, 18, DisplayKind::Decimal, nullptr}, // 19: Edit10
    {Fw, RW, Std, 19, DisplayKind::Decimal, nullptr}, // 20: Edit11
    {Fw, RW, Std, 20, DisplayKind::Decimal, nullptr}, // 21: Edit12
    {Fw, RW, Std, 21, DisplayKind::Decimal, nullptr}, // 22: Edit13
    {Fw, RW, Std, 22, DisplayKind::Decimal, nullptr}, // 23: Edit14
    {Fw, RW, Both, 24, DisplayKind::Choice, &ErrorResetTexts}, // 24: ComboBox3
    {Fw, RW, Std, 25, DisplayKind::Choice, &LightingModeTexts}, // 25: ComboBox9
    {Fw, RW, Std, 26, DisplayKind::Choice, &BrightnessTexts}, // 26: ComboBox10
    {Fw, RW, Std, 27, DisplayKind::Colour, nullptr}, // 27: Label34 + Edit2
    {Fw, RW, Std, 28, DisplayKind::Colour, nullptr}, // 28: Label36 + Edit3
    {Fw, RW, Std, 29, DisplayKind::Colour, nullptr}, // 29: Label37 + Edit4
    {Fw, RW, Std, 30, DisplayKind::Colour, nullptr}, // 30: Label38 + Edit5
    {Fw, RW, Std, 31, DisplayKind::Choice, &ExternalButtonTexts}, // 31: ComboBox7
    {Fw, RW, Both, 32, DisplayKind::Choice, &SimplifiedPilotTexts}, // 32: ComboBox4
    {Fw, RW, Std, 33, DisplayKind::Choice, &StandbyTexts}, // 33: ComboBox5
    {Fw, RW, Both, 34, DisplayKind::Choice, &SmartInputTexts}, // 34: ComboBox8
    {Fw, RW, Both, 38, DisplayKind::Choice, &CurrentLimitTexts}, // 35: ComboBox6
    {Fw, RW, Both, 37, DisplayKind::Choice, &BackupModeTexts}, // 36: ComboBox13
    {Fw, RW, Both, 35, DisplayKind::Decimal, nullptr}, // 37: Edit8
    {Fw, RW, Both, 36, DisplayKind::Decimal, nullptr}, // 38: Edit9
    {Fw, RW, Std, 39, DisplayKind::Choice, &ExternalLedTexts}, // 39: ComboBox14
    {Fw, RW, Std, 40, DisplayKind::Choice, &AutoUnlockTexts}, // 40: ComboBox16
    {Fw, RW, Both, 41, DisplayKind::Choice, &BaudTexts}, // 41: ComboBox11
    {Fw, RW, Both, 42, DisplayKind::Choice, &ParityStopTexts}, // 42: ComboBox12
    {Fw, RW, Both, 43, DisplayKind::Decimal, nullptr}, // 43: Edit6
    {Fw, RO, Std, 47, DisplayKind::Text, &PhaseWakeTexts}, // 44: Label87
    {Fw, RO, Std, 48, DisplayKind::Text, &PhaseModuleTexts}, // 45: Label91
    {Fw, RO, Std, 49, DisplayKind::Text, &PhaseSwitchStateTexts}, // 46: Label89
    {Fw, RO, Both, 50, DisplayKind::Decimal, nullptr}, // 47: Label93
    {Fw, RW, Both, 51, DisplayKind::Choice, &WakeTriggerTexts}, // 48: ComboBox25
    {Fw, RW, Both, 52, DisplayKind::Choice, &WakeDurationTexts}, // 49: ComboBox24
    {Fw, RW, Std, 53, DisplayKind::Choice, &PhaseModeTexts}, // 50: ComboBox19
    {Fw, RW, Std, 54, DisplayKind::Choice, &PhaseModeTexts}, // 51: ComboBox20
    {Fw, RW, Std, 55, DisplayKind::Choice, &PhaseModeTexts}, // 52: ComboBox21
    {Fw, RW, Std, 56, DisplayKind::Choice, &PhaseModeTexts}, // 53: ComboBox22
    {Fw, RW, Std, 57, DisplayKind::Choice, &PhaseModeTexts}, // 54: ComboBox23
    {Fw, RW, Std, 59, DisplayKind::Choice, &PhaseModeTexts}, // 55: ComboBox18
    {Fw, RW, Std, 58, DisplayKind::Choice, &PhaseModeDominantTexts}, // 56: ComboBox17
    {Fw, RO, Both, 60, DisplayKind::Text, &BrandCurrentTexts}, // 57: Label95
    {Fw, RO, Both, 61, DisplayKind::Text, &BrandNameTexts}, // 58: Label97
    {Fw, RO, Bas, 62, DisplayKind::Decimal, nullptr}, // 59: Label46
    {Fw, RO, Bas, 63, DisplayKind::Text, &CalibrationTexts}, // 60: Label87
    {Fw, RO, Bas, 64, DisplayKind::Text, &PotentiometerTexts}, // 61: Label89
    {Fw, RO, Bas, 65, DisplayKind::Decimal, nullptr}, // 62: Label91
    {Fw, RO, Bas, 66, DisplayKind::Text, &PpResistorTexts}, // 63: Label108
    {Fw, RO, Bas, 67, DisplayKind::Text, &PpBypassTexts}, // 64: Label106
    {Fw, RO, Bas, 68, DisplayKind::Text, &SensorBypassTexts}, // 65: Label104
    {Fw, RO, Bas, 69, DisplayKind::Text, &RelayStateTexts}, // 66: Label31
    {Bl, RW, Both, 72, DisplayKind::Text, &BootloaderStateTexts}, // 67: Label62
    {Bl, RW, Both, 73, DisplayKind::Text, &FirmwareStateTexts}, // 68: Label75
    {Bl, RW, Both, 74, DisplayKind::Decimal, nullptr}, // 69: Label73
}};

} // namespace

const std::array<VariantCaption, 10> VariantCaptions{{
    {"Label28", "uC Temperatur [°C]:", "Schaltunit Temperatur [°C]:"},
    {"Label30", "Schaltungs Status:", "Schaltunit Status:"},
    {"Label45", "Potentiometer-Ladestrom [mA]:", "Externer Taster gedrückt:"},
    {"Label86", "Potentiometer Kali Status:", "Phasenwechsel Wake-Sequenz:"},
    {"Label88", "Potentiometer Status:", "Status Phasenumschaltung:"},
    {"Label90", "PP-Widerstand Ladestrom [mA]:", "Phasenumschaltung Modul:"},
    {"Label107", "PP-Widerstand Status:", ""},
    {"Label105", "PP-Widerstand Bypass:", ""},
    {"Label103", "Diffsensor Bypass:", ""},
    {"Label76", "", "TintPad-Lock Status:"},
}};

VariantCaptionLabels FindVariantCaptionLabels(const QObject* window)
{
    VariantCaptionLabels labels{};
    for (size_t i = 0; i < VariantCaptions.size(); ++i)
        labels[i] = window->findChild<QLabel*>(QString::fromLatin1(VariantCaptions[i].labelName));
    return labels;
}

void SetVariantCaptions(const VariantCaptionLabels& labels, bool basic)
{
    for (size_t i = 0; i < VariantCaptions.size(); ++i) {
        if (labels[i] != nullptr)
            labels[i]->setText(QString::fromUtf8(basic ? VariantCaptions[i].basic : VariantCaptions[i].standard));
    }
}

TAusgabe::TAusgabe(TRegister& registers, std::function<void()> relabelStandard, std::function<void()> relabelBasic)
    : registers(registers), relabelStandard(std::move(relabelStandard)), relabelBasic(std::move(relabelBasic))
{
    // Each binder works on its own copy of the table, so a binder never sees the
    // controls another one bound.
    for (int i = 0; i < kRowCount; ++i) {
        const InitialBinding& initial = BindingTable[i];
        rows[i] = ControlBinding{initial.modes,
                                 initial.writable,
                                 initial.variants,
                                 initial.registerIndex,
                                 initial.kind,
                                 nullptr,
                                 nullptr,
                                 initial.texts ? initial.texts->texts : nullptr,
                                 initial.texts ? initial.texts->count : 0};
    }
}

bool TAusgabe::Bind(int registerIndex, QWidget* control)
{
    const int i = FindRow(registerIndex);
    if (i < 0 || rows[i].kind == DisplayKind::Colour)
        return false;
    rows[i].control = control;
    return true;
}

bool TAusgabe::Bind(int registerIndex, TRGBW* cell)
{
    const int i = FindRow(registerIndex);
    if (i < 0 || rows[i].kind != DisplayKind::Colour)
        return false;
    rows[i].cell = cell;
    return true;
}

void TAusgabe::SetTexts(int registerIndex, const char* const* texts, int count)
{
    const int i = FindRow(registerIndex);
    if (i < 0)
        return;
    rows[i].texts = texts;
    rows[i].textCount = count;
}

void TAusgabe::SetTexts(int registerIndex, const TextList& list)
{
    SetTexts(registerIndex, list.texts, list.count);
}

void TAusgabe::Refresh()
{
    ApplyVariant();
    for (int i = 0; i < kRowCount; ++i) {
        const ControlBinding& row = rows[i];
        if (row.control == nullptr && row.cell == nullptr)
            continue;
        if (IsApplicable(row))
            ShowRow(row);
        else if (!ShownByEarlierRow(i))
            BlankRow(row);
    }
}

void TAusgabe::CollectEdits()
{
    for (const ControlBinding& row : rows) {
        if (IsApplicable(row) && row.writable)
            CollectRow(row);
    }
}

void TAusgabe::ApplyVariant()
{
    if (registers.IsBasic()) {
        SetTexts(5, ErrorStateBasicTexts);
        SetTexts(8, ChargeStateBasicTexts);
        if (relabelBasic)
            relabelBasic();
    } else {
        SetTexts(5, ErrorStateTexts);
        SetTexts(8, ChargeStateTexts);
        if (relabelStandard)
            relabelStandard();
    }
}

int TAusgabe::FindRow(int registerIndex) const
{
    for (int i = 0; i < kRowCount; ++i) {
        if (rows[i].registerIndex == registerIndex)
            return i;
    }
    return -1;
}

bool TAusgabe::IsApplicable(const ControlBinding& row) const
{
    const bool mode = (registers.IsBootloaderMode() && (row.modes & kModeBootloader) != 0) ||
                      (registers.IsFirmwareMode() && (row.modes & kModeFirmware) != 0);
    const bool basic = registers.IsBasic();
    const bool variant = (basic && (row.variants & kVariantBasic) != 0) ||
                         (!basic && (row.variants & kVariantStandard) != 0);
    return mode && variant;
}

bool TAusgabe::ShownByEarlierRow(int rowNumber) const
{
    const ControlBinding& row = rows[rowNumber];
    for (int i = 0; i < rowNumber; ++i) {
        const ControlBinding& earlier = rows[i];
        const bool sameTarget = row.kind == DisplayKind::Colour ? earlier.cell == row.cell
                                                                : earlier.control == row.control;
        if (sameTarget && registers.IsValid(earlier.registerIndex))
            return true;
    }
    return false;
}

void TAusgabe::ShowRow(const ControlBinding& row)
{
    // A read that fails leaves the control exactly as it was.
    switch (row.kind) {
    case DisplayKind::Text: {
        uint16_t v = 0;
        if (registers.GetU16(row.registerIndex, v) && v < row.textCount)
            PutText(row.control, QString::fromUtf8(row.texts[v]));
        break;
    }
    case DisplayKind::Decimal: {
        uint16_t v = 0;
        if (registers.GetU16(row.registerIndex, v))
            PutText(row.control, QString::number(v));
        break;
    }
    case DisplayKind::Hex16: {
        uint16_t v = 0;
        if (registers.GetU16(row.registerIndex, v))
            PutText(row.control, QString::asprintf("%04X", static_cast<unsigned>(v)));
        break;
    }
    case DisplayKind::HexBytes: {
        const uint8_t* bytes = nullptr;
        uint16_t length = 0;
        if (registers.GetBytes(row.registerIndex, bytes, length)) {
            QString text;
            for (uint16_t k = 0; k < length; ++k)
                text += QString::asprintf("%02X", static_cast<unsigned>(bytes[k]));
            PutText(row.control, text);
        }
        break;
    }
    case DisplayKind::Choice: {
        uint16_t v = 0;
        auto* box = qobject_cast<QComboBox*>(row.control);
        if (box == nullptr || !registers.GetU16(row.registerIndex, v))
            break;
        // Items are compared by count only. A refilled box selects nothing until a
        // valid code selects an item (Qt would otherwise select the first one).
        if (box->count() != row.textCount) {
            box->clear();
            for (int32_t k = 0; k < row.textCount; ++k)
                box->addItem(QString::fromUtf8(row.texts[k]));
            box->setCurrentIndex(-1);
        }
        if (v < box->count())
            box->setCurrentIndex(v);
        box->setEnabled(true);
        break;
    }
    case DisplayKind::Colour: {
        uint32_t v = 0;
        if (row.cell != nullptr && registers.GetU32(row.registerIndex, v)) {
            row.cell->Show();
            row.cell->SetColour(v);
        }
        break;
    }
    }
}

void TAusgabe::BlankRow(const ControlBinding& row)
{
    if (row.kind == DisplayKind::Colour) {
        if (row.cell != nullptr)
            row.cell->Blank();
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(row.control)) {
        label->clear();
    } else if (auto* edit = qobject_cast<QLineEdit*>(row.control)) {
        edit->clear();
        edit->setEnabled(false);
    } else if (auto* box = qobject_cast<QComboBox*>(row.control)) {
        box->setCurrentIndex(-1);
        box->clear();
        box->setEnabled(false);
    }
}

void TAusgabe::CollectRow(const ControlBinding& row)
{
    if (row.kind == DisplayKind::Colour) {
        if (row.cell != nullptr)
            registers.SetU32(row.registerIndex, row.cell->GetColour());
        return;
    }
    if (row.control == nullptr || qobject_cast<QLabel*>(row.control) != nullptr)
        return;
    if (row.kind == DisplayKind::Decimal) {
        const std::string text = TakeText(row.control);
        if (text.empty())
            return;
        int32_t value = StrToInt(text);
        if (value < 0)
            value = 0;
        // Storing only the low 16 bits would write another value than the one typed.
        if (value > 0xFFFF)
            throw EConvertError(text);
        registers.SetU16(row.registerIndex, static_cast<uint16_t>(value));
    } else if (row.kind == DisplayKind::Choice) {
        auto* box = qobject_cast<QComboBox*>(row.control);
        if (box != nullptr && box->currentIndex() >= 0)
            registers.SetU16(row.registerIndex, static_cast<uint16_t>(box->currentIndex()));
    }
}

void TAusgabe::PutText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setEnabled(true);
    }
}

std::string TAusgabe::TakeText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text().toStdString();
    return std::string();
}
