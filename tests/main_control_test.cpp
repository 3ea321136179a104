#include <gtest/gtest.h>

#include "control/main_control.hpp"
#include "control/menu_loop.hpp"
#include "screen_fixture.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kF1;
using test::kUp;
using test::MenuHarness;

const std::string kSpaceKey = " ";
const std::string kAltD = extendedKey(ScanCode::AltD);

// The selection is the entry highlighted at the end, counted from 1. The last field is runMenu's
// result as a number: 0 after Enter, 1 after Escape, 2 after Space or Alt+D.
struct MenuCase {
    const char* name;
    std::vector<std::string> keys;
    int selection;
    int backToMain;
};

// Runs the main menu (11 entries) with the keys and checks where it stopped.
TEST(RunMenu, KeysMoveWrapAndChoose) {
    // The letters P, P, H move 1, 2, 3, 2. In the last case each of six help keys is followed by
    // an x that the help page uses up, and entry 2 must still be highlighted after all of them.
    const MenuCase cases[] = {
        {"Enter chooses the highlighted entry", {kEnterKey}, 1, 0},
        {"Up on the first entry wraps to the last", {kUp, kEnterKey}, 11, 0},
        {"Down on the last wraps to the first", {kUp, kDown, kEnterKey}, 1, 0},
        {"eleven Downs come round",
         {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnterKey},
         1,
         0},
        {"capital H and P move like Up and Down", {"P", "P", "H", kEnterKey}, 2, 0},
        {"Escape backs out", {kDown, kEscapeKey}, 2, 1},
        {"Space backs out", {kSpaceKey}, 1, 2},
        {"Alt+D acts as Space", {kAltD}, 1, 2},
        {"ignored keys",
         {"h", "p", "1", "K", extendedKey(ScanCode::F9), extendedKey(ScanCode::F10), extendedKey(ScanCode::Left),
          kEnterKey},
         1,
         0},
        {"help keys show help, then the menu again",
         {kDown, kF1, "x", "?", "x", ";", "x", "A", "x", "B", "x", extendedKey(ScanCode::F8), "x", kEnterKey},
         2,
         0},
    };
    for (const MenuCase& c : cases) {
        MenuHarness h;
        h.state.currentMenu = static_cast<HelpContext>(1);
        h.keys(c.keys);
        const BackOut left = runMenu(h.ctx, menuScreen(HelpContext::MainMenu));
        EXPECT_EQ(h.state.menuSelection[1], c.selection) << c.name;
        EXPECT_EQ(static_cast<int>(left), c.backToMain) << c.name;
        // A key left over would mean that the menu returned before the end of the script.
        EXPECT_EQ(h.device.keysLeft(), 0u) << c.name;
        // Entry n stands on row n + 10, so entry 11 has its marker on row 21. The loop below
        // checks that moving on wiped the marker from the rows passed.
        EXPECT_EQ(h.screen.charAt(c.selection + 10, 23), 16) << c.name << ": the marker";
        for (int entry = 1; entry <= 11; ++entry) {
            if (entry != c.selection) {
                EXPECT_EQ(h.screen.charAt(entry + 10, 23), ' ') << c.name << " " << entry;
            }
        }
    }
}

TEST(RunMenu, LetterGroupMenuKeepsItsNumberAcrossHelp) {
    MenuHarness h;
    h.state.currentMenu = static_cast<HelpContext>(5);
    // Up wraps from entry 1 to 10, the last entry of this menu. Its entries start on row 8, so the
    // marker ends on row 17.
    h.keys({kUp, kF1, "x", kEnterKey});
    runMenu(h.ctx, menuScreen(HelpContext::DoomLists));
    EXPECT_EQ(contextNumber(h.state.currentMenu), 5);
    EXPECT_EQ(h.state.menuSelection[5], 10);
    EXPECT_EQ(h.screen.charAt(17, 21), 16);
}

// Runs mainControl until the keys run out, then hands back the harness to look at.
void runUntilOutOfKeys(MenuHarness& h) {
    // The device throws when a key is asked for and none is queued, so the screen stays as it was
    // at that wait. FAIL returns from the function, which is why this helper has to be void.
    try {
        mainControl(h.ctx);
        FAIL() << "mainControl returned";
    } catch (const ScriptedDevice::OutOfKeys&) {}
}

