#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Csv.h"

namespace {

TEST(CsvTest, CellIsQuotedOnlyWhereItsSeparatorAQuoteOrALineFeedWouldBreakIt)
{
    struct Case {
        const char* text;
        char separator;
        const char* cell;
    };
    const Case cases[] = {
        {"16 (Schreiben)", ';', "16 (Schreiben)"},
        {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},
        {"a,b", ',', "\"a,b\""},
        {"Kabel \"PP\"", ',', "\"Kabel \"\"PP\"\"\""},
        {"zwei\nZeilen", ';', "\"zwei\nZeilen\""},
        {"", ',', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvCell(c.text, c.separator), c.cell);
        std::vector<std::string> cells;
        if (c.separator == ',') {
            ASSERT_TRUE(SplitCsv(CsvCell(c.text, ',') + "," + CsvQuoted(c.text) + "\r", cells));
            EXPECT_EQ(cells, (std::vector<std::string>{c.text, c.text})) << "both forms read back";
        }
    }
    std::vector<std::string> cells;
    EXPECT_FALSE(SplitCsv("1,\"offen", cells));
}

TEST(CsvTest, NumbersHaveSixDigitsAndReadBackOnlyWhenTheWholeCellIsFinite)
{
    const std::pair<double, const char*> written[]
        = {{16000, "16000"}, {2.5, "2.5"}, {1234567, "1.23457e+06"}, {0.1f, "0.1"}, {-0.0, "0"}};
    for (const auto& [value, text] : written)
        EXPECT_EQ(CsvNumber(value), text);
    for (const char* bad : {"", "12a", " 12", "inf", "nan", "1e99"}) {
        float value = 7;
        EXPECT_FALSE(CsvNumberOf(bad, value)) << bad;
        EXPECT_EQ(value, 7) << "a failed read leaves the value";
    }
    float value = 0;
    ASSERT_TRUE(CsvNumberOf("1e3", value));
    EXPECT_EQ(value, 1000);
}

} // namespace
