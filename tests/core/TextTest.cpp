#include <gtest/gtest.h>

#include <string>

#include "Text.h"

TEST(TextTest, FillReplacesNumberedPlaceholdersInAnyOrder)
{
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"Block %1 von %2", "Block 7 von 64"},
        {"%2 of %1", "64 of 7"},
        {"%1%1", "77"},
        {"100 %", "100 %"}, // a lone percent sign stays
        {"%3 fehlt", "%3 fehlt"}, // a number without an argument stays
        {"Ende %", "Ende %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillText(c.text, {"7", "64"}), c.expected) << c.text;
}

TEST(TextTest, TranslatorIsAskedWithContextAndSourceUntilRemoved)
{
    EXPECT_EQ(TrText("Manager", "Getrennt."), "Getrennt.");
    SetTextTranslator([](const char* context, const char* source) {
        return std::string(context) == "Manager" && std::string(source) == "Block %1 von %2" ? "block %1 of %2"
                                                                                             : source;
    });
    EXPECT_EQ(FillText(TrText("Manager", "Block %1 von %2"), {"3", "9"}), "block 3 of 9");
    EXPECT_EQ(FillText(TrText("Catalog", "Block %1 von %2"), {"3", "9"}), "Block 3 von 9");
    SetTextTranslator({});
    EXPECT_EQ(FillText(TrText("Manager", "Block %1 von %2"), {"3", "9"}), "Block 3 von 9");
}
