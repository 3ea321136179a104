/*
 * Covers the rules for the ten user settings, from the single value up to the command lines built
 * from them. The first test asks about values alone. The next runs the main menu with one setting
 * spoiled and checks the message, the files and the menu afterwards, so that a refusal is known to
 * come before anything is written. The last works at the length limit, where a value that is well
 * formed can still make a script line too long.
 */
#include <gtest/gtest.h>

#include "catalogue_lines.hpp"
#include "control/main_control.hpp"
#include "launch/chain_checks.hpp"
#include "launch/launch_scripts.hpp"
#include "screen_fixture.hpp"
#include "utility/setting_rules.hpp"

namespace zeph {
namespace {

using test::kEnterKey;
using test::MenuHarness;

TEST(SettingRules, WhatEachSettingMayHold) {
    struct Case {
        int index;
        std::string value;
        bool usable;
    };
    // Indexes 1 to 7 are game folders, 8 is the CD-ROM drive, 9 the unzip program and 10 the
    // viewer. Blanks at the end are accepted, while those in front of a folder are not. The
    // explicit length of 10 keeps the NUL in the HERETIC value; without it the string would end as
    // the usable C:\HER.
    const Case cases[] = {
        {1, "C:\\DOOM", true},
        {2, "e:\\games\\doom2", true},
        {3, "C:\\", true},
        {4, "C:\\DESCENT   ", true},
        {5, "C:\\DOOM >C:\\AUTOEXEC.BAT", false},
        {5, "C:\\WOLF3D\\", false},
        {5, "C:WOLF3D", false},
        {6, "  C:\\SPEAR", false},
        {7, std::string("C:\\HER\0TIC", 10), false},
        {7, "C:\\..\\HERETIC", false},
        {7, "C:\\NUL", false},
        {7, "C:\\TOOLONGNAME", false},
        {1, "", false},
        {1, "   ", false},
        {8, "D:\\", true},
        {8, "d:\\  ", true},
        {8, "D:", false},
        {8, "D:\\CD", false},
        {8, "DD:\\", false},
        {9, "PKUNZIP", true},
        {9, "PKUNZIP -o", true},
        {9, "C:\\TOOLS\\PKUNZIP.EXE -o /D  ", true},
        {9, "TOOLS\\UNZIP", true},
        {9, "\\UNZIP", true},
        {9, "PKUNZIP -", false},
        {9, "PKUNZIP o", false},
        {9, "PKUNZIP -o|DEL", false},
        {9, "PKUNZIP & DEL *.*", false},
        {9, "PK%PATH%", false},
        {9, "C:\\TOOLS\\", false},
        {10, "TYPE", true},
        {10, "TYPE | DEL *.*", false},
        {10, "LIST \"X\"", false},
        {10, "MORE <", false},
        {10, "EDIT^", false},
        {10, "V\tIEW", false},
    };
    for (const Case& c : cases) {
        // An empty answer means that the value may be used; otherwise the answer is the text of
        // the complaint.
        EXPECT_EQ(settingProblem(c.index, c.value).empty(), c.usable) << c.index << ": " << c.value;
    }
    EXPECT_EQ(settingProblem(1, ""), "IS EMPTY");
}

// Chooses a main-menu entry with one setting spoiled and looks at what the chain left.
struct ChainRun : MenuHarness {
    // The whole run happens in the constructor, and the tests then examine what is left in the
    // screen, state and folder. The catalogue member is declared below but has its initial value
    // before this body starts, so it can be written to the files here.
    ChainRun(int entry, int setting, const std::string& value) {
        state.settings[static_cast<std::size_t>(setting)] = value;
        for (const char* name : {"DOOM1-9.DAT", "DOOM21-9.DAT", "TRIAD.DAT", "DESCENT.DAT", "WOLF.DAT", "SPEAR.DAT",
                                 "HERETIC.DAT", "SOLVES.DAT"}) {
            dir.write(name, catalogue);
        }
        // An earlier script with known content shows whether a refused chain has overwritten it.
        dir.write("PLAYIT.BAT", "older\r\n");
        state.menuSelection[1] = entry;
        keys({kEnterKey, kEnterKey, kEnterKey});
        try {
            // The device throws when the scripted keys run out. Catching that here is how the run
            // ends, with the state kept for the checks.
            mainControl(ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    const std::string catalogue = test::crlf({test::missionLine("A.ZIP", ' ', "Alpha", {"A.WAD"})});
};

TEST(SettingRules, AChainWithABadSettingShowsItAndTouchesNothing) {
    struct Case {
        int entry;
        int setting;
        std::string value;
        const char* label;
    };
    // The long DOOM II folder has 83 characters: 3 for the drive, nine names of 8 and eight
    // separators. With the 44 of the longest catalogue values that makes 127, one more than fits.
    const Case cases[] = {
        {7, 5, "C:\\DOOM >C:\\AUTOEXEC.BAT", "PATH FOR WOLFENSTEIN"},
        {10, 10, "TYPE | DEL *.*", "VIEWER FOR CHEATS/HINTS/SOLVES"},
        {9, 7, std::string("C:\\HER\0TIC", 10), "PATH FOR HERETIC"},
        {3, 1, "C:\\" + std::string(400, 'A'), "PATH FOR DOOM"},
        {4, 2, "", "PATH FOR DOOM II"},
        {6, 8, "D:", "CD-ROM DRIVE"},
        {5, 9, "", "UNZIP PROGRAM"},
        {8, 9, "PKUNZIP" + std::string(90, ' ') + "-o", "UNZIP PROGRAM"},
        // Not too long by itself, but with the longest catalogue names the line would be.
        {4, 2,
         "C:\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" +
             std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" +
             std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G'),
         "PATH FOR DOOM II"},
    };
    for (const Case& c : cases) {
        ChainRun run(c.entry, c.setting, c.value);
        EXPECT_NE(run.screen.rowBytes(10).find("THE SETTING " + std::string(c.label) + " CANNOT BE USED:"),
                  std::string::npos)
            << c.label << "\n"
            << run.screen.renderText();
        EXPECT_EQ(run.screen.attrAt(12, 10), run.state.panelAttr) << "in the error colours";
        // At most 60 characters of the value are shown, starting in column 7. Raw bytes are
        // compared, so the NUL in the HERETIC value has to be on the screen as well.
        const std::size_t shown = std::min<std::size_t>(c.value.size(), 60);
        EXPECT_EQ(run.screen.rowBytes(11).substr(6, shown), c.value.substr(0, shown)) << c.label << ": its value";
        EXPECT_EQ(run.dir.read("PLAYIT.BAT"), "older\r\n") << c.label;
        EXPECT_FALSE(run.dir.has("RUNME.BAT")) << c.label;
        for (const char* name : {"TRIAD.DAT", "WOLF.DAT", "SOLVES.DAT", "DOOM1-9.DAT"}) {
            EXPECT_EQ(run.dir.read(name), run.catalogue) << c.label << ": nothing marked";
        }
        EXPECT_EQ(contextNumber(run.state.currentMenu), 1) << c.label << ": back in the main menu after a key";
    }
}

TEST(SettingRules, TheLongestSettingsThatFitStillReachTheScripts) {
    // 44 characters of the longest catalogue values and 82 of the game directory make 126.
    const std::string path = "C:\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') +
        "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" +
        std::string(8, 'G') + "\\" + std::string(8, 'G') + "\\" + std::string(7, 'G');
    ASSERT_EQ(path.size(), 82u);
    MenuHarness h;
    h.state.settings[2] = path;
    EXPECT_FALSE(checkChainSettings(h.state, 2).has_value());
    // One more character gives 83 + 44 = 127, and the same folder is refused.
    h.state.settings[2] = path + "G";
    // The fatal check guards the next line, which reads through the optional.
    ASSERT_TRUE(checkChainSettings(h.state, 2).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 2)->index, 2);
    // Each setting is put back to a short value before the next is stretched, so the reported
    // index can only come from the one under test.
    h.state.settings[2] = "C:\\DOOM2";
    h.state.settings[9] = "PKUNZIP" + std::string(80, ' ') + "-o";
    ASSERT_TRUE(checkChainSettings(h.state, 2).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 2)->index, 9) << "the options are the longer part";
    // The second argument 0 asks about a solution. The 89 characters of the unzip setting are too
    // many for a mission but fit here; the 109 set next do not.
    EXPECT_FALSE(checkChainSettings(h.state, 0).has_value()) << "a solution's lines are shorter";
    h.state.settings[9] = "PKUNZIP" + std::string(100, ' ') + "-o";
    ASSERT_TRUE(checkChainSettings(h.state, 0).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 0)->index, 9);
    h.state.settings[9] = "PKUNZIP";
    // The blanks at the end count towards the length, although settingProblem accepts them in
    // other settings.
    h.state.settings[10] = "LIST" + std::string(120, ' ');
    ASSERT_TRUE(checkChainSettings(h.state, 0).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 0)->index, 10);
    EXPECT_FALSE(checkChainSettings(h.state, 1).has_value()) << "the viewer is not a mission's";
}

}  // namespace
}  // namespace zeph
