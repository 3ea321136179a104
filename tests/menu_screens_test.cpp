#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "shell/menu_screens.hpp"
#include "utility/screen.hpp"

namespace zeph {
namespace {

using test::matchesGolden;
using test::MenuHarness;

TEST(MenuScreens, EachScreenIsPaintedAsItsTableSays) {
    struct Case {
        int menu;
        int editScreen;
        const char* golden;
    };
    // The two path screens need their own edit screen number, 2 with menu 6 and 3 with menu 8.
    const Case cases[] = {{1, 1, "main_menu"},         {2, 1, "help_menu"},  {3, 1, "setup_menu"},
                          {5, 1, "letter_group_menu"}, {6, 2, "game_paths"}, {8, 3, "program_paths"}};
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.editScreen = c.editScreen;
        // Some menus paint in whatever colours are current, so these are set first to make the
        // result match the golden file.
        h.screen.setColours(h.state.screenFore, h.state.screenBack);
        paintMenu(h.ctx, c.menu);
        EXPECT_TRUE(matchesGolden(h.screen, c.golden)) << c.menu;
    }
}

TEST(MenuScreens, MainMenuLeavesRow25AloneAndScreenColoursCurrent) {
    MenuHarness h;
    h.screen.setColours(14, 4);
    paintMenu(h.ctx, 1);
    EXPECT_EQ(h.screen.rowBytes(25), std::string(80, ' '));
    // This is the top left corner of the frame. Had the screen scrolled by one line, it would be
    // on row 5.
    EXPECT_EQ(h.screen.charAt(6, 15), 201) << "nothing scrolled";
    EXPECT_EQ(h.screen.currentAttr(), packColour(7, 1));
    EXPECT_EQ(h.screen.attrAt(25, 1), packColour(7, 1));
}

TEST(MenuScreens, LetterGroupMenuDropsTrailingBlanksAndKeepsTheCallersColours) {
    MenuHarness h;
    h.state.settings.setCdRoot("E:\\   ");
    h.screen.setColours(2, 0);
    paintMenu(h.ctx, 5);
    EXPECT_EQ(h.screen.rowBytes(6).substr(22, 33), "CD ROM DRIVE IS CURRENTLY ON E:\\ ");
    EXPECT_EQ(h.screen.attrAt(6, 23), packColour(2, 0));
}

TEST(MenuScreens, SetupMenuNamesTheLoggedDirectory) {
    struct Case {
        std::string folder;
        std::string line;
    };
    // The last folder has 32 characters, of which the final 19 are kept behind three dots. The
    // line is then 45 long and fills columns 19 to 63, just up to the frame in column 64.
    const Case cases[] = {
        {"", "NOW LOGGED ON DRIVE C:\\"},
        {"GAMES\\ZEPH", "NOW LOGGED ON DRIVE C:\\GAMES\\ZEPH"},
        {"HOME\\PLAYER\\COLLECTIONS\\QUORVANE", "NOW LOGGED ON DRIVE C:\\...OLLECTIONS\\QUORVANE"},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        std::string host = c.folder;
        for (char& ch : host)
            if (ch == '\\') ch = '/';
        // The folder has to exist on the host before the DOS side can change to it; the temporary
        // directory plays the root of drive C.
        std::filesystem::create_directories(h.dir.path() / host);
        h.disk.changeDirectory("\\" + c.folder);
        paintMenu(h.ctx, 3);
        EXPECT_EQ(h.state.loggedDir, c.folder);
        const std::string row = h.screen.rowBytes(6);
        EXPECT_EQ(row.substr(18, c.line.size()), c.line);
        EXPECT_EQ(static_cast<unsigned char>(row[63]), 186) << "the frame's right side stays: " << row;
    }
}

TEST(MenuScreens, ValuesEndInColumn38) {
    struct Case {
        std::string value;
        int firstColumn;
        std::string shown;
    };
    const Case cases[] = {
        {std::string(27, 'A'), 12, std::string(27, 'A')},
        {std::string(28, 'B'), 11, std::string(28, 'B')},
        {"  C:\\DOOM  ", 32, "C:\\DOOM"},
        {"C:\\" + std::string(40, 'L') + "END", 11, std::string(25, 'L') + "END"},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.settings.setGameFolder(3, c.value);
        paintMenu(h.ctx, 6);
        const std::string row = h.screen.rowBytes(9);
        EXPECT_EQ(row.substr(static_cast<std::size_t>(c.firstColumn - 1), c.shown.size()), c.shown);
        EXPECT_EQ(row.substr(38, 29), " = PATH FOR RISE OF THE TRIAD");
        EXPECT_EQ(static_cast<unsigned char>(row[9]), 186) << "the left border stays";
    }
    MenuHarness empty;
    empty.state.settings.setGameFolder(4, "");
    paintMenu(empty.ctx, 6);
    EXPECT_EQ(empty.screen.rowBytes(10).substr(10, 28), std::string(28, ' ')) << "only the label shows";
}

TEST(MenuScreens, TheHighlightedValueIsInReverseVideo) {
    struct Case {
        int menu;
        int editScreen;
        int row;
        Setting setting;
    };
    const Case cases[] = {{6, 2, 3, Setting::gameFolder(3)}, {8, 3, 2, Setting::viewer()}};
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.editScreen = c.editScreen;
        h.state.editRow[static_cast<std::size_t>(c.editScreen)] = c.row;
        paintMenu(h.ctx, c.menu);
        const int screenRow = c.row + 6;
        const std::string& value = h.state.settings.value(c.setting);
        const int first = 39 - static_cast<int>(value.size());
        EXPECT_EQ(h.screen.attrAt(screenRow, first), packColour(1, 7));
        EXPECT_EQ(h.screen.attrAt(screenRow, 38), packColour(1, 7));
        EXPECT_EQ(h.screen.attrAt(screenRow, first - 1), packColour(7, 1));
        EXPECT_EQ(h.screen.attrAt(screenRow, 39), packColour(7, 1)) << "the label is not highlighted";
        EXPECT_EQ(h.screen.attrAt(7 + (c.row == 1 ? 1 : 0), 38), packColour(7, 1));
        EXPECT_EQ(h.screen.currentAttr(), packColour(7, 1));
    }
}

TEST(MenuScreens, ValueScreensRedrawOnlyTheHighlightedValueInTheCurrentColours) {
    MenuHarness h;
    h.state.editScreen = 3;
    h.state.editRow[3] = 1;
    // On a cleared screen anything painted beyond the one value would show, as the check of row 8
    // relies on. The swapped colours come from the caller here.
    h.screen.clear();
    h.screen.setColours(1, 7);
    paintMenu(h.ctx, 9);
    EXPECT_EQ(h.screen.rowBytes(7).substr(31, 7), "PKUNZIP");
    EXPECT_EQ(h.screen.attrAt(7, 32), packColour(1, 7));
    EXPECT_EQ(h.screen.rowBytes(8), std::string(80, ' '));
}

}  // namespace
}  // namespace zeph
