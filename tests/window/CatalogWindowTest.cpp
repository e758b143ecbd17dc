/*
 * Checks that the window shows the catalog's captions, choices and value texts for the standard
 * and the basic variant. The test binds the controls to a register table, stores the rows of a
 * firmware controller and refreshes once. It never relabels the form itself: the binder gets both
 * relabel functions as callbacks. Afterwards the widgets are compared with what the catalog
 * functions return for the same registers, so no expected text is written out here.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "Ausgabe.h"
#include "Bindings.h"
#include "Catalog.h"
#include "QtApplication.h"
#include "Unit1.h"

namespace {

// The caption label of the window beside each row's control.
struct Caption {
    int row;
    const char* label;
};

// Some labels serve two rows, such as Label45 for rows 12 and 62 or Label86 for rows 47 and 63.
// The test skips rows that do not apply to the variant, so a shared label has to match only the
// rows in use.
constexpr Caption kCaptions[] = {
    {0, "Label51"},
    {1, "Label53"},
    {2, "Label55"},
    {3, "Label57"},
    {4, "Label60"},
    {5, "Label18"},
    {6, "Label20"},
    {7, "Label22"},
    {8, "Label24"},
    {9, "Label26"},
    {10, "Label28"},
    {11, "Label30"},
    {12, "Label45"},
    {13, "Label47"},
    {14, "Label49"},
    {15, "Label32"},
    {16, "Label76"},
    {17, "Label78"},
    {18, "Label12"},
    {19, "Label13"},
    {20, "Label14"},
    {21, "Label15"},
    {22, "Label16"},
    {23, "Label72"},
    {24, "Label41"},
    {25, "Label8"},
    {26, "Label9"},
    {27, "Label17"},
    {28, "Label35"},
    {29, "Label63"},
    {30, "Label64"},
    {31, "Label6"},
    {32, "Label42"},
    {33, "Label43"},
    {34, "Label7"},
    {35, "Label10"},
    {36, "Label11"},
    {37, "Label4"},
    {38, "Label44"},
    {39, "Label71"},
    {40, "Label39"},
    {41, "Label65"},
    {42, "Label66"},
    {43, "Label70"},
    {47, "Label86"},
    {48, "Label90"},
    {49, "Label88"},
    {50, "Label92"},
    {51, "Label85"},
    {52, "Label84"},
    {60, "Label94"},
    {61, "Label96"},
    {62, "Label45"},
    {63, "Label86"},
    {64, "Label88"},
    {65, "Label90"},
    {66, "Label107"},
    {67, "Label105"},
    {68, "Label103"},
    {69, "Label30"},
    {72, "Label61"},
    {73, "Label74"},
    {74, "Label40"},
};

// Fills rows 0 to 69 as a read of a firmware controller would, each row a value of its own: a
// code row the code its row number gives within its list, any other row its number (two digits,
// as the shortest edit holds).
void StoreFirmwareRows(TRegister& registers, uint16_t productType)
{
    // Rows 0 to 4 from address 1: mode 1, identification, product type and version 4 with two
    // bytes each, then 16 serial bytes of 0x30, which makes 24. Only the low byte of the product
    // type is stored.
    ByteArray identity = {0, 1, 0xA7, 0xC9, 0, static_cast<uint8_t>(productType), 0, 4};
    identity.resize(24, 0x30);
    ASSERT_TRUE(registers.StoreReadData(identity, 1));
    const uint16_t first = registers.AddressOf(5);
    ByteArray rest(registers.EndAddressOf(69) - first, 0); // rows 5 to 69
    const bool basic = productType == kBasicProduct;
    for (int row = 5; row <= 69; ++row) {
        const TextList* list = TextsOf(*CatalogRow(row), basic);
        // The remainder keeps a code inside its list: row 40 with a list of 3 texts gets 40 % 3 =
        // 1, and without a list it gets 40.
        const uint32_t value = list != nullptr ? static_cast<uint32_t>(row % list->count) : static_cast<uint32_t>(row);
        // Offsets in `rest` count from the address of row 5. The value is written from the row's
        // last byte backwards, so it ends up big-endian: a two-byte row 40 without a list becomes
        // 0, 40. In a row wider than four bytes the leading ones stay 0.
        const size_t at = registers.AddressOf(row) - first;
        const size_t size = registers.EndAddressOf(row) - registers.AddressOf(row);
        for (size_t k = 0; k < size && k < 4; ++k)
            rest[at + size - 1 - k] = static_cast<uint8_t>(value >> (8 * k));
    }
    ASSERT_TRUE(registers.StoreReadData(rest, first));
}

// The parameter is true for the basic variant and false for the standard one.
class CatalogWindowTest : public ::testing::TestWithParam<bool> { };

// Every caption, choice box and status text of the window is the catalog's for the variant.
TEST_P(CatalogWindowTest, CaptionsChoicesAndTextsAreTheCatalogs)
{
    const bool basic = GetParam();
    TForm1 form;
    TRegister registers;
    // Declared after the form and the registers, so it is destroyed before them; its callbacks
    // refer to the form.
    TAusgabe binder(
        registers, [&form] { form.RelabelStandard(); }, [&form] { form.RelabelBasic(); });
    for (const ControlBindingName& binding : kBindings)
        ASSERT_TRUE(binder.Bind(binding.registerIndex, form.findChild<QWidget*>(QString::fromLatin1(binding.control))));
    // A failed ASSERT inside the helper only leaves the helper. This macro ends the test as well,
    // so that no half-filled registers are compared.
    ASSERT_NO_FATAL_FAILURE(StoreFirmwareRows(registers, basic ? kBasicProduct : kStandardProduct));
    binder.Refresh();

    for (const Caption& caption : kCaptions) {
        const CatalogEntry& entry = *CatalogRow(caption.row);
        // A caption counts if its row applies with either value of the last argument, while the
        // loop over the controls takes only rows that apply with false.
        if (!AppliesTo(entry, basic, false) && !AppliesTo(entry, basic, true))
            continue;
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(caption.label));
        ASSERT_NE(label, nullptr) << caption.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(LabelOf(entry, basic))) << entry.key;
    }
    for (const ControlBindingName& binding : kBindings) {
        const CatalogEntry& entry = *CatalogRow(binding.registerIndex);
        if (!AppliesTo(entry, basic, false))
            continue;
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(binding.control));
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            const TextList* list = TextsOf(entry, basic);
            ASSERT_NE(list, nullptr) << entry.key;
            ASSERT_EQ(box->count(), list->count) << entry.key;
            for (int k = 0; k < list->count; ++k)
                EXPECT_EQ(box->itemText(k), QString::fromUtf8(list->texts[k])) << entry.key << " " << k;
            uint32_t value = 0;
            ASSERT_TRUE(RawValue(registers, entry, value)) << entry.key;
            // Item k stands for raw value k, so the stored value is also the expected index.
            // StoreFirmwareRows keeps it below the list's count.
            EXPECT_EQ(box->currentIndex(), static_cast<int>(value)) << entry.key;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->text(), QString::fromStdString(DisplayText(registers, entry, basic))) << entry.key;
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(edit->text(), QString::fromStdString(DisplayText(registers, entry, basic))) << entry.key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, CatalogWindowTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Basic" : "Standard"; });

} // namespace
