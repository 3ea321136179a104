/*
 * Draws on a 25 by 80 Screen and reads single cells back to check the box, window, print, paint,
 * scroll and save routines, along with colour packing, beeps and display detection. Rows and
 * columns count from 1 in these calls, but rowBytes gives a string indexed from 0, so column 25 is
 * index 24. Tones and pauses go to a ScriptedDevice that records them. Screens and devices are
 * made anew in each test that needs one, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include "utility/cell_routines.hpp"
#include "utility/scripted_device.hpp"

namespace zeph {
namespace {

TEST(PackColour, PacksAndUnpacksTheDocumentedPairs) {
    struct Case {
        int fore, back, attr;
    };
    // An attribute is background * 16 plus foreground, and a foreground of 16 or more turns its 16
    // into bit 7: 14 on 4 gives 64 + 14 = 78, and 30 on 1 gives 128 + 16 + 14 = 158.
    const Case cases[] = {{14, 4, 78}, {0, 7, 112}, {30, 1, 158}, {7, 1, 23}, {15, 7, 127}, {16, 0, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(packColour(c.fore, c.back), c.attr) << c.fore << " on " << c.back;
        // Both start outside the colour range, so an unpack that leaves one of them unset fails
        // the test.
        int fore = -1, back = -1;
        unpackColour(c.attr, fore, back);
        EXPECT_EQ(fore, c.fore);
        EXPECT_EQ(back, c.back);
    }
}

TEST(DrawBox, EveryStyleUsesItsCornersEdgesAndBlankInterior) {
    struct Style {
        int style;
        int tl, tr, bl, br, top, bottom, left, right;
    };
    // Opposite edges have columns of their own because style 5 is not symmetrical: 220 above and
    // 223 below, 221 on the left and 222 on the right.
    const Style styles[] = {
        {0, 32, 32, 32, 32, 32, 32, 32, 32},         {1, 201, 187, 200, 188, 205, 205, 186, 186},
        {2, 213, 184, 212, 190, 205, 205, 179, 179}, {3, 218, 191, 192, 217, 196, 196, 179, 179},
        {4, 214, 183, 211, 189, 196, 196, 186, 186}, {5, 220, 220, 223, 223, 220, 223, 221, 222},
        {6, 219, 219, 219, 219, 219, 219, 219, 219}, {7, 176, 176, 176, 176, 176, 176, 176, 176},
        {8, 177, 177, 177, 177, 177, 177, 177, 177}, {9, 178, 178, 178, 178, 178, 178, 178, 178},
        {10, 32, 32, 32, 32, 32, 32, 32, 32},
    };
    for (const Style& s : styles) {
        Screen screen;
        // With every cell an x beforehand, a blank inside the box must have been drawn, and an x
        // outside it proves that the cell was left alone.
        for (int r = 1; r <= 25; ++r) printAt(screen, std::string(80, 'x'), r, 1, 7);
        drawBox(screen, 5, 15, 18, 64, s.style, 0x1E);
        SCOPED_TRACE(s.style);
        EXPECT_EQ(screen.charAt(5, 15), s.tl);
        EXPECT_EQ(screen.charAt(5, 64), s.tr);
        EXPECT_EQ(screen.charAt(18, 15), s.bl);
        EXPECT_EQ(screen.charAt(18, 64), s.br);
        EXPECT_EQ(screen.charAt(5, 30), s.top);
        EXPECT_EQ(screen.charAt(18, 30), s.bottom);
        EXPECT_EQ(screen.charAt(10, 15), s.left);
        EXPECT_EQ(screen.charAt(10, 64), s.right);
        EXPECT_EQ(screen.charAt(10, 30), ' ');
        EXPECT_EQ(screen.attrAt(10, 30), 0x1E);
        EXPECT_EQ(screen.attrAt(18, 64), 0x1E);
        EXPECT_EQ(screen.charAt(10, 65), 'x') << "nothing outside the box changes";
        EXPECT_EQ(screen.charAt(4, 15), 'x');
    }
}

TEST(DrawBox, DoesNotMoveTheCursorOrChangeColours) {
    Screen screen;
    screen.moveCursor(3, 7);
    screen.setColours(14, 4);
    // The box fills the whole screen, because its last cell, row 25 column 80, is where output
    // that advances a cursor would wrap or scroll.
    drawBox(screen, 1, 1, 25, 80, 1, 0x70);
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 7);
    EXPECT_EQ(screen.currentAttr(), 78);
    EXPECT_EQ(screen.charAt(25, 80), 188) << "the bottom-right cell is drawn";
}

TEST(DrawWindow, RightBorderStandsOneColumnRightAndTitleIsCentred) {
    Screen screen;
    // The right border lands on column 69 although 68 is passed. The frame is then 60 columns wide
    // and the title, 26 letters plus its brackets and blanks, takes 30, which leaves 15 on each
    // side: columns 25 to 54.
    drawWindow(screen, nullptr, 5, 10, 9, 68, 0, 0, 1, 78, "Answer Y for Yes, N for No");
    EXPECT_EQ(screen.charAt(5, 10), 201);
    EXPECT_EQ(screen.charAt(5, 69), 187);
    EXPECT_EQ(screen.charAt(7, 69), 186);
    EXPECT_EQ(screen.charAt(7, 68), ' ');
    EXPECT_EQ(screen.charAt(5, 24), 205);
    EXPECT_EQ(screen.rowBytes(5).substr(24, 30), "[ Answer Y for Yes, N for No ]");
    EXPECT_EQ(screen.attrAt(7, 40), 78);
}

TEST(DrawWindow, TitleTooLongForTheBorderIsLeftOut) {
    Screen screen;
    // Length + 4 must be less than right - left: 16 + 4 is not less than 20.
    drawWindow(screen, nullptr, 1, 1, 3, 21, 0, 0, 1, 7, std::string(16, 'T'));
    EXPECT_EQ(screen.rowBytes(1).find('T'), std::string::npos);
    // Here 15 + 4 = 19 is less than 20, so the title fits. This call has to come second, since it
    // leaves its letters on the same screen.
    drawWindow(screen, nullptr, 1, 1, 3, 21, 0, 0, 1, 7, std::string(15, 'T'));
    EXPECT_NE(screen.rowBytes(1).find('T'), std::string::npos);
}

TEST(DrawWindow, FrameSetsAndEffects) {
    Screen screen;
    drawWindow(screen, nullptr, 1, 1, 3, 10, 0, 0, 5, 7, "");
    EXPECT_EQ(screen.charAt(1, 1), '?');
    EXPECT_EQ(screen.charAt(2, 11), '?');
    // Drawn over the question marks of the call before, so the blank corner shows that frame 0
    // really writes blanks.
    drawWindow(screen, nullptr, 1, 1, 3, 10, 0, 0, 0, 7, "");
    EXPECT_EQ(screen.charAt(1, 1), ' ');

    ScriptedDevice device;
    // With a device and nonzero effects the window makes sound and takes time. The 101 tones from
    // 4000 down to 1500 match even steps of 25: 2500 / 25 + 1 = 101.
    drawWindow(screen, &device, 1, 1, 12, 40, 1, 3, 1, 7, "");
    EXPECT_EQ(device.tones().front().first, 4000);
    EXPECT_EQ(device.tones().back().first, 1500);
    EXPECT_EQ(device.tones().size(), 101u);
    EXPECT_GT(device.pausedTicks(), 0) << "a growing window pauses between its steps";
    EXPECT_EQ(screen.charAt(12, 41), 188);
}

TEST(PrintRoutines, WriteCellsWithoutMovingTheCursor) {
    Screen screen;
    screen.moveCursor(2, 2);
    // Columns 78 to 80 take HEL, so LO starts row 4 and its O is the cell at column 2.
    printAt(screen, "HELLO", 3, 78, 0x1F);
    EXPECT_EQ(screen.rowBytes(3).substr(77), "HEL");
    EXPECT_EQ(screen.rowBytes(4).substr(0, 2), "LO") << "past column 80 the text goes on in the next row";
    EXPECT_EQ(screen.attrAt(4, 2), 0x1F);
    printAt(screen, "", 1, 1, 0x1F);
    EXPECT_EQ(screen.attrAt(1, 1), 7) << "an empty text writes nothing";
    printAt(screen, "XYZ", 25, 79, 0x1F);  // the last cell, and beyond it nothing
    EXPECT_EQ(screen.charAt(25, 80), 'Y');

    // Going down there is no next column to continue in: A and B fill rows 24 and 25, and C is
    // dropped.
    printDown(screen, "ABC", 24, 5, 0x2E);
    EXPECT_EQ(screen.charAt(24, 5), 'A');
    EXPECT_EQ(screen.charAt(25, 5), 'B');
    EXPECT_EQ(screen.attrAt(25, 5), 0x2E);
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(PaintAttribute, ChangesOnlyAttributesOfTheRectangle) {
    Screen screen;
    printAt(screen, "abcdef", 2, 1, 7);
    // The corners are given as top, left, bottom, right. Columns 1 and 5 of row 2 lie just outside
    // and must keep attribute 7.
    paintAttribute(screen, 2, 2, 3, 4, 0x4F);
    EXPECT_EQ(screen.rowBytes(2).substr(0, 6), "abcdef");
    EXPECT_EQ(screen.attrAt(2, 1), 7);
    EXPECT_EQ(screen.attrAt(2, 2), 0x4F);
    EXPECT_EQ(screen.attrAt(3, 4), 0x4F);
    EXPECT_EQ(screen.attrAt(2, 5), 7);
}

class ScrollTest : public ::testing::Test {
protected:
    // Each row is filled with its own digit, so a digit found later tells which row it came from.
    void SetUp() override {
        for (int r = 1; r <= 6; ++r) printAt(screen, std::string(10, static_cast<char>('0' + r)), r, 1, 7);
    }
    // Reads one column from top to bottom; the untouched screen gives "123456".
    std::string column3() const {
        std::string s;
        for (int r = 1; r <= 6; ++r) s += static_cast<char>(screen.charAt(r, 3));
        return s;
    }
    Screen screen;
};

TEST_F(ScrollTest, UpAndDownByLinesAndZeroBlanksTheRectangle) {
    struct Case {
        bool up;
        int lines;
        std::string column3;
    };
    // Only rows 2 to 4 scroll. Up by 1 turns 2, 3, 4 into 3, 4, blank, hence "134 56"; down by 1
    // gives blank, 2, 3. A count of 0, or one beyond the three rows such as 9, blanks them all.
    const Case cases[] = {
        {true, 1, "134 56"}, {true, 2, "14  56"},  {false, 1, "1 2356"}, {false, 2, "1  256"},
        {true, 0, "1   56"}, {false, 0, "1   56"}, {true, 9, "1   56"},
    };
    for (const Case& c : cases) {
        // The cases share one screen, so the digits must be put back before each of them.
        SetUp();
        if (c.up) {
            scrollUp(screen, 2, 2, 4, 5, 0x30, c.lines);
        } else {
            scrollDown(screen, 2, 2, 4, 5, 0x30, c.lines);
        }
        EXPECT_EQ(column3(), c.column3) << (c.up ? "up " : "down ") << c.lines;
        EXPECT_EQ(screen.charAt(3, 1), '3') << "columns outside the rectangle stay";
        EXPECT_EQ(screen.charAt(3, 6), '3');
    }
    EXPECT_EQ(screen.attrAt(2, 3), 0x30) << "new rows are blank in the given attribute";
}

TEST(SaveScreen, RestoresEveryCell) {
    Screen screen;
    printAt(screen, "before", 10, 10, 0x1E);
    // The copy has to be taken before the box overwrites all the cells; at two bytes a cell, 25 *
    // 80 * 2 gives the 4000 bytes checked below.
    const ScreenCells saved = saveScreen(screen);
    drawBox(screen, 1, 1, 25, 80, 1, 0x4F);
    restoreScreen(screen, saved);
    EXPECT_EQ(screen.rowBytes(10).substr(9, 6), "before");
    EXPECT_EQ(screen.attrAt(10, 10), 0x1E);
    EXPECT_EQ(screen.charAt(1, 1), ' ');
    EXPECT_EQ(sizeof(saved), 4000u);
}

TEST(Beep, SilentBelow19HzOrForNoTicks) {
    ScriptedDevice device;
    beep(device, 1000, 0);
    // 18 is the highest frequency that must stay silent; the call above has an audible pitch but
    // no duration.
    beep(device, 18, 1);
    EXPECT_TRUE(device.tones().empty());
    beep(device, 200, 1);
    ASSERT_EQ(device.tones().size(), 1u);
    EXPECT_EQ(device.tones()[0].first, 200);
}

TEST(DetectDisplay, OddForColourEvenForMonochrome) {
    // The two devices differ only in the second argument, so the parity of the result can come
    // from nothing else.
    ScriptedDevice colour({}, true), mono({}, false);
    EXPECT_EQ(detectDisplay(colour) % 2, 1);
    EXPECT_EQ(detectDisplay(mono) % 2, 0);
}

}  // namespace
}  // namespace zeph
