// The catalog against the English texts compiled into the program: every label and value text
// has its translation, and the shown forms give it once English is installed.
#include <gtest/gtest.h>

#include <QTranslator>
#include <string>

#include "Catalog.h"
#include "Language.h"
#include "QtApplication.h"

namespace {

TEST(CatalogEnglishTest, EveryLabelAndValueTextHasAnEnglishTranslation)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/korvante-modbus-master_en.qm")));
    const auto translated
        = [&english](const char* context, const char* source) { return !english.translate(context, source).isEmpty(); };
    for (const CatalogEntry& entry : Catalog()) {
        for (const bool basic : {false, true}) {
            const std::string label = LabelOf(entry, basic);
            EXPECT_TRUE(label.empty() || translated("Catalog", label.c_str())) << entry.key << ": " << label;
            if (const TextList* list = TextsOf(entry, basic)) {
                for (int32_t k = 0; k < list->count; ++k)
                    EXPECT_TRUE(translated("ValueTexts", list->texts[k])) << entry.key << ": " << list->texts[k];
            }
        }
    }
}

TEST(CatalogEnglishTest, InstalledEnglishReachesTheShownFormsAndGermanComesBack)
{
    const CatalogEntry& fault = *CatalogKey("fault_state");
    const CatalogEntry& baud = *CatalogKey("rs485_baud");
    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    EXPECT_EQ(ShownLabel(fault, false), "Fault state:");
    EXPECT_EQ(ShownValueText(fault, 0, true), "No fault");
    EXPECT_EQ(ShownValueText(baud, 2, false), "9600 baud");
    EXPECT_EQ(ShownText(*TextsOf(*CatalogKey("rs485_parity"), false), 2), "Even parity / 1 stop bit");
    EXPECT_EQ(ValueText(fault, 0, true), "Kein Fehler");
    ASSERT_TRUE(InstallLanguage(TLanguage::German));
    EXPECT_EQ(ShownLabel(fault, false), "Fehlerzustand:");
    EXPECT_EQ(ShownValueText(baud, 2, false), "9600 Baud");
}

} // namespace
