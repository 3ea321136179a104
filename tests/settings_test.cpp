#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.hpp"
#include "utility/settings.hpp"

namespace zeph {
namespace {

// A DRIVES.DAT whose every line is told apart: LINE1 to LINE10.
std::vector<std::string> numberedLines() {
    std::vector<std::string> lines;
    for (int n = 1; n <= 10; ++n) lines.push_back("LINE" + std::to_string(n));
    return lines;
}

TEST(Settings, EachNameIsItsLineOfDrivesDat) {
    struct Case {
        Setting setting;
        const char* line;
        std::string_view label;
        SettingRule rule;
    };
    const Case cases[] = {
        {Setting::gameFolder(1), "LINE1", "PATH FOR DOOM", SettingRule::GameFolder},
        {Setting::gameFolder(2), "LINE2", "PATH FOR DOOM II", SettingRule::GameFolder},
        {Setting::gameFolder(3), "LINE3", "PATH FOR RISE OF THE TRIAD", SettingRule::GameFolder},
        {Setting::gameFolder(4), "LINE4", "PATH FOR DESCENT", SettingRule::GameFolder},
        {Setting::gameFolder(5), "LINE5", "PATH FOR WOLFENSTEIN", SettingRule::GameFolder},
        {Setting::gameFolder(6), "LINE6", "PATH FOR SPEAR OF DESTINY", SettingRule::GameFolder},
        {Setting::gameFolder(7), "LINE7", "PATH FOR HERETIC", SettingRule::GameFolder},
        {Setting::cdRoot(), "LINE8", "CD-ROM DRIVE", SettingRule::CdRoot},
        {Setting::unpacker(), "LINE9", "UNZIP PROGRAM", SettingRule::Program},
        {Setting::viewer(), "LINE10", "VIEWER FOR CHEATS/HINTS/SOLVES", SettingRule::Program},
    };
    const Settings settings = Settings::fromLines(numberedLines());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(settings.value(c.setting), c.line) << c.label;
        EXPECT_EQ(c.setting.label(), c.label);
        EXPECT_EQ(c.setting.rule(), c.rule) << c.label;
        EXPECT_EQ(Setting::inFileOrder()[i], c.setting) << c.label;
        if (i < 7) {
            EXPECT_EQ(Setting::gameFolders()[i], c.setting) << c.label;
        }
    }
    EXPECT_EQ(settings.gameFolder(4), "LINE4");
    EXPECT_EQ(settings.cdRoot(), "LINE8");
    EXPECT_EQ(settings.unpacker(), "LINE9");
    EXPECT_EQ(settings.viewer(), "LINE10");
    EXPECT_EQ(settings.fileText(), test::settingsFileOf(numberedLines())) << "written back in the same order";
}

TEST(Settings, SettersChangeOnlyTheirOwnLine) {
    Settings settings = Settings::fromLines(numberedLines());
    settings.setGameFolder(7, "C:\\HERETIC");
    settings.setCdRoot("E:\\");
    settings.setUnpacker("UNZIP -o");
    settings.setViewer("");
    std::vector<std::string> expected = numberedLines();
    expected[6] = "C:\\HERETIC";
    expected[7] = "E:\\";
    expected[8] = "UNZIP -o";
    expected[9] = "";
    EXPECT_EQ(settings.fileText(), test::settingsFileOf(expected));
}

TEST(Settings, LinesBeyondTheTenOrMissingAndGamesOutsideTheTable) {
    std::vector<std::string> lines = numberedLines();
    lines.emplace_back("ELEVENTH");
    EXPECT_EQ(Settings::fromLines(lines).fileText(), test::settingsFileOf(numberedLines()))
        << "the eleventh is not kept";
    lines.resize(3);
    const Settings few = Settings::fromLines(lines);
    EXPECT_EQ(few.gameFolder(3), "LINE3");
    EXPECT_EQ(few.gameFolder(4), "");
    EXPECT_EQ(few.viewer(), "");
    for (int game : {0, 8, -1}) EXPECT_THROW((void)Setting::gameFolder(game), std::out_of_range) << game;
    EXPECT_THROW((void)few.gameFolder(8), std::out_of_range) << "not the CD-ROM root, which follows the games";
}

TEST(Settings, ANewCollectionGetsTheDefaults) {
    EXPECT_EQ(defaultSettingsText(),
              "C:\\DOOM\r\nC:\\DOOM2\r\nC:\\ROTT\r\nC:\\DESCENT\r\nC:\\WOLF3D\r\nC:\\SPEAR\r\nC:\\HERETIC\r\n"
              "D:\\\r\nPKUNZIP\r\nTYPE\r\n");
}

}  // namespace
}  // namespace zeph
