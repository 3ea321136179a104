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
        SettingRule rule;
        std::string value;
        bool usable;
    };
    const Case cases[] = {
        {SettingRule::GameFolder, "C:\\DOOM", true},
        {SettingRule::GameFolder, "e:\\games\\doom2", true},
        {SettingRule::GameFolder, "C:\\", true},
        {SettingRule::GameFolder, "C:\\DESCENT   ", true},
        {SettingRule::GameFolder, "C:\\DOOM >C:\\AUTOEXEC.BAT", false},
        {SettingRule::GameFolder, "C:\\WOLF3D\\", false},
        {SettingRule::GameFolder, "C:WOLF3D", false},
        {SettingRule::GameFolder, "  C:\\SPEAR", false},
        {SettingRule::GameFolder, std::string("C:\\HER\0TIC", 10), false},
        {SettingRule::GameFolder, "C:\\..\\HERETIC", false},
        {SettingRule::GameFolder, "C:\\NUL", false},
        {SettingRule::GameFolder, "C:\\TOOLONGNAME", false},
        {SettingRule::GameFolder, "", false},
        {SettingRule::GameFolder, "   ", false},
        {SettingRule::CdRoot, "D:\\", true},
        {SettingRule::CdRoot, "d:\\  ", true},
        {SettingRule::CdRoot, "D:", false},
        {SettingRule::CdRoot, "D:\\CD", false},
        {SettingRule::CdRoot, "DD:\\", false},
        {SettingRule::Program, "PKUNZIP", true},
        {SettingRule::Program, "PKUNZIP -o", true},
        {SettingRule::Program, "C:\\TOOLS\\PKUNZIP.EXE -o /D  ", true},
        {SettingRule::Program, "TOOLS\\UNZIP", true},
        {SettingRule::Program, "\\UNZIP", true},
        {SettingRule::Program, "PKUNZIP -", false},
        {SettingRule::Program, "PKUNZIP o", false},
        {SettingRule::Program, "PKUNZIP -o|DEL", false},
        {SettingRule::Program, "PKUNZIP & DEL *.*", false},
        {SettingRule::Program, "PK%PATH%", false},
        {SettingRule::Program, "C:\\TOOLS\\", false},
        {SettingRule::Program, "TYPE", true},
        {SettingRule::Program, "TYPE | DEL *.*", false},
        {SettingRule::Program, "LIST \"X\"", false},
        {SettingRule::Program, "MORE <", false},
        {SettingRule::Program, "EDIT^", false},
        {SettingRule::Program, "V\tIEW", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingProblem(c.rule, c.value).empty(), c.usable) << static_cast<int>(c.rule) << ": " << c.value;
    }
    EXPECT_EQ(settingProblem(SettingRule::GameFolder, ""), "IS EMPTY");
}

// Chooses a main-menu entry with one setting spoiled and looks at what the chain left.
struct ChainRun : MenuHarness {
    ChainRun(int entry, Setting setting, const std::string& value) {
        state.settings.set(setting, value);
        for (const char* name : {"DOOM1-9.DAT", "DOOM21-9.DAT", "TRIAD.DAT", "DESCENT.DAT", "WOLF.DAT", "SPEAR.DAT",
                                 "HERETIC.DAT", "SOLVES.DAT"}) {
            dir.write(name, catalogue);
        }
        dir.write("PLAYIT.BAT", "older\r\n");
        state.menuSelection[1] = entry;
        keys({kEnterKey, kEnterKey, kEnterKey});
        try {
            mainControl(ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    const std::string catalogue = test::crlf({test::missionLine("A.ZIP", ' ', "Alpha", {"A.WAD"})});
};

TEST(SettingRules, AChainWithABadSettingShowsItAndTouchesNothing) {
    struct Case {
        int entry;
        Setting setting;
        std::string value;
        const char* label;
    };
    const Case cases[] = {
        {7, Setting::gameFolder(5), "C:\\DOOM >C:\\AUTOEXEC.BAT", "PATH FOR WOLFENSTEIN"},
        {10, Setting::viewer(), "TYPE | DEL *.*", "VIEWER FOR CHEATS/HINTS/SOLVES"},
        {9, Setting::gameFolder(7), std::string("C:\\HER\0TIC", 10), "PATH FOR HERETIC"},
        {3, Setting::gameFolder(1), "C:\\" + std::string(400, 'A'), "PATH FOR DOOM"},
        {4, Setting::gameFolder(2), "", "PATH FOR DOOM II"},
        {6, Setting::cdRoot(), "D:", "CD-ROM DRIVE"},
        {5, Setting::unpacker(), "", "UNZIP PROGRAM"},
        {8, Setting::unpacker(), "PKUNZIP" + std::string(90, ' ') + "-o", "UNZIP PROGRAM"},
        // Not too long by itself, but with the longest catalogue names the line would be.
        {4, Setting::gameFolder(2),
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
    h.state.settings.setGameFolder(2, path);
    EXPECT_FALSE(checkChainSettings(h.state, 2).has_value());
    h.state.settings.setGameFolder(2, path + "G");
    ASSERT_TRUE(checkChainSettings(h.state, 2).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 2)->setting, Setting::gameFolder(2));
    h.state.settings.setGameFolder(2, "C:\\DOOM2");
    h.state.settings.setUnpacker("PKUNZIP" + std::string(80, ' ') + "-o");
    ASSERT_TRUE(checkChainSettings(h.state, 2).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 2)->setting, Setting::unpacker()) << "the options are the longer part";
    EXPECT_FALSE(checkChainSettings(h.state, 0).has_value()) << "a solution's lines are shorter";
    h.state.settings.setUnpacker("PKUNZIP" + std::string(100, ' ') + "-o");
    ASSERT_TRUE(checkChainSettings(h.state, 0).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 0)->setting, Setting::unpacker());
    h.state.settings.setUnpacker("PKUNZIP");
    h.state.settings.setViewer("LIST" + std::string(120, ' '));
    ASSERT_TRUE(checkChainSettings(h.state, 0).has_value());
    EXPECT_EQ(checkChainSettings(h.state, 0)->setting, Setting::viewer());
    EXPECT_FALSE(checkChainSettings(h.state, 1).has_value()) << "the viewer is not a mission's";
}

}  // namespace
}  // namespace zeph
