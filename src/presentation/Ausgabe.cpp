#include "Ausgabe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <utility>

#include "Catalog.h"
#include "Convert.h"
#include "Rgbw.h"

namespace {

// The register each row of the binder shows, in row order; everything else about a row
// comes from the catalog. Row order matters: a register is found by its first row, and a row
// that does not apply keeps a shared label that an earlier row with a valid register filled.
// The comment names the control the window binds.
constexpr std::array<int32_t, TAusgabe::kRowCount> BindingOrder{{
    0, // Label52
    1, // Label54
    2, // Label56
    3, // Label58
    4, // Label59
    5, // Label19
    6, // Label21
    7, // Label23
    8, // Label25
    9, // Label27
    10, // Label29
    11, // Label31
    12, // Label46
    13, // Label48
    14, // Label50
    15, // Label33
    16, // Label77
    17, // Label79
    23, // ComboBox15
    18, // Edit10
    19, // Edit11
    20, // Edit12
    21, // Edit13
    22, // Edit14
    24, // ComboBox3
    25, // ComboBox9
    26, // ComboBox10
    27, // Label34 + Edit2
    28, // Label36 + Edit3
    29, // Label37 + Edit4
    30, // Label38 + Edit5
    31, // ComboBox7
    32, // ComboBox4
    33, // ComboBox5
    34, // ComboBox8
    38, // ComboBox6
    37, // ComboBox13
    35, // Edit8
    36, // Edit9
    39, // ComboBox14
    40, // ComboBox16
    41, // ComboBox11
    42, // ComboBox12
    43, // Edit6
    47, // Label87
    48, // Label91
    49, // Label89
    50, // Label93
    51, // ComboBox25
    52, // ComboBox24
    53, // ComboBox19
    54, // ComboBox20
    55, // ComboBox21
    56, // ComboBox22
    57, // ComboBox23
    59, // ComboBox18
    58, // ComboBox17
    60, // Label95
    61, // Label97
    62, // Label46
    63, // Label87
    64, // Label89
    65, // Label91
    66, // Label108
    67, // Label106
    68, // Label104
    69, // Label31
    72, // Label62
    73, // Label75
    74, // Label73
}};

// How the window shows a register of each kind: a setting's code is a choice box, any other
// code a label text.
DisplayKind DisplayOf(const CatalogEntry& entry)
{
    switch (entry.kind) {
    case ValueKind::Code:
        return IsSetting(entry) ? DisplayKind::Choice : DisplayKind::Text;
    case ValueKind::Hex:
        return DisplayKind::Hex16;
    case ValueKind::Serial:
        return DisplayKind::HexBytes;
    case ValueKind::Colour:
        return DisplayKind::Colour;
    default:
        return DisplayKind::Decimal;
    }
}

uint32_t ModesOf(const CatalogEntry& entry)
{
    return ((entry.modes & kCatalogFirmware) != 0 ? kModeFirmware : 0u)
        | ((entry.modes & kCatalogBootloader) != 0 ? kModeBootloader : 0u);
}

uint32_t VariantsOf(const CatalogEntry& entry)
{
    return ((entry.variants & kCatalogStandard) != 0 ? kVariantStandard : 0u)
        | ((entry.variants & kCatalogBasic) != 0 ? kVariantBasic : 0u);
}

// A caption label of the window and the rows it names on each variant (-1: left empty).
struct CaptionRows {
    const char* labelName;
    int basicRow;
    int standardRow;
};

constexpr CaptionRows kCaptionRows[] = {
    {"Label28", 10, 10},
    {"Label30", 69, 11},
    {"Label45", 62, 12},
    {"Label86", 63, 47},
    {"Label88", 64, 49},
    {"Label90", 65, 48},
    {"Label107", 66, -1},
    {"Label105", 67, -1},
    {"Label103", 68, -1},
    {"Label76", -1, 16},
};

const char* CaptionOf(int row, bool basic)
{
    const CatalogEntry* entry = CatalogRow(row);
    return entry != nullptr ? LabelOf(*entry, basic) : "";
}

std::array<VariantCaption, 10> MakeVariantCaptions()
{
    std::array<VariantCaption, 10> captions{};
    for (size_t i = 0; i < captions.size(); ++i)
        captions[i] = VariantCaption{kCaptionRows[i].labelName, CaptionOf(kCaptionRows[i].basicRow, true),
            CaptionOf(kCaptionRows[i].standardRow, false)};
    return captions;
}

} // namespace

const std::array<VariantCaption, 10> VariantCaptions = MakeVariantCaptions();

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
    : registers(registers)
    , relabelStandard(std::move(relabelStandard))
    , relabelBasic(std::move(relabelBasic))
{
    // Each binder works on its own copy of the table, so a binder never sees the
    // controls another one bound.
    for (int i = 0; i < kRowCount; ++i) {
        const CatalogEntry& entry = *CatalogRow(BindingOrder[i]);
        const TextList* texts = TextsOf(entry, false);
        rows[i] = ControlBinding{ModesOf(entry), IsSetting(entry), VariantsOf(entry), entry.row, DisplayOf(entry),
            nullptr, nullptr, texts ? texts->texts : nullptr, texts ? texts->count : 0};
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
        if (IsApplicable(row)) {
            if (!kept[i])
                ShowRow(row);
        } else if (!ShownByEarlierRow(i))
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

void TAusgabe::Keep(const QWidget* control)
{
    for (int i = 0; i < kRowCount; ++i) {
        const ControlBinding& row = rows[i];
        if (row.writable && (row.control == control || (row.cell != nullptr && row.cell->Owns(control))))
            kept[i] = true;
    }
}

void TAusgabe::KeepAll()
{
    for (int i = 0; i < kRowCount; ++i)
        kept[i] = rows[i].writable && IsApplicable(rows[i]);
}

void TAusgabe::Release()
{
    kept.fill(false);
}

bool TAusgabe::IsKept(int registerIndex) const
{
    const int i = FindRow(registerIndex);
    return i >= 0 && kept[i];
}

void TAusgabe::ApplyVariant()
{
    const bool basic = registers.IsBasic();
    // Only the rows whose list differs between the variants change.
    for (const CatalogEntry& entry : Catalog()) {
        if (entry.kind == ValueKind::Code && entry.texts != nullptr && entry.basicTexts != nullptr
            && entry.texts != entry.basicTexts)
            SetTexts(entry.row, *TextsOf(entry, basic));
    }
    if (basic) {
        if (relabelBasic)
            relabelBasic();
    } else if (relabelStandard) {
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
    const bool mode = (registers.IsBootloaderMode() && (row.modes & kModeBootloader) != 0)
        || (registers.IsFirmwareMode() && (row.modes & kModeFirmware) != 0);
    const bool basic = registers.IsBasic();
    const bool variant
        = (basic && (row.variants & kVariantBasic) != 0) || (!basic && (row.variants & kVariantStandard) != 0);
    return mode && variant;
}

bool TAusgabe::ShownByEarlierRow(int rowNumber) const
{
    const ControlBinding& row = rows[rowNumber];
    for (int i = 0; i < rowNumber; ++i) {
        const ControlBinding& earlier = rows[i];
        const bool sameTarget
            = row.kind == DisplayKind::Colour ? earlier.cell == row.cell : earlier.control == row.control;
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
