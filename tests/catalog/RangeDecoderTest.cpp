#include "RangeDecoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Text.h"

namespace {

struct RangeCase {
    const char* name;
    uint16_t start;
    uint16_t quantity;
    std::vector<uint8_t> data;
    std::vector<std::string> expected;
};

std::vector<std::string> Texts(const RangeCase& c)
{
    std::vector<std::string> texts;
    for (const DecodedRow& row : DecodeRange(c.start, c.quantity, c.data))
        texts.push_back(RowText(row));
    return texts;
}

const RangeCase kRanges[] = {
    {"OneRowWritten", 93, 1, {0x3E, 0x80}, {"Modbus Ladestrom [mA]: 16000"}},
    {"RowsReadWithoutData", 1, 4, {}, {"Aktive Software", "KORVANTE Identifikation", "Produkttyp", "Software-Version"}},
    {"CodeAndHexValues", 1, 2, {0x00, 0x01, 0xA7, 0xC9},
        {"Aktive Software: Firmware", "KORVANTE Identifikation: A7C9"}},
    {"ColourOfFourBytes", 69, 2, {0x11, 0x22, 0x33, 0x44}, {"RGBW-LED 1: 11223344"}},
    {"PartOfTheSerialNumber", 9, 4, {}, {"Seriennummer: nur teilweise (Adresse 9 bis 16)"}},
    {"RangeAcrossTwoRowsHalves", 2, 1, {},
        {"Aktive Software: nur teilweise (Adresse 2)", "KORVANTE Identifikation: nur teilweise (Adresse 3)"}},
    {"AddressBeforeTheMap", 0, 1, {},
        {"Adresse 0: nicht in der Registertabelle", "Aktive Software: nur teilweise (Adresse 1)"}},
    {"RowThenGap", 161, 2, {0x00, 0x07, 0x00, 0x00},
        {"Schaltungs Status: 7", "Adresse 163 bis 164: nicht in der Registertabelle"}},
    {"FarOutside", 1000, 3, {1, 2, 3, 4, 5, 6}, {"Adresse 1000 bis 1005: nicht in der Registertabelle"}},
};

class RangeDecoderCase : public testing::TestWithParam<RangeCase> { };

TEST_P(RangeDecoderCase, NamesEveryRowItCovers)
{
    EXPECT_EQ(Texts(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeDecoderCase, testing::ValuesIn(kRanges),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(RangeDecoder, DataOfTheWrongSizeGivesNoValues)
{
    const std::vector<uint8_t> shortData{0x3E};
    const auto rows = DecodeRange(93, 1, shortData);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].hasValue);
    EXPECT_EQ(rows[0].cover, DecodedRow::Cover::Whole);
}

// The rows in the chosen language: its wording, labels and code texts; the German value stays
// in the row for files and JSON.
TEST(RangeDecoder, RowTextsFollowTheInstalledTranslator)
{
    SetTextTranslator([](const char* context, const char* source) -> std::string {
        static const std::map<std::pair<std::string, std::string>, std::string> kEnglish = {
            {{"RangeDecoder", "Adresse %1 bis %2"}, "Address %1 to %2"},
            {{"RangeDecoder", "Adresse %1"}, "Address %1"},
            {{"RangeDecoder", "%1: nicht in der Registertabelle"}, "%1: not in the register table"},
            {{"RangeDecoder", "%1 nur teilweise (%2)"}, "%1 only in part (%2)"},
            {{"Catalog", "Aktive Software:"}, "Active software:"},
            {{"Catalog", "Seriennummer:"}, "Serial number:"},
            {{"Catalog", "Produkttyp:"}, "Product type:"},
            {{"ValueTexts", "EV Ampliva Ladesteuerung"}, "EV Ampliva controller"},
            {{"Catalog", "Modbus Ladestrom [mA]:"}, "Modbus charging current [mA]:"},
        };
        const auto it = kEnglish.find({context, source});
        return it == kEnglish.end() ? source : it->second;
    });
    const struct {
        RangeCase range;
        std::vector<std::string> german; // of the row's text field
    } cases[] = {
        {{"Number", 93, 1, {0x3E, 0x80}, {"Modbus charging current [mA]: 16000"}}, {"16000"}},
        {{"Code", 5, 1, {0x00, 0x01}, {"Product type: EV Ampliva controller"}}, {"EV Ampliva Ladesteuerung"}},
        {{"Part", 9, 4, {}, {"Serial number: only in part (Address 9 to 16)"}}, {""}},
        {{"Gap", 1000, 1, {1, 2}, {"Address 1000 to 1001: not in the register table"}}, {""}},
        {{"OneAddress", 0, 1, {},
             {"Address 0: not in the register table", "Active software: only in part (Address 1)"}},
            {"", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(c.range), c.range.expected) << c.range.name;
        std::vector<std::string> kept;
        for (const DecodedRow& row : DecodeRange(c.range.start, c.range.quantity, c.range.data))
            kept.push_back(row.text);
        EXPECT_EQ(kept, c.german) << c.range.name;
    }
    SetTextTranslator({});
}

} // namespace
