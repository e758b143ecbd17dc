/*
 * Moves values between the register table and the controls of the window, in both directions, with
 * one row for each entry of kBindingNames. Bind ties a row to its control, Refresh shows the
 * registers, and CollectEdits puts the controls' contents back into the register table. Rows
 * marked as kept hold input that Refresh must not overwrite: Keep or KeepAll marks them,
 * CollectEdits notes which of them it has taken, and Written lets those go once their registers
 * are reported as written. Which rows apply, and which texts they use, depends on the variant and
 * mode the registers report, and is worked out again on each Refresh.
 */
#include "Ausgabe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <utility>

#include "Bindings.h"
#include "Catalog.h"
#include "Convert.h"
#include "Rgbw.h"
#include "Text.h"
#include "ValueTexts.h"

namespace {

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

// A caption label of the window and the rows it names on each variant (-1: left empty).
struct CaptionRows {
    const char* labelName;
    int basicRow;
    int standardRow;
};

// MakeVariantCaptions walks this table by the size of its result, ten, so the number of entries
// here must match that size; a shorter table would be read past its end.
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

// Item `index` of a row's value text list as shown.
QString ShownItem(const ControlBinding& row, int32_t index)
{
    return QString::fromStdString(ShownText(TextList{row.texts, row.textCount}, index));
}

} // namespace

const std::array<VariantCaption, 10> VariantCaptions = MakeVariantCaptions();

VariantCaptionLabels FindVariantCaptionLabels(const QObject* window)
{
    VariantCaptionLabels labels{};
    // The result runs parallel to VariantCaptions. A label the window does not have stays null,
    // and SetVariantCaptions skips it.
    for (size_t i = 0; i < VariantCaptions.size(); ++i)
        labels[i] = window->findChild<QLabel*>(QString::fromLatin1(VariantCaptions[i].labelName));
    return labels;
}

void SetVariantCaptions(const VariantCaptionLabels& labels, bool basic)
{
    for (size_t i = 0; i < VariantCaptions.size(); ++i) {
        if (labels[i] != nullptr)
            labels[i]->setText(QString::fromStdString(
                TrText("Catalog", basic ? VariantCaptions[i].basic : VariantCaptions[i].standard)));
    }
}

TAusgabe::TAusgabe(TRegister& registers, std::function<void()> relabelStandard, std::function<void()> relabelBasic)
    : registers(registers)
    , relabelStandard(std::move(relabelStandard))
    , relabelBasic(std::move(relabelBasic))
{
    // Each binder works on its own copy of the table, so a binder never sees the
    // controls another one bound.
    static_assert(kBindingNames.size() == kRowCount);
    // Each register named in kBindingNames needs a catalog row, as the pointer is used unchecked.
    // Rows start with the standard variant's texts; ApplyVariant switches them where the variants
    // differ.
    for (int i = 0; i < kRowCount; ++i) {
        const CatalogEntry& entry = *CatalogRow(kBindingNames[i].registerIndex);
        const TextList* texts = TextsOf(entry, false);
        rows[i] = ControlBinding{&entry, entry.row, DisplayOf(entry), nullptr, nullptr, texts ? texts->texts : nullptr,
            texts ? texts->count : 0};
    }
}

// Gives false for a register without a row and for a colour row, which needs the overload taking a
// TRGBW. Binding a row again replaces its former control.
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
    // Just the pointer is stored, so the array has to outlive its use here. For a row whose list
    // depends on the variant, the next Refresh replaces it through ApplyVariant.
    rows[i].texts = texts;
    rows[i].textCount = count;
}

void TAusgabe::SetTexts(int registerIndex, const TextList& list)
{
    SetTexts(registerIndex, list.texts, list.count);
}

void TAusgabe::Refresh()
{
    refreshed = true;
    // Has to run before the rows are shown, because ShowRow takes both the item texts and the
    // range of valid codes from the list chosen here.
    ApplyVariant();
    for (int i = 0; i < kRowCount; ++i) {
        const ControlBinding& row = rows[i];
        if (row.control == nullptr && row.cell == nullptr)
            continue;
        // Several rows may share one control. If the row that applies comes later, it is shown
        // after the blanking and wins; if it came earlier, ShownByEarlierRow keeps this row from
        // wiping it. Being kept protects a row from ShowRow, not from being blanked when it does
        // not apply.
        if (IsApplicable(row)) {
            if (!kept[i])
                ShowRow(row);
        } else if (!ShownByEarlierRow(i))
            BlankRow(row);
    }
}

void TAusgabe::Retranslate()
{
    if (!refreshed)
        return;
    for (const ControlBinding& row : rows) {
        auto* box = row.kind == DisplayKind::Choice ? qobject_cast<QComboBox*>(row.control) : nullptr;
        // Items are renamed in place, which leaves the selection alone, including a choice the
        // user has not written yet. ShowRow would not do this, since it refills a box on a
        // different count and not on different texts. Boxes with another count, such as blanked
        // ones, are left to it.
        if (box == nullptr || box->count() != row.textCount)
            continue;
        for (int32_t k = 0; k < row.textCount; ++k)
            box->setItemText(k, ShownItem(row, k));
    }
    Refresh();
}

