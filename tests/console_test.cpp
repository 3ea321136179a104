/*
 * Draws panels on the harness's screen and feeds scripted keys to the key routines, then checks
 * cells, colours, cursor and leftover keys. Each test builds its own Harness, so settings made in
 * h.state reach only that test's drawing.
 */
#include <gtest/gtest.h>

#include "shell/console.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

using test::Harness;

TEST(DrawPanel, UsesTheFullWidthAndMakesThePanelColoursCurrent) {
    Harness h;
    h.state.panelFrame = 1;
    h.state.panelAttr = 78;
    h.screen.moveCursor(3, 3);
    // The frame spans columns 10 to 69, which is 60 columns. The title with its brackets and
    // spaces takes 29; half of the remaining 31, rounded down, is 15, so the bracket lands on
    // column 10 + 15 = 25.
    drawPanel(h.ctx, {11, 10, 14, 68, "Change Help Screen Colors"});  // 25 characters
    EXPECT_EQ(h.screen.charAt(11, 69), 187) << "the right border is in column 69";
    EXPECT_EQ(h.screen.charAt(11, 25), '[');
    EXPECT_EQ(h.screen.rowBytes(11).substr(26, 25), "Change Help Screen Colors");
    EXPECT_EQ(h.screen.currentAttr(), 78);
    EXPECT_EQ(h.screen.cursorRow(), 3) << "drawing does not move the cursor";

    moveCursor(h.ctx, 12, 12);
    writeText(h.ctx, std::string(57, 'x'));
    EXPECT_EQ(h.screen.charAt(12, 68), 'x');
    EXPECT_EQ(h.screen.charAt(12, 69), 186) << "text from column 12 can use columns 12 to 68";

    clearScreen(h.ctx);
    EXPECT_EQ(h.screen.attrAt(1, 1), 78) << "a caller that forgot to reset the colours clears in the panel's";
}

TEST(DrawPanel, FrameZeroIsAPlainRectangleWithItsTitle) {
    Harness h;
    h.state.panelAttr = 112;
    drawPanel(h.ctx, {12, 10, 14, 68, "Help File Not Found"});
    EXPECT_EQ(h.screen.charAt(12, 10), ' ');
    EXPECT_EQ(h.screen.charAt(14, 69), ' ');
    EXPECT_EQ(h.screen.attrAt(14, 69), 112);
    EXPECT_NE(h.screen.rowBytes(12).find("[ Help File Not Found ]"), std::string::npos);
}

TEST(WaitKey, TakesOneKeyOfAnyKind) {
    Harness h;
    h.keys({test::kF1, "x"});
    waitKey(h.ctx);
    EXPECT_EQ(readKey(h.ctx), "x") << "the extended key F1 was taken whole";
    // Both scripted keys are used up by now, so waiting throws instead of hanging the test.
    EXPECT_THROW(waitKey(h.ctx), ScriptedDevice::OutOfKeys);
    EXPECT_EQ(pollKey(h.ctx), "") << "polling never waits";
}

}  // namespace
}  // namespace zeph
