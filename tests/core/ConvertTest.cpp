/*
 * Checks the conversion of text to 32-bit integers, its range-limited variant and the exception
 * both raise, whose message follows the language in force when it is constructed.
 */
#include <gtest/gtest.h>

#include "Convert.h"
#include "EnglishTexts.h"

TEST(ConvertTest, AcceptsDecimalIntegers)
{
    // Leading zeros do not switch to octal ("0042" is 42), and the last case is the largest
    // int32_t.
    const std::pair<const char*, int32_t> cases[]
        = {{"0", 0}, {"8899", 8899}, {"0042", 42}, {"-7", -7}, {"+5", 5}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(ConvertTest, RefusesEverythingElseWithTheOffendingText)
{
    const char* cases[] = {"", " ", "12a", "a12", " 12", "12 ", "1.5", "+-1", "-", "0x10", "2147483648", "99999999999"};
    for (const char* text : cases) {
        try {
            StrToInt(text);
            // Does not end the test, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Text(), text);
        }
    }
}

TEST(ConvertTest, RangeCheckRefusesInsteadOfReducing)
{
    EXPECT_EQ(StrToIntInRange("65535", 0, 65535), 65535);
    // Cut to 16 bits, 65536 would become 0 and 70000 would become 4464, both inside the range, so
    // only an exception shows that nothing was reduced.
    EXPECT_THROW(StrToIntInRange("65536", 0, 65535), EConvertError);
    EXPECT_THROW(StrToIntInRange("70000", 0, 65535), EConvertError);
    EXPECT_THROW(StrToIntInRange("-1", 0, 65535), EConvertError);
}

TEST(ConvertTest, MessageNamesTheTextInTheLanguageInstalledWhenRaised)
{
    EXPECT_STREQ(EConvertError("12a").what(), "'12a' ist kein gültiger ganzzahliger Wert.");
    {
        // The translation lasts as long as this object; after the block the German text is
        // expected again.
        const EnglishTexts english{
            {"EConvertError", "'%1' ist kein gültiger ganzzahliger Wert.", "'%1' is not a valid integer value."}};
        EXPECT_STREQ(EConvertError("12a").what(), "'12a' is not a valid integer value.");
        // A placeholder typed by the user is text, not a place for a value.
        EXPECT_STREQ(EConvertError("%1").what(), "'%1' is not a valid integer value.");
    }
    EXPECT_STREQ(EConvertError("").what(), "'' ist kein gültiger ganzzahliger Wert.");
}
