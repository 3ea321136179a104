/*
 * Checks both halves of the help system: buildHelpFile packs marked-up source text into fixed-size
 * records, and showHelp draws one page of them in a panel over the screen and waits for a key.
 * Small helpers make the source text, and a harness puts the built file in the start directory of
 * a scripted disk. Where no key is queued, the wait throws OutOfKeys, which leaves the panel on
 * the screen to be examined.
 */
#include <gtest/gtest.h>

#include "catalogue_lines.hpp"
#include "screen_fixture.hpp"
#include "shell/help_source.hpp"
#include "shell/help_viewer.hpp"
#include "utility/cell_routines.hpp"

namespace zeph {
namespace {

using test::MenuHarness;

std::string pageOf(const std::vector<std::string>& lines) {
    std::string source = "@page 0\n";
    for (const std::string& line : lines) source += line + "\n";
    return source;
}

std::vector<std::string> numberedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("LINE " + std::to_string(i));
    return lines;
}

TEST(HelpSource, BuildsRecordsThatReadBackAsPages) {
    const std::string source = "# comment\n@page 0\nFIRST PAGE\n\n  indented\n@page 2\nTHIRD PAGE\n";
    const HelpBuild build = buildHelpFile(source);
    ASSERT_EQ(build.error, "");
    // The highest page is 2, so pages 0 to 2 are stored, the absent page 1 too: 3 pages of 15
    // records of 57 bytes, 2565 bytes.
    EXPECT_EQ(build.file.size(), 3u * 15 * 57);
    const auto page0 = helpPageLines(build.file, 0);
    ASSERT_EQ(page0.size(), 3u);
    EXPECT_EQ(page0[0], "FIRST PAGE" + std::string(47, ' '));
    // A record of plain blanks ends a page, so a line that begins blank has its first character
    // stored as 0xFF, which also shows as blank.
    EXPECT_EQ(page0[1], "\xFF" + std::string(56, ' ')) << "an empty line shows blank without ending the page";
    EXPECT_EQ(page0[2], "\xFF indented" + std::string(47, ' '));
    EXPECT_TRUE(helpPageLines(build.file, 1).empty()) << "a page not in the source is empty";
    EXPECT_EQ(helpPageLines(build.file, 2).size(), 1u);
    EXPECT_TRUE(helpPageLines(build.file, 3).empty()) << "past the end of the file";
    EXPECT_EQ(buildHelpFile("@page 0\nA » B «\n").file.substr(0, 7), "A \xAF B \xAE");
}

TEST(HelpSource, RefusesWhatDoesNotFit) {
    struct Case {
        std::string source;
        std::string error;
    };
    // Line numbers in the messages count from 1 and include the "@page" lines.
    const Case cases[] = {
        {"@page 0\n" + std::string(58, 'x') + "\n", "line 2: a line of 58 characters; a help line holds at most 57"},
        {pageOf(numberedLines(16)), "line 17: page 0 has more than 15 lines"},
        {"@page 1\n@page 0\n", "line 2: page 0 comes after page 1"},
        {"@page 1000\n", "line 1: page numbers run from 0 to 999"},
        {"words\n", "line 1: text before the first \"@page N\""},
        {"@page 0\ncaf\xe2\x82\xac\n", "line 2: a character that code page 437 does not have"},
    };
    for (const Case& c : cases) EXPECT_EQ(buildHelpFile(c.source).error, c.error);
    EXPECT_EQ(buildHelpFile(pageOf(numberedLines(15)) + "\n\n").error, "") << "blank lines after a full page";
}

TEST(HelpViewer, PageOfEachContext) {
    struct Case {
        int menu;
        int selection;
        int page;
    };
    // Menus 1 to 3 have a page for each selection: the selection itself, 11 + selection, and 18 +
    // selection, so menu 2 with selection 7 gives 18. Menus 4 to 9 have one page each, 18 + menu,
    // and 10 and 0 fall back to page 0.
    const Case cases[] = {{1, 4, 4},  {1, 11, 11}, {2, 1, 12},  {2, 7, 18}, {3, 1, 19},
                          {3, 3, 21}, {4, 1, 22},  {5, 1, 23},  {6, 1, 24}, {7, 1, 25},
                          {8, 1, 26}, {9, 1, 27},  {11, 1, 20}, {10, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        State s;
        s.currentMenu = static_cast<HelpContext>(c.menu);
        // For the other menus the 1 in the table is a filler that never reaches the state.
        if (c.menu >= 1 && c.menu <= 3) s.menuSelection[static_cast<std::size_t>(c.menu)] = c.selection;
        EXPECT_EQ(helpPageFor(s), c.page) << c.menu << "/" << c.selection;
    }
}

// Page 0 stays empty and page 1 gets the lines, because menu 1 with selection 1 looks up page 1. A
// page 0 shown by mistake would then have no lines.
struct HelpHarness : MenuHarness {
    explicit HelpHarness(int lines) {
        std::string source = "@page 0\n@page 1\n";
        for (const std::string& line : numberedLines(lines)) source += line + "\n";
        dir.write("ZEPH.HLP", buildHelpFile(source).file);
        state.currentMenu = static_cast<HelpContext>(1);
        state.menuSelection[1] = 1;
        state.startDir = state.loggedDir = "";
    }
};

TEST(HelpViewer, ThePanelFitsThePage) {
    struct Case {
        int lines;
        int top, bottom;
    };
    // The top row is 12 less half the line count, rounded down, and the bottom is top + lines + 1:
    // 15 lines give 12 - 7 = 5 and 5 + 15 + 1 = 21.
    const Case cases[] = {{15, 5, 21}, {14, 5, 20}, {1, 12, 14}, {0, 12, 13}};
    for (const Case& c : cases) {
        HelpHarness h(c.lines);
        printAt(h.screen, "under the panel", 1, 1, 7);
        try {
            showHelp(h.ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        SCOPED_TRACE(c.lines);
        // 201 and 188 are the double-line top left and bottom right corners of code page 437.
        EXPECT_EQ(h.screen.charAt(c.top, 10), 201);
        EXPECT_EQ(h.screen.charAt(c.bottom, 69), 188);
        EXPECT_NE(h.screen.rowBytes(c.top).find("[ Hit any key to exit help screen. ]"), std::string::npos);
        for (int i = 1; i <= c.lines; ++i) {
            EXPECT_EQ(h.screen.rowBytes(c.top + i).substr(11, 57), test::padded("LINE " + std::to_string(i), 57));
        }
        // The second harness has a key to hand out, so showHelp runs to its end and must put back
        // the cells saved here.
        HelpHarness again(c.lines);
        printAt(again.screen, "under the panel", 1, 1, 7);
        const ScreenCells before = again.screen.cells();
        again.keys({"x"});
        showHelp(again.ctx);
        EXPECT_EQ(again.screen.cells(), before) << "the screen is restored";
        EXPECT_EQ(again.screen.currentAttr(), packColour(7, 1));
    }
}

TEST(HelpViewer, AMissingHelpFileSaysSoAndStays) {
    MenuHarness h;
    h.state.currentMenu = static_cast<HelpContext>(1);
    h.keys({"x"});
    showHelp(h.ctx);
    EXPECT_NE(h.screen.rowBytes(12).find("[ Help File Not Found ]"), std::string::npos);
    EXPECT_EQ(h.screen.rowBytes(13).substr(11, 32), "HELP FILE ZEPH.HLP NOT AVAILABLE");
    EXPECT_EQ(h.screen.currentAttr(), 78) << "the panel's colours stay";
}

TEST(HelpViewer, TheHelpFileIsLookedForInTheStartDirectory) {
    HelpHarness h(3);
    // The current directory moves away while startDir still names the root, where the help file
    // is.
    std::filesystem::create_directories(h.dir.path() / "OTHER");
    h.disk.changeDirectory("\\OTHER");
    h.state.loggedDir = "OTHER";
    h.keys({"x"});
    try {
        showHelp(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.disk.currentDirectory(), "OTHER") << "and the current directory is as it was";
    EXPECT_EQ(h.device.waits(), 1u);
    // The not-found panel stays after its key, so its absence shows that the file was read.
    EXPECT_EQ(h.screen.rowBytes(12).find("Not Found"), std::string::npos);
}

TEST(HelpViewer, AnOddLengthFileEndsThePageAtTheLastWholeRecord) {
    MenuHarness h;
    h.state.currentMenu = static_cast<HelpContext>(0);
    // 61 bytes are one record of 57 and a rest of 4, which is dropped.
    h.dir.write("ZEPH.HLP", test::padded("WHOLE", 57) + "PART");
    try {
        showHelp(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.screen.charAt(12, 10), 201) << "a page of one line: rows 12 to 14";
    EXPECT_EQ(h.screen.charAt(14, 10), 200);
}

}  // namespace
}  // namespace zeph