void TAusgabe::CollectEdits()
{
    for (int i = 0; i < kRowCount; ++i) {
        if (!IsApplicable(rows[i]) || !IsWindowWritable(*rows[i].entry))
            continue;
        // Every applicable writable row is collected, not just the kept ones. A number that cannot
        // be stored throws out of this loop: the rows before it are then already in the register
        // table, and those after it are not.
        CollectRow(rows[i]);
        // Rows marked by KeepAll are left out, so Written does not release them until Keep has
        // marked them as typed.
        taken[i] = kept[i] && !loaded[i];
    }
}

void TAusgabe::Written(int first, int last)
{
    for (int i = 0; i < kRowCount; ++i) {
        // Both ends of the range count: first 10 and last 12 cover registers 10, 11 and 12. A row
        // edited after CollectEdits has lost its taken mark in Keep, so the newer input stays kept
        // although the older value was written.
        if (taken[i] && rows[i].registerIndex >= first && rows[i].registerIndex <= last) {
            kept[i] = false;
            taken[i] = false;
        }
    }
}

void TAusgabe::Keep(const QWidget* control)
{
    for (int i = 0; i < kRowCount; ++i) {
        const ControlBinding& row = rows[i];
        // The control must not be null, since rows without a control hold null as well and would
        // match. When several writable rows share the control, all of them are marked.
        if (IsWindowWritable(*row.entry)
            && (row.control == control || (row.cell != nullptr && row.cell->Owns(control)))) {
            kept[i] = true;
            taken[i] = false; // typed again since the write took it
            loaded[i] = false;
        }
    }
}

void TAusgabe::KeepAll()
{
    // A writable row bound to a label holds nothing the user entered.
    for (int i = 0; i < kRowCount; ++i)
        kept[i] = IsWindowWritable(*rows[i].entry) && IsApplicable(rows[i])
            && qobject_cast<const QLabel*>(rows[i].control) == nullptr;
    // Sets these rows apart from typed ones. After KeepAll, CollectEdits and Written, a row is
    // still kept; if Keep is called for it before the collecting, loaded is cleared, the row is
    // taken, and Written releases it.
    loaded = kept;
    taken.fill(false);
}

void TAusgabe::Release()
{
    kept.fill(false);
    taken.fill(false);
    loaded.fill(false);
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
    // The callbacks run on each Refresh, not just when the variant changes, so they must bear
    // being repeated.
    if (basic) {
        if (relabelBasic)
            relabelBasic();
    } else if (relabelStandard) {
        relabelStandard();
    }
}

// Returns a position in rows, which also indexes kept, taken and loaded, or -1 for a register that
// has no row.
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
    // A table that holds neither mode applies no row.
    if (!registers.IsBootloaderMode() && !registers.IsFirmwareMode())
        return false;
    return AppliesTo(*row.entry, registers.IsBasic(), registers.IsBootloaderMode());
}

// Tells whether a row before this one shares its control or colour cell and has a valid register.
// Validity is what is tested here, not whether the earlier row applies.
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
        // A code beyond the list, such as 7 with five texts, also leaves the label as it was.
        if (registers.GetU16(row.registerIndex, v) && v < row.textCount)
            PutText(row.control, ShownItem(row, v));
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
        // Padded to four digits, so 0x1F is shown as 001F.
        if (registers.GetU16(row.registerIndex, v))
            PutText(row.control, QString::asprintf("%04X", static_cast<unsigned>(v)));
        break;
    }
    case DisplayKind::HexBytes: {
        const uint8_t* bytes = nullptr;
        uint16_t length = 0;
        if (registers.GetBytes(row.registerIndex, bytes, length)) {
            QString text;
            // Two digits per byte without separators: the bytes 0x0A and 0xFF become 0AFF.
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
                box->addItem(ShownItem(row, k));
            box->setCurrentIndex(-1);
        }
        // A code outside the list keeps the present selection, which is none if the box has just
        // been refilled.
        if (v < box->count())
            box->setCurrentIndex(v);
        // Undoes the disabling by BlankRow, in case the row did not apply before.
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

// Empties and disables the input controls, so nothing can be entered for a register that does not
// apply. ShowRow and PutText enable them again once the row is shown.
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
        // With the items gone, the count no longer matches a list that has texts, which makes
        // ShowRow refill the box later.
        box->clear();
        box->setEnabled(false);
    }
}

// Writes back colours, decimal numbers and choices. Rows shown as text or hexadecimal fall through
// without touching their register, and so does a row bound to a label.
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
        // An empty field means no input: the register keeps its value instead of becoming 0.
        if (text.empty())
            return;
        int32_t value = StrToInt(text);
        // Negative input is raised to 0, while input that is too large is refused below: -5 is
        // stored as 0, but 70000 throws, as its low 16 bits would be 4464.
        if (value < 0)
            value = 0;
        // Storing only the low 16 bits would write another value than the one typed.
        if (value > 0xFFFF)
            throw EConvertError(text);
        registers.SetU16(row.registerIndex, static_cast<uint16_t>(value));
    } else if (row.kind == DisplayKind::Choice) {
        auto* box = qobject_cast<QComboBox*>(row.control);
        // The item's position is the register code, the reverse of ShowRow. With nothing selected
        // the index is -1, which must not reach the cast, where it would become 65535.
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
        // BlankRow may have disabled the field. A label is never disabled there and needs no
        // counterpart.
        edit->setEnabled(true);
    }
}

// A control that is neither a line edit nor a label gives an empty string, which CollectRow treats
// as no input.
std::string TAusgabe::TakeText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text().toStdString();
    return std::string();
}
