/*
 * Pins down the text screen model and the code page 437 tables it is rendered with. Rows and
 * columns count from 1, on a grid of 25 by 80, and each cell holds a character code and a colour
 * attribute. Writing moves the cursor, wraps at the right edge and scrolls at the bottom, while
 * put addresses a cell directly. Positions and colours out of range raise DosFailure.
 */
#include <gtest/gtest.h>

#include "utility/cp437.hpp"
#include "utility/dos_error.hpp"
#include "utility/screen.hpp"

namespace zeph {
namespace {

TEST(Screen, ClearFillsWithBlanksInTheCurrentColoursAndHomesTheCursor) {
    Screen screen;
    screen.moveCursor(10, 10);
    screen.writeText("junk");
    screen.setColours(14, 1);
    screen.clear();
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(screen.rowBytes(r), std::string(80, ' '));
        EXPECT_EQ(screen.attrAt(r, 80), packColour(14, 1));
    }
}

TEST(Screen, WriteTextLeavesTheCursorBehindAndWriteLineGoesToTheNextRow) {
    Screen screen;
    screen.setColours(7, 1);
    screen.moveCursor(5, 10);
    screen.writeText("ABC");
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 13);
    screen.writeLine("DE");
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // The string counts from 0 and the screen from 1, so column 10 is offset 9.
    EXPECT_EQ(screen.rowBytes(5).substr(9, 5), "ABCDE");
    // An attribute is the background times 16 plus the text colour: 1 * 16 + 7 = 23.
    EXPECT_EQ(screen.attrAt(5, 10), 23);
}

TEST(Screen, TextPastColumn80WrapsAndALineEndOnRow25Scrolls) {
    Screen screen;
    screen.moveCursor(1, 1);
    screen.writeText("top");
    screen.moveCursor(24, 79);
    // From column 79, x and y fill columns 79 and 80 of row 24 and z goes on at row 25, column 1.
    screen.writeText("xyz");
    EXPECT_EQ(screen.charAt(24, 80), 'y');
    EXPECT_EQ(screen.charAt(25, 1), 'z');
    screen.moveCursor(25, 1);
    // The text overwrites the z on row 25, then its line end moves everything up one row. That
    // puts it on row 24, pushes "top" off the screen and leaves the cursor on the blank row 25.
    screen.writeLine("last");
    EXPECT_EQ(screen.rowBytes(24).substr(0, 4), "last") << "the screen scrolled up one row";
    EXPECT_EQ(screen.rowBytes(25), std::string(80, ' '));
    EXPECT_EQ(screen.rowBytes(1).substr(0, 3), "   ");
    EXPECT_EQ(screen.cursorRow(), 25);
}

TEST(Screen, CursorOutsideTheScreenIsAnIllegalFunctionCall) {
    Screen screen;
    for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        try {
            screen.moveCursor(row, column);
            ADD_FAILURE() << row << "," << column;
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 5);
        }
    }
    EXPECT_NO_THROW(screen.moveCursor(25, 80));
}

TEST(Screen, ColoursBlinkAndDarkenOutOfRangeBackgrounds) {
    Screen screen;
    // Text colours run from 0 to 31, where 16 and up means blinking: 30 is colour 14 plus blink,
    // so the attribute is 128 + 16 + 14 = 158.
    screen.setColours(30, 1);
    EXPECT_EQ(screen.currentAttr(), 158);
    // A background keeps only its low three bits, so 14 becomes 6.
    screen.setColours(1, 14);  // a reversed yellow
    EXPECT_EQ(screen.currentAttr(), packColour(1, 6));
    EXPECT_THROW(screen.setColours(32, 0), DosFailure);
    EXPECT_THROW(screen.setColours(-1, 0), DosFailure);
}

TEST(Cp437, GlyphsOfControlCodesFramesAndShades) {
    struct Case {
        int code;
        const char* utf8;
    };
    const Case cases[] = {{0, " "},   {1, "☺"},   {16, "►"},       {24, "↑"},  {25, "↓"},  {127, "⌂"},
                          {176, "░"}, {177, "▒"}, {178, "▓"},      {201, "╔"}, {205, "═"}, {174, "«"},
                          {175, "»"}, {225, "ß"}, {255, "\u00a0"}, {65, "A"}};
    for (const Case& c : cases) {
        // Building the string from a count and a character keeps code 0 as a real one-byte string.
        EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(c.code))), c.utf8) << c.code;
    }
}

TEST(Cp437, TypedCharactersMapBackExceptControlPictures) {
    for (int code = 32; code < 256; ++code) {
        if (code == 127) continue;
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
    }
    // The triangle is the glyph of code 16, below the 32 where the loop starts; the euro sign is
    // not in the code page at all. Both give -1.
    EXPECT_EQ(unicodeToCp437(U'►'), -1) << "a typed triangle is not a control key";
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
}

TEST(Screen, RendersRowsAsUtf8) {
    Screen screen;
    screen.put(1, 1, 201, 7);
    screen.put(1, 2, 16, 7);
    // Each of these two glyphs takes three bytes in UTF-8, hence six bytes for two columns.
    EXPECT_EQ(screen.rowText(1).substr(0, 6), "╔►");
    const std::string all = screen.renderText();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 25);
}

}  // namespace
}  // namespace zeph
