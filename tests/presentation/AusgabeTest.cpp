/*
 * Checks the binder that carries values between the register table and real widgets, in both
 * directions. The fixture builds a window with the bound controls, colour cells and caption
 * labels, and fills the table through read responses, where register 0 chooses firmware or
 * bootloader and register 2 the device variant. Refresh then shows the rows that apply, blanks the
 * rest and calls one of the two relabel operations; CollectEdits takes entries back into the
 * table, and Written releases kept entries after a write. The order store, refresh, edit, collect
 * matters, because a refresh overwrites entries that are not kept.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Ausgabe.h"
#include "Bindings.h"
#include "Catalog.h"
#include "Convert.h"
#include "QtApplication.h"
#include "Register.h"
#include "Rgbw.h"

namespace {

// The window's controls as it binds them (Bindings.h); the class of each follows from its name.
QWidget* MakeControl(const char* name, QWidget* parent)
{
    const QString text = QString::fromLatin1(name);
    // Any name that starts with neither Label nor Edit gives a combo box. The casts give the three
    // branches one common type.
    QWidget* w = text.startsWith("Label") ? static_cast<QWidget*>(new QLabel(parent))
        : text.startsWith("Edit")         ? static_cast<QWidget*>(new QLineEdit(parent))
                                          : static_cast<QWidget*>(new QComboBox(parent));
    w->setObjectName(text);
    return w;
}

constexpr uint16_t kStandard = 1;
constexpr uint16_t kBasic = 2;

// Real widgets offscreen, bound as the window binds them; the relabel operations
// set the window's captions and record which variant was asked for.
class AusgabeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const ControlBindingName& c : kBindings) {
            // A label shared by two registers appears twice in kBindings; the second binding has
            // to reuse the widget of the first.
            QWidget* w = Find(c.control);
            if (w == nullptr)
                w = MakeControl(c.control, &window);
            ASSERT_TRUE(binder.Bind(c.registerIndex, w)) << c.control;
        }
        for (const RgbwCellName& c : kRgbwCells) {
            auto* swatch = new QLabel(&window);
            swatch->setObjectName(c.swatch);
            auto* edit = new QLineEdit(&window);
            edit->setObjectName(c.whiteEdit);
            // The binder is given plain pointers, so each cell lives in its own allocation that
            // does not move when the vector grows.
            cells.push_back(std::make_unique<TRGBW>(swatch, edit));
            ASSERT_TRUE(binder.Bind(c.registerIndex, cells.back().get())) << c.swatch;
        }
        for (const VariantCaption& caption : VariantCaptions) {
            auto* label = new QLabel(QString::fromUtf8(caption.standard), &window);
            label->setObjectName(caption.labelName);
        }
    }

    QWidget* Find(const char* name) { return window.findChild<QWidget*>(name); }
    // findChild checks the type as well as the name, so the typed helpers return null for a
    // control of another kind.
    QLabel* Label(const char* name) { return window.findChild<QLabel*>(name); }
    QLineEdit* Edit(const char* name) { return window.findChild<QLineEdit*>(name); }
    QComboBox* Combo(const char* name) { return window.findChild<QComboBox*>(name); }
    uint32_t Swatch(const char* name) { return TRGBW::SwatchColour(Label(name)); }

    // The engine's way of filling the table: a read response for one row.
    void Store(int index, uint16_t value)
    {
        // High byte first: 0xA7C9 is stored as 0xA7, 0xC9. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(registers.StoreReadData(
            {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}, registers.AddressOf(index)))
            << index;
    }
    void Store32(int index, uint32_t value)
    {
        // A 32-bit row takes two registers, the high word first, so 0x40FF0000 becomes 40 FF 00
        // 00.
        ASSERT_TRUE(registers.StoreReadData({static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)},
            registers.AddressOf(index)))
            << index;
    }
    void Firmware(uint16_t productType)
    {
        // 1 in register 0 means firmware running and 0 means bootloader; without it the firmware
        // rows do not apply and are blanked.
        Store(0, 1);
        Store(2, productType);
    }
    // A standard device whose colour registers were read, as before any write:
    // a cell whose register never was has an empty white level, which CollectEdits refuses.
    void StandardWithColours()
    {
        Firmware(kStandard);
        for (int index = 27; index <= 30; ++index)
            Store32(index, 0);
    }
    uint16_t U16(int index)
    {
        // A preset no test expects, so a value that was not read cannot pass the comparison.
        uint16_t v = 0xDEAD;
        EXPECT_TRUE(registers.GetU16(index, v)) << index;
        return v;
    }

    // Puts something into every control so that emptying is visible.
    void FillEverything()
    {
        for (const ControlBindingName& c : kBindings) {
            QWidget* w = Find(c.control);
            w->setEnabled(true);
            if (auto* label = qobject_cast<QLabel*>(w)) {
                label->setText("alt");
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText("1");
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                box->clear();
                box->addItems({"a", "b"});
                box->setCurrentIndex(1);
            }
        }
        for (auto& cell : cells) {
            // The top byte is the white level and the rest the colour: white level 1 on a white
            // swatch.
            cell->SetColour(0x01FFFFFFu);
            cell->Show();
        }
    }

    std::vector<std::string> relabels;
    QWidget window;
    TRegister registers; // clears every valid flag of the shared table
    // Takes the standard operation first, the BASIC one second. Both look the labels up when
    // called, so it does not matter that SetUp creates them after the binder.
    TAusgabe binder{registers,
        [this] {
            relabels.push_back("standard");
            SetVariantCaptions(FindVariantCaptionLabels(&window), false);
        },
        [this] {
            relabels.push_back("basic");
            SetVariantCaptions(FindVariantCaptionLabels(&window), true);
        }};
    std::vector<std::unique_ptr<TRGBW>> cells;
};

TEST_F(AusgabeTest, BindRefusesRegistersWithoutRowAndMismatchedKinds)
{
    QLabel label;
    // None of these has a row to bind; 44 is tried with a cell as well below.
    for (int index : {-1, 44, 45, 46, 70, 71, 75})
        EXPECT_FALSE(binder.Bind(index, &label)) << index;
    EXPECT_FALSE(binder.Bind(27, &label)); // Colour rows take a cell
    EXPECT_FALSE(binder.Bind(5, cells.front().get())); // other rows take a widget
    EXPECT_FALSE(binder.Bind(44, cells.front().get()));
}

TEST_F(AusgabeTest, RefreshWithoutValidRegistersBlanksEverythingAndSetsStandardCaptions)
{
    // Without prior content an untouched control would look the same as a blanked one.
    FillEverything();
    // The opposite captions first, so that the expected standard ones can come only from Refresh.
    SetVariantCaptions(FindVariantCaptionLabels(&window), true);
    binder.Refresh();

    for (const ControlBindingName& c : kBindings) {
        QWidget* w = Find(c.control);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->text(), QString()) << c.control;
            EXPECT_TRUE(label->isEnabled()) << c.control; // labels are never disabled
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->text(), QString()) << c.control;
            EXPECT_FALSE(edit->isEnabled()) << c.control;
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(box->count(), 0) << c.control;
            EXPECT_EQ(box->currentIndex(), -1) << c.control;
            EXPECT_FALSE(box->isEnabled()) << c.control;
        }
    }
    for (const RgbwCellName& c : kRgbwCells) {
        EXPECT_EQ(Swatch(c.swatch), 0u) << c.swatch;
        EXPECT_FALSE(Label(c.swatch)->isEnabled()) << c.swatch;
        EXPECT_EQ(Edit(c.whiteEdit)->text(), QString()) << c.whiteEdit;
        EXPECT_FALSE(Edit(c.whiteEdit)->isEnabled()) << c.whiteEdit;
    }
    // Without a valid product type the device counts as standard, and one refresh relabels exactly
    // once.
    EXPECT_EQ(relabels, std::vector<std::string>{"standard"});
    for (const VariantCaption& caption : VariantCaptions)
        EXPECT_EQ(Label(caption.labelName)->text(), QString::fromUtf8(caption.standard)) << caption.labelName;
}

TEST_F(AusgabeTest, CaptionsFollowTheVariantOfEachRefresh)
{
    struct Caption {
        const char* label;
        const char16_t* basic;
        const char16_t* standard;
    };
    // Keeps the order of VariantCaptions, as the names are compared by position. An empty text
    // makes a caption vanish on that variant.
    const Caption expected[] = {
        {"Label28", u"uC Temperatur [\u00B0C]:", u"Schaltunit Temperatur [\u00B0C]:"},
        {"Label30", u"Schaltungs Status:", u"Schaltunit Status:"},
        {"Label45", u"Potentiometer-Ladestrom [mA]:", u"Externer Taster gedr\u00FCckt:"},
        {"Label86", u"Potentiometer Kali Status:", u"Phasenwechsel Wake-Sequenz:"},
        {"Label88", u"Potentiometer Status:", u"Status Phasenumschaltung:"},
        {"Label90", u"PP-Widerstand Ladestrom [mA]:", u"Phasenumschaltung Modul:"},
        {"Label107", u"PP-Widerstand Status:", u""},
        {"Label105", u"PP-Widerstand Bypass:", u""},
        {"Label103", u"Diffsensor Bypass:", u""},
        {"Label76", u"", u"TintPad-Lock Status:"},
    };
    ASSERT_EQ(std::size(expected), VariantCaptions.size());
    for (size_t i = 0; i < VariantCaptions.size(); ++i)
        EXPECT_STREQ(VariantCaptions[i].labelName, expected[i].label) << i;

    Firmware(kBasic);
    binder.Refresh();
    for (const Caption& c : expected)
        EXPECT_EQ(Label(c.label)->text(), QString::fromUtf16(c.basic)) << c.label;
    Store(2, kStandard);
    binder.Refresh();
    for (const Caption& c : expected)
        EXPECT_EQ(Label(c.label)->text(), QString::fromUtf16(c.standard)) << c.label;
    // Product type 3 is no BASIC device, so it counts as standard.
    Store(2, 3);
    binder.Refresh();
    // Relabelling happens on each refresh, not just on a change: the last two are both standard.
    EXPECT_EQ(relabels, (std::vector<std::string>{"basic", "standard", "standard"}));
}

TEST_F(AusgabeTest, ShowsEachKindOfValue)
{
    Firmware(kStandard);
    // These 16 bytes of row 4 are expected as hexadecimal digits, two per byte, with the leading
    // zero of 0x0F kept.
    ASSERT_TRUE(registers.StoreReadData(
        {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0x0F},
        registers.AddressOf(4)));
    struct Case {
        int index;
        uint16_t value;
        const char* control;
        const char16_t* shown;
    };
    // The cases build on each other, since the table and the widgets keep their state: register 6
    // shows code 2 before the unknown code 3 is stored.
    const Case cases[] = {
        {1, 0xA7C9, "Label54", u"A7C9"},
        {1, 10, "Label54", u"000A"},
        {3, 65535, "Label58", u"65535"},
        {10, 0, "Label29", u"0"},
        {0, 1, "Label52", u"Firmware"},
        {6, 2, "Label21", u"Undefiniert"},
        {13, 3, "Label48", u"PWM unzul\u00E4ssiger Bereich -> Ladevorgang gesperrt"},
        {6, 3, "Label21", u"Undefiniert"}, // code 3 has no text: the label keeps what it showed
        {35, 16000, "Edit8", u"16000"},
        {43, 247, "Edit6", u"247"},
    };
    for (const Case& c : cases) {
        Store(c.index, c.value);
        binder.Refresh();
        QWidget* w = Find(c.control);
        const QString shown
            = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QLineEdit*>(w)->text();
        EXPECT_EQ(shown, QString::fromUtf16(c.shown)) << c.index << " = " << c.value;
    }
    EXPECT_EQ(Label("Label59")->text(), QString("A0A1A2A3A4A5A6A7A8A9AAABACADAE0F"));
    EXPECT_TRUE(Edit("Edit8")->isEnabled());
}

TEST_F(AusgabeTest, EditShownAfterBlankIsEnabledAgain)
{
    Firmware(kStandard);
    binder.Refresh(); // register 35 not valid: the applicable row leaves Edit8 alone
    EXPECT_TRUE(Edit("Edit8")->isEnabled());
    // Leaving firmware mode makes the row inapplicable, and that, unlike a missing value, disables
    // the edit.
    Store(0, 0);
    binder.Refresh();
    EXPECT_FALSE(Edit("Edit8")->isEnabled());
    Store(0, 1);
    Store(35, 8000);
    binder.Refresh();
    EXPECT_EQ(Edit("Edit8")->text(), QString("8000"));
    EXPECT_TRUE(Edit("Edit8")->isEnabled());
}

TEST_F(AusgabeTest, ChoiceSelectsTheCodeAndKeepsSelectionForUnknownCodes)
{
    Firmware(kStandard);
    Store(41, 7);
    binder.Refresh();
    QComboBox* box = Combo("ComboBox11");
    ASSERT_EQ(box->count(), 8);
    EXPECT_EQ(box->currentIndex(), 7);
    EXPECT_EQ(box->currentText(), QString("115200 Baud"));
    EXPECT_TRUE(box->isEnabled());

    // The list ends at code 7, so 8 has no entry: the old selection stays, yet the box is enabled
    // again.
    Store(41, 8);
    box->setEnabled(false);
    binder.Refresh();
    EXPECT_EQ(box->currentIndex(), 7);
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(AusgabeTest, ChoiceBoxWithOneEmptyItemIsRefilledAtItsFirstShow)
{
    QComboBox* box = Combo("ComboBox12");
    // One empty item counts as not yet filled: the list has to replace it, giving 4 entries and
    // not 5.
    box->clear();
    box->addItem(QString());
    Firmware(kStandard);
    Store(42, 2);
    binder.Refresh();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0), QString::fromUtf16(u"Keine Parit\u00E4t / 1 Stop-Bit"));
    EXPECT_EQ(box->itemText(3), QString::fromUtf16(u"Ungerade Parit\u00E4t / 1 Stop-Bit"));
    EXPECT_EQ(box->currentIndex(), 2);

    Store(0, 0); // bootloader: the row does not apply and the box is emptied
    binder.Refresh();
    EXPECT_EQ(box->count(), 0);
    EXPECT_FALSE(box->isEnabled());

    // Register 42 still holds 2 from before, so refilling the box brings the selection back
    // without a new read.
    Store(0, 1);
    binder.Refresh();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_TRUE(box->isEnabled());
}

// Filling a box must not select its first item by itself: that item would then be
// written back although the controller reported a code the list does not know.
TEST_F(AusgabeTest, RefilledChoiceWithUnknownCodeSelectsNothing)
{
    QComboBox* box = Combo("ComboBox12");
    box->clear();
    box->addItem(QString());
    // The colour rows are needed because CollectEdits below would throw on an empty white level.
    StandardWithColours();
    Store(42, 9);
    binder.Refresh();
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_TRUE(box->isEnabled());
    // With nothing selected the collect skips the row, so the unknown code 9 survives.
    binder.CollectEdits();
    EXPECT_EQ(U16(42), 9);
}

TEST_F(AusgabeTest, PhaseModeListServesAllSixPhaseBoxes)
{
    Firmware(kStandard);
    // Code 1 is the second of two entries in the list these rows share; register 58 has a list of
    // its own that reaches code 2.
    for (int index : {53, 54, 55, 56, 57, 59})
        Store(index, 1);
    Store(58, 2);
    binder.Refresh();
    for (const char* name : {"ComboBox19", "ComboBox20", "ComboBox21", "ComboBox22", "ComboBox23", "ComboBox18"}) {
        ASSERT_EQ(Combo(name)->count(), 2) << name;
        EXPECT_EQ(Combo(name)->currentText(), QString("3-Phasig")) << name;
    }
    EXPECT_EQ(Combo("ComboBox17")->currentText(), QString("3-Phasig (dominant)"));
}

TEST_F(AusgabeTest, ColourRowShowsTheCell)
{
    Firmware(kStandard);
    // 0x40 is white level 64, and the lower three bytes are the swatch's colour.
    Store32(27, 0x40FF0000u);
    binder.Refresh();
    EXPECT_EQ(Swatch("Label34"), 0x00FF0000u);
    EXPECT_EQ(Edit("Edit2")->text(), QString("64"));
    EXPECT_TRUE(Label("Label34")->isEnabled());
    EXPECT_TRUE(Edit("Edit2")->isEnabled());
    // On a BASIC device the colour rows do not apply.
    Store(2, kBasic);
    binder.Refresh();
    EXPECT_EQ(Swatch("Label34"), 0u);
    EXPECT_EQ(Edit("Edit2")->text(), QString());
    EXPECT_FALSE(Edit("Edit2")->isEnabled());
}

TEST_F(AusgabeTest, VariantChoosesTheListOfRegisters5And8)
{
    struct Case {
        uint16_t product;
        int index;
        uint16_t value;
        const char* label;
        const char16_t* shown;
    };
    // A null text marks a code the variant's list lacks, where the label must keep its
    // placeholder. The same text can sit at different codes: excess temperature is 7 on BASIC and
    // 6 on standard.
    const Case cases[] = {
        {kBasic, 8, 9, "Label25", nullptr}, // 8 texts: code 9 has none
        {kStandard, 8, 9, "Label25", u"Warte auf Stecker-Reconnect (Safe-Modus)"},
        {kBasic, 8, 3, "Label25", u"Relais freigegeben"},
        {kStandard, 8, 3, "Label25", u"Schaltunit freigegeben"},
        {kBasic, 5, 7, "Label19", u"\u00DCbertemperatur trotz Stromreduzierung"},
        {kStandard, 5, 7, "Label19", nullptr}, // 7 texts: code 7 has none
        {kStandard, 5, 6, "Label19", u"\u00DCbertemperatur trotz Stromreduzierung"},
        {kBasic, 5, 6, "Label19", u"Flash-Speicher-Fehler (CRC32)"},
    };
    for (const Case& c : cases) {
        Firmware(c.product);
        Store(c.index, c.value);
        Label(c.label)->setText("vorher");
        binder.Refresh();
        EXPECT_EQ(Label(c.label)->text(), c.shown ? QString::fromUtf16(c.shown) : QString("vorher"))
            << "product " << c.product << ", register " << c.index << " = " << c.value;
    }
}

// The five value labels that show a standard register on one variant and a BASIC
// register on the other.
struct SharedLabel {
    int standardIndex;
    uint16_t standardValue;
    const char16_t* standardShown;
    int basicIndex;
    uint16_t basicValue;
    const char16_t* basicShown;
    const char* label;
};

class SharedLabelTest : public AusgabeTest, public ::testing::WithParamInterface<SharedLabel> {
protected:
    // Stores the wanted registers and refreshes once; the placeholder tells a label that was
    // emptied from one that was left alone.
    void Prepare(uint16_t product, bool standardValid, bool basicValid)
    {
        const SharedLabel& s = GetParam();
        Firmware(product);
        if (standardValid)
            Store(s.standardIndex, s.standardValue);
        if (basicValid)
            Store(s.basicIndex, s.basicValue);
        Label(s.label)->setText("alt");
        binder.Refresh();
    }
    QString Shown() { return Label(GetParam().label)->text(); }
};

TEST_P(SharedLabelTest, BasicDeviceShowsTheBasicRegister)
{
    Prepare(kBasic, true, true);
    EXPECT_EQ(Shown(), QString::fromUtf16(GetParam().basicShown));
}

// Both registers hold values, so whatever order the rows are handled in, blanking the one that
// does not apply must not wipe what the other shows.
TEST_P(SharedLabelTest, StandardDeviceShowsTheStandardRegister)
{
    Prepare(kStandard, true, true);
    EXPECT_EQ(Shown(), QString::fromUtf16(GetParam().standardShown));
}

// The valid BASIC value must not stand in for the missing standard one. The result is empty and
// not the placeholder, since the row that does not apply blanks the label.
TEST_P(SharedLabelTest, StandardDeviceWithoutStandardValueEmptiesTheLabel)
{
    Prepare(kStandard, false, true);
    EXPECT_EQ(Shown(), QString());
}

TEST_P(SharedLabelTest, BasicDeviceWithoutBasicValueEmptiesTheLabel)
{
    Prepare(kBasic, true, false);
    EXPECT_EQ(Shown(), QString());
}

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SharedLabel; without it failures print the raw bytes.
void PrintTo(const SharedLabel& s, std::ostream* os)
{
    *os << s.label << " (registers " << s.standardIndex << " and " << s.basicIndex << ")";
}

// The label names become the suffixes of the test names, so they must be unique and consist of
// letters, digits or underscores. The two texts of a pair differ, which shows the register a label
// took its value from.
INSTANTIATE_TEST_SUITE_P(FiveLabels, SharedLabelTest,
    ::testing::Values(SharedLabel{11, 4, u"Klebung der Kontakte", 69, 2, u"Relais geschlossen", "Label31"},
        SharedLabel{12, 1, u"Ja", 62, 16000, u"16000", "Label46"},
        SharedLabel{47, 7, u"240s Wake-Sequenz vor jedem Phasenwechsel", 63, 1, u"Kalibriert", "Label87"},
        SharedLabel{49, 3, u"Relais sind ge\u00F6ffnet (1-Phasig aktiv)", 64, 2, u"Kein Potentiometer", "Label89"},
        SharedLabel{48, 1, u"Modul erkannt", 65, 13000, u"13000", "Label91"}),
    [](const ::testing::TestParamInfo<SharedLabel>& info) { return std::string(info.param.label); });

TEST_F(AusgabeTest, BootloaderModeShowsIdentityAndBootloaderRowsOnly)
{
    FillEverything();
    Store(0, 0);
    // Identity rows apply in bootloader mode too, so the product type is still translated into its
    // name.
    Store(2, kStandard);
    Store(72, 1);
    Store(73, 2);
    Store(74, 12);
    Store(35, 6000); // valid, but a firmware-only row
    binder.Refresh();
    EXPECT_EQ(Label("Label52")->text(), QString("Bootloader"));
    EXPECT_EQ(Label("Label56")->text(), QString("EV Ampliva Ladesteuerung"));
    EXPECT_EQ(Label("Label62")->text(), QString("Firmware-Update aktiv"));
    EXPECT_EQ(Label("Label75")->text(), QString("Keine oder fehlerhafte Firmware"));
    EXPECT_EQ(Label("Label73")->text(), QString("12"));
    EXPECT_EQ(Label("Label54")->text(), QString("alt")); // applies, but register 1 holds nothing
    // Controls whose rows apply in bootloader mode; the rest must be emptied or disabled.
    const std::vector<std::string> bootloaderOrIdentity{
        "Label52", "Label54", "Label56", "Label58", "Label59", "Label62", "Label75", "Label73"};
    for (const ControlBindingName& c : kBindings) {
        if (std::find(bootloaderOrIdentity.begin(), bootloaderOrIdentity.end(), c.control)
            != bootloaderOrIdentity.end())
            continue;
        QWidget* w = Find(c.control);
        if (auto* label = qobject_cast<QLabel*>(w))
            EXPECT_EQ(label->text(), QString()) << c.control;
        else
            EXPECT_FALSE(w->isEnabled()) << c.control;
    }
    EXPECT_EQ(Edit("Edit8")->text(), QString());
}

TEST_F(AusgabeTest, CollectEditsCopiesEditsAndSelections)
{
    StandardWithColours();
    Store(35, 6000);
    Store(24, 1);
    Store(41, 2);
    Store32(27, 0x01020304u);
    binder.Refresh();

    struct Case {
        const char* typed;
        uint16_t stored;
    };
    const Case cases[] = {
        {"", 6000}, // an empty edit leaves the register alone
        {"123", 123},
        {"-5", 0}, // a negative number becomes 0
        {"65535", 65535},
        {"0", 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that the empty edit shows the 6000 left in place and no result
        // of the case before.
        ASSERT_TRUE(registers.SetU16(35, 6000));
        Edit("Edit8")->setText(c.typed);
        binder.CollectEdits();
        EXPECT_EQ(U16(35), c.stored) << '"' << c.typed << '"';
    }

    Combo("ComboBox3")->setCurrentIndex(-1); // nothing selected: register 24 keeps 1
    Combo("ComboBox11")->setCurrentIndex(5);
    TRGBW::SetSwatchColour(Label("Label34"), QColor(0x10, 0x20, 0x30));
    Edit("Edit2")->setText("200");
    binder.CollectEdits();
    EXPECT_EQ(U16(24), 1);
    EXPECT_EQ(U16(41), 5);
    uint32_t colour = 0;
    ASSERT_TRUE(registers.GetU32(27, colour));
    // White level 200 is 0xC8 in the top byte, then come blue 0x30, green 0x20 and red 0x10 in the
    // lowest.
    EXPECT_EQ(colour, 0xC8302010u);
}

// A write releases the typed entries it took from the inputs, so that they show the table again;
// an entry changed after the collect, one outside the written rows, one no collect took and values
// loaded from a file stay.
TEST_F(AusgabeTest, WrittenReleasesOnlyTheKeptEntriesTheCollectTookInItsRows)
{
    StandardWithColours();
    Store(18, 16);
    Store(35, 6000);
    Store(41, 2);
    binder.Refresh();
    // Not the way the table writes 7, so the text tells after the refresh whether the entry was
    // released.
    Edit("Edit10")->setText("007");
    binder.Keep(Edit("Edit10"));
    Edit("Edit8")->setText("5");
    binder.Keep(Edit("Edit8"));
    Combo("ComboBox11")->setCurrentIndex(5);
    binder.Keep(Combo("ComboBox11"));
    binder.CollectEdits();
    // Typed after the collect, so the table holds 5 while the input says 51; releasing it would
    // lose the newer entry.
    Edit("Edit8")->setText("51");
    binder.Keep(Edit("Edit8"));

    // Rows 18 to 40 were written: that covers 18 and 35 but not 41.
    binder.Written(18, 40);
    EXPECT_FALSE(binder.IsKept(18));
    EXPECT_TRUE(binder.IsKept(35));
    EXPECT_TRUE(binder.IsKept(41));
    binder.Refresh();
    EXPECT_EQ(Edit("Edit10")->text(), "7");
    EXPECT_EQ(Edit("Edit8")->text(), "51");
    EXPECT_EQ(Combo("ComboBox11")->currentIndex(), 5);

    // Keeps the entries without marking them as typed, so neither this write nor the one after the
    // next collect releases them.
    binder.KeepAll(); // a loaded file
    binder.Written(18, 40);
    EXPECT_TRUE(binder.IsKept(18));
    binder.CollectEdits();
    binder.Written(18, 40);
    EXPECT_TRUE(binder.IsKept(18)) << "loaded values stay kept after their write";
    EXPECT_TRUE(binder.IsKept(35));
    Edit("Edit10")->setText("8");
    // Keeping the single edit again turns the loaded value into a typed one, which collect and
    // write then release; 35 and 41 were not typed again and stay.
    binder.Keep(Edit("Edit10")); // typed over the loaded value
    binder.CollectEdits();
    binder.Written(18, 40);
    EXPECT_FALSE(binder.IsKept(18));
    EXPECT_TRUE(binder.IsKept(35));
    EXPECT_TRUE(binder.IsKept(41));
}

// A number the register cannot hold is refused, never cut to its low bits: the
// controller must not receive another value than the one typed.
TEST_F(AusgabeTest, CollectEditsRefusesTextsThatDoNotFitAndStopsThere)
{
    struct Case {
        const char* control;
        const char* typed;
    };
    // Cut to 16 bits 70000 would be 4464, and cut to 8 bits 300 would be 44. An empty white level
    // is refused, whereas an empty number edit is skipped.
    const Case cases[] = {
        {"Edit8", "70000"},
        {"Edit8", "65536"},
        {"Edit8", "abc"},
        {"Edit8", "12 "},
        {"Edit2", "300"},
        {"Edit2", "256"},
        {"Edit2", ""},
        {"Edit2", "x"},
    };
    for (const Case& c : cases) {
        // Sets up the table anew for each case, as the previous collect left 7 in register 18.
        StandardWithColours();
        for (int index : {18, 35, 36})
            Store(index, 1);
        Store32(27, 0x05000000u);
        binder.Refresh();
        Edit("Edit10")->setText("7"); // register 18, collected before either
        Edit("Edit9")->setText("9"); // register 36, collected after both
        Edit(c.control)->setText(c.typed);
        try {
            binder.CollectEdits();
            ADD_FAILURE() << c.control << " \"" << c.typed << "\" was accepted";
        } catch (const EConvertError& e) {
            // The error carries the refused text unchanged, including the trailing blank of "12 ".
            EXPECT_EQ(e.Text(), c.typed);
        }
        // Nothing is rolled back: rows collected before the refused one keep their new value,
        // while the refused row and those after it stay as they were.
        EXPECT_EQ(U16(18), 7) << c.typed;
        EXPECT_EQ(U16(35), 1) << c.typed;
        EXPECT_EQ(U16(36), 1) << c.typed;
        uint32_t colour = 0;
        ASSERT_TRUE(registers.GetU32(27, colour));
        EXPECT_EQ(colour, 0x05000000u) << c.typed;
    }
}

TEST_F(AusgabeTest, CollectEditsSkipsRowsThatDoNotApply)
{
    // The colour rows do not apply on BASIC, so no white level has to be stored before the
    // collect.
    Firmware(kBasic);
    Store(18, 10);
    Store(35, 10);
    binder.Refresh();
    Edit("Edit10")->setText("70000"); // standard only: not read at all
    Edit("Edit8")->setText("32");
    binder.CollectEdits();
    EXPECT_EQ(U16(18), 10);
    EXPECT_EQ(U16(35), 32);
}

TEST_F(AusgabeTest, CollectEditsInBootloaderModeLeavesLabelRowsAlone)
{
    Store(0, 0);
    Store(72, 0);
    Store(73, 1);
    Store(74, 3);
    Store(35, 6000);
    binder.Refresh();
    // Texts that would convert to numbers, so unchanged registers prove that labels are not read
    // back.
    Label("Label62")->setText("1");
    Label("Label75")->setText("2");
    Label("Label73")->setText("99");
    Edit("Edit8")->setText("100"); // a firmware-only row
    binder.CollectEdits();
    EXPECT_EQ(U16(72), 0);
    EXPECT_EQ(U16(73), 1);
    EXPECT_EQ(U16(74), 3);
    EXPECT_EQ(U16(35), 6000);
}

// Every status and setting row holds a value of its own as far as its list allows (a code its row number within its
// list, a number row its row number), so a control bound to the wrong register shows another value.
TEST_F(AusgabeTest, EachControlShowsTheValueOfItsOwnRow)
{
    for (const bool basic : {false, true}) {
        SCOPED_TRACE(basic ? "basic" : "standard");
        // Drops the values of the previous variant, which would otherwise stay valid in the table.
        registers.InvalidateAll();
        Firmware(basic ? kBasic : kStandard);
        for (const ControlBindingName& c : kBindings) {
            const CatalogEntry& entry = *CatalogRow(c.registerIndex);
            // Rows up to the serial number include the mode and the product type, which Firmware
            // has just set and which must not be overwritten; rows of the other variant may share
            // a label and stay invalid.
            if (c.registerIndex <= kSerialNumberRow || !AppliesTo(entry, basic, false))
                continue;
            const TextList* list = TextsOf(entry, basic);
            // The remainder keeps a code inside its list: row 41 with 8 entries gets 41 % 8 = 1,
            // row 42 with 4 gets 2, and the number row 35 gets 35.
            Store(c.registerIndex,
                static_cast<uint16_t>(list != nullptr ? c.registerIndex % list->count : c.registerIndex));
        }
        binder.Refresh();
        // Compared after one refresh of the whole window, so a binding that overwrites another's
        // control is noticed too.
        for (const ControlBindingName& c : kBindings) {
            const CatalogEntry& entry = *CatalogRow(c.registerIndex);
            if (c.registerIndex <= kSerialNumberRow || !AppliesTo(entry, basic, false))
                continue;
            const TextList* list = TextsOf(entry, basic);
            const int value = list != nullptr ? c.registerIndex % list->count : c.registerIndex;
            const QString text = list != nullptr ? QString::fromUtf8(list->texts[value]) : QString::number(value);
            // The typed lookups return null for other kinds, which picks the comparison; a box is
            // judged by its index, not its text.
            if (auto* box = Combo(c.control))
                EXPECT_EQ(box->currentIndex(), value) << c.control;
            else if (auto* edit = Edit(c.control))
                EXPECT_EQ(edit->text(), text) << c.control;
            else
                EXPECT_EQ(Label(c.control)->text(), text) << c.control;
        }
    }
}

} // namespace