TEST(MainControl, EscapeAndSpaceRepaintTheMainMenuWithItsHighlight) {
    MenuHarness h;
    h.keys({kDown, kDown, kEscapeKey, kSpaceKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1);
    EXPECT_EQ(h.screen.charAt(13, 23), 16);
    // The offset counts from 0 while charAt counts columns from 1, so the text starts in column
    // 25, two to the right of the marker.
    EXPECT_EQ(h.screen.rowBytes(13).substr(24, 16), "RUN DOOM MISSION");
}

TEST(MainControl, HelpMenuComesAndGoesAndKeepsItsHighlight) {
    MenuHarness h;
    h.keys({kEnterKey, kDown, kDown, kEscapeKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1) << "Escape in the help menu leads to the main menu";
    EXPECT_EQ(h.screen.rowBytes(7).substr(26, 25), "3D GAMES FRONT END LOADER");
    // The highlight of the help menu was moved to its third entry in the run before. It has to
    // come from the stored state, as no Down is sent this time.
    h.keys({kEnterKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 2);
    EXPECT_EQ(h.screen.charAt(10, 23), 16) << "the third help entry is still highlighted";
    h.keys({kEnterKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 2) << "after a help page the help menu comes back";
}

TEST(MainControl, SetupEntriesRewriteTheSettingsAndEscapeDoesNot) {
    MenuHarness h;
    h.keys({kDown, kEnterKey, kEscapeKey});
    runUntilOutOfKeys(h);
    EXPECT_FALSE(h.dir.has("DRIVES.DAT")) << "leaving the setup menu writes nothing";

    h.keys({kEnterKey, kSpaceKey, "e"});
    runUntilOutOfKeys(h);
    EXPECT_EQ(h.state.settings.cdRoot(), "E:\\") << "Space asks for the CD-ROM drive";
    EXPECT_FALSE(h.dir.has("DRIVES.DAT")) << "and then writes nothing";
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1);

    for (int entry = 1; entry <= 3; ++entry) {
        std::filesystem::remove(h.dir.path() / "DRIVES.DAT");
        h.state.settings.setUnpacker("UNZIP" + std::to_string(entry));
        h.keys({kEnterKey});
        if (entry > 1) h.keys({kDown});
        h.keys({kEnterKey, kEscapeKey});
        runUntilOutOfKeys(h);
        EXPECT_EQ(contextNumber(h.state.currentMenu), 3) << "the setup menu comes back after entry " << entry;
        ASSERT_TRUE(h.dir.has("DRIVES.DAT")) << entry;
        EXPECT_NE(h.dir.read("DRIVES.DAT").find("UNZIP" + std::to_string(entry) + "\r\nTYPE\r\n"), std::string::npos);
        h.keys({kEscapeKey});
        runUntilOutOfKeys(h);
    }
}

TEST(MainControl, ExitEntryWritesTheOneLinePlayitAndReturns) {
    MenuHarness h;
    h.dir.write("PLAYIT.BAT", "OLD\r\nLINES\r\n");
    // Up wraps to entry 11, the exit. mainControl returns by itself here, so no OutOfKeys has to
    // be caught.
    h.keys({kUp, kEnterKey});
    mainControl(h.ctx);
    EXPECT_EQ(h.dir.read("PLAYIT.BAT"), "@ECHO               Brellix\r\n");
}

TEST(MainControl, StartsWithFreshEditRowsAndMacros) {
    MenuHarness h;
    // A value left from earlier use must be reset when mainControl starts.
    h.state.editRow[2] = 5;
    h.keys({kUp, kEnterKey});
    mainControl(h.ctx);
    EXPECT_EQ(h.state.editRow[2], 1);
    EXPECT_EQ(h.state.editScreen, 1);
    EXPECT_EQ(h.state.editMacros.size(), 2u);
}

TEST(MainControl, DoomEntryRunsTheLetterGroupMenuAndEscapeReturns) {
    MenuHarness h;
    h.keys({kDown, kDown, kEnterKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 5);
    EXPECT_EQ(h.screen.rowBytes(6).substr(22, 32), "CD ROM DRIVE IS CURRENTLY ON D:\\");
    EXPECT_EQ(h.screen.charAt(8, 21), 16);
    h.keys({kEscapeKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1);
}

}  // namespace
}  // namespace zeph
