/*
 * Checks how one 32-bit value is spread over a swatch label and a white-level edit and read back
 * from them. SetColour fills both widgets, GetColour rebuilds the value from what they hold at
 * that moment, and Show and Blank switch the enabled states. Some tests type into the edit or
 * repaint the swatch between the two calls, which shows that the widgets themselves hold the
 * value.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "Convert.h"
#include "QtApplication.h"
#include "Rgbw.h"

namespace {

class RgbwTest : public ::testing::Test {
protected:
    // Reads the palette group of the label's current state, so after Blank this is the disabled
    // colour.
    QColor SwatchColour() const { return swatch.palette().color(QPalette::Window); }

    QLabel swatch;
    QLineEdit whiteEdit;
    // Declared after the widgets whose addresses it takes, since members are built in this order
    // and destroyed in reverse.
    TRGBW cell{&swatch, &whiteEdit};
};

TEST_F(RgbwTest, SetColourPaintsLowBytesAndWritesWhiteLevel)
{
    struct Case {
        uint32_t value;
        QColor swatch;
        const char* white;
    };
    // Red is the lowest byte, then green, blue and the white level: 0x01FF8000 gives red 0x00,
    // green 0x80, blue 0xFF and the text "1".
    const Case cases[] = {
        {0xFF000000u, QColor(0, 0, 0), "255"},
        {0x00000000u, QColor(0, 0, 0), "0"}, // "0", not an empty text
        {0x00123456u, QColor(0x56, 0x34, 0x12), "0"},
        {0x7F0000FFu, QColor(0xFF, 0, 0), "127"},
        {0x01FF8000u, QColor(0x00, 0x80, 0xFF), "1"},
    };
    for (const Case& c : cases) {
        cell.SetColour(c.value);
        EXPECT_EQ(SwatchColour(), c.swatch) << std::hex << c.value;
        EXPECT_EQ(SwatchColour().alpha(), 255) << std::hex << c.value;
        EXPECT_TRUE(swatch.autoFillBackground());
        EXPECT_EQ(whiteEdit.text().toStdString(), c.white) << std::hex << c.value;
        EXPECT_EQ(cell.GetColour(), c.value) << std::hex << c.value;
    }
}

TEST_F(RgbwTest, SetColourLeavesEnabledStatesAlone)
{
    swatch.setEnabled(false);
    whiteEdit.setEnabled(false);
    cell.SetColour(0x10203040u);
    EXPECT_FALSE(swatch.isEnabled());
    EXPECT_FALSE(whiteEdit.isEnabled());
    EXPECT_EQ(cell.GetColour(), 0x10203040u);
}

TEST_F(RgbwTest, ShowEnablesBothAndKeepsContent)
{
    cell.SetColour(0x2A00FF00u);
    cell.Blank();
    // Blank emptied the level and GetColour throws on an empty one, so the value is set again
    // before Show.
    cell.SetColour(0x2A00FF00u);
    cell.Show();
    EXPECT_TRUE(swatch.isEnabled());
    EXPECT_TRUE(whiteEdit.isEnabled());
    EXPECT_EQ(cell.GetColour(), 0x2A00FF00u);
}

TEST_F(RgbwTest, BlankEmptiesDisablesAndPaintsBlack)
{
    cell.SetColour(0x80FFFFFFu);
    cell.Show();
    cell.Blank();
    EXPECT_EQ(whiteEdit.text(), QString());
    EXPECT_FALSE(whiteEdit.isEnabled());
    EXPECT_EQ(SwatchColour(), QColor(0, 0, 0));
    EXPECT_FALSE(swatch.isEnabled());
}

TEST_F(RgbwTest, GetColourAfterBlankThrowsAndChangesNothing)
{
    cell.Blank();
    try {
        cell.GetColour();
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Text(), "");
    }
    EXPECT_EQ(whiteEdit.text(), QString());
    EXPECT_EQ(SwatchColour(), QColor(0, 0, 0));
}

TEST_F(RgbwTest, WhiteLevelTakesZeroTo255AndClampsNegatives)
{
    struct Case {
        const char* typed;
        uint32_t top;
    };
    const Case cases[] = {{"0", 0}, {"255", 255}, {"007", 7}, {"-3", 0}};
    for (const Case& c : cases) {
        cell.SetColour(0x00010203u);
        whiteEdit.setText(c.typed);
        EXPECT_EQ(cell.GetColour(), (c.top << 24) | 0x00010203u) << c.typed;
    }
}

// A level the register cannot hold is refused instead of being cut to its low 8 bits.
TEST_F(RgbwTest, WhiteLevelAbove255OrNotAnIntegerIsRefused)
{
    // Cut to 8 bits, 256 would read as 0 and 300 as 44; 2147483648 is one more than a signed
    // 32-bit integer holds.
    for (const char* typed : {"256", "300", "65535", "abc", "1 2", "2147483648"}) {
        cell.SetColour(0x05010203u);
        whiteEdit.setText(typed);
        try {
            cell.GetColour();
            ADD_FAILURE() << typed << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Text(), typed);
        }
        EXPECT_EQ(whiteEdit.text().toStdString(), typed);
    }
}

TEST_F(RgbwTest, DialogColourIsPaintedOpaqueAndReadBackAsRgb)
{
    cell.SetColour(0x33000000u);
    // The alpha of 0x80 is dropped, and the level 0x33 still in the edit becomes the top byte:
    // 0x33000000 | 0x00332211.
    TRGBW::SetSwatchColour(&swatch, QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(SwatchColour().alpha(), 255);
    EXPECT_EQ(TRGBW::SwatchColour(&swatch), 0x00332211u);
    EXPECT_EQ(cell.GetColour(), 0x33332211u);
}

TEST_F(RgbwTest, DisabledSwatchKeepsItsColour)
{
    cell.SetColour(0x00ABCDEFu);
    swatch.setEnabled(false);
    // A palette keeps a separate colour for the disabled state, so painting only the active one
    // would fail here.
    EXPECT_EQ(swatch.palette().color(QPalette::Disabled, QPalette::Window), QColor(0xEF, 0xCD, 0xAB));
    EXPECT_EQ(cell.GetColour(), 0x00ABCDEFu);
}

} // namespace
