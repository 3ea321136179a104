#include <gtest/gtest.h>

#include "control/settings_file.hpp"
#include "shell/startup.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

using test::Harness;
using Values = std::vector<std::string>;

TEST(ReadListItems, FollowsTheReadingRule) {
    struct Case {
        const char* name;
        std::string text;
        Values values;
    };
    // With "A" junk, the value ends at the closing quote, the rest of the line is skipped and B is
    // the next value. The Ctrl+Z literal is split so that the hex escape does not take in the B.
    const Case cases[] = {
        {"one per line", "C:\\DOOM\r\nC:\\DOOM2\r\n", {"C:\\DOOM", "C:\\DOOM2"}},
        {"a comma splits a line", "C:\\DOOM,C:\\DOOM2\r\n", {"C:\\DOOM", "C:\\DOOM2"}},
        {"leading blanks go, trailing stay", "   C:\\X  \r\nY\r\n", {"C:\\X  ", "Y"}},
        {"blanks before a comma stay", "A  ,B\r\n", {"A  ", "B"}},
        {"quotes are not part of the value", "\"D:\\\"\r\nE\r\n", {"D:\\", "E"}},
        {"a quoted value may hold a comma", "\"A,B\",C\r\n", {"A,B", "C"}},
        {"text after a closing quote is dropped", "\"A\" junk\r\nB\r\n", {"A", "B"}},
        {"an empty line is an empty value", "A\r\n\r\nC\r\n", {"A", "", "C"}},
        {"a blank line is an empty value", "A\r\n   \r\nC\r\n", {"A", "", "C"}},
        {"the last line may lack its line end", "A\r\nB", {"A", "B"}},
        {"lines ended by LF alone", "A\nB\n", {"A", "B"}},
        {"Ctrl+Z ends the file",
         "A\r\n\x1a"
         "B\r\n",
         {"A"}},
        {"an empty file has no values", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readListItems(c.text, 10), c.values) << c.name;
}

TEST(ReadListItems, StopsAtTheWantedCountAndCutsLongValues) {
    EXPECT_EQ(readListItems("1\r\n2\r\n3\r\n", 2), (Values{"1", "2"}));
    EXPECT_EQ(readListItems(std::string(300, 'x') + "\r\n", 1)[0].size(), 255u);
}

Values tenValues() {
    return {"C:\\DOOM",  "C:\\DOOM2",   "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D",
            "C:\\SPEAR", "C:\\HERETIC", "D:\\",     "PKUNZIP",     "TYPE"};
}

TEST(SettingsFile, WritingThenReadingGivesTheSameValues) {
    Harness h;
    Values values = tenValues();
    values[3] = "C:\\GAMES\\DESCENT  ";  // trailing blanks survive
    values[5] = "";
    h.state.settings = Settings::fromLines(values);
    writeSettingsFile(h.ctx);
    EXPECT_EQ(h.dir.read("DRIVES.DAT"), test::settingsFileOf(values));
    h.state.settings = {};
    readSettingsFile(h.ctx);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(h.state.settings.value(Setting::inFileOrder()[i]), values[i]) << i + 1;
}

TEST(SettingsFile, LeadingBlanksAreLostOnTheNextRead) {
    Harness h;
    Values values = tenValues();
    values[0] = "  C:\\DOOM";
    h.dir.write("DRIVES.DAT", test::settingsFileOf(values));
    readSettingsFile(h.ctx);
    EXPECT_EQ(h.state.settings.gameFolder(1), "C:\\DOOM");
}

TEST(SettingsFile, AMissingOrShortFileIsAStartupFailureThatSaysWhy) {
    Harness h;
    try {
        readSettingsFile(h.ctx);
        ADD_FAILURE();
    } catch (const StartupFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), "DRIVES.DAT not found in " + h.dir.path().string());
    }
    // What a short file lacks is named, in order, with the defaults as examples.
    const struct {
        std::size_t lines;
        const char* missing;
    } cases[] = {
        {9, "VIEWER FOR CHEATS/HINTS/SOLVES (such as TYPE)"},
        {7,
         "CD-ROM DRIVE (such as D:\\), UNZIP PROGRAM (such as PKUNZIP), VIEWER FOR CHEATS/HINTS/SOLVES (such as "
         "TYPE)"},
    };
    for (const auto& c : cases) {
        Values shorter = tenValues();
        shorter.resize(c.lines);
        h.dir.write("drives.dat", test::settingsFileOf(shorter));
        try {
            readSettingsFile(h.ctx);
            ADD_FAILURE() << c.lines;
        } catch (const StartupFailure& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "DRIVES.DAT in " + h.dir.path().string() + " holds only " + std::to_string(c.lines) +
                          " of its 10 settings. Missing, in this order: " + c.missing +
                          ". Add each on a line of its own at the end of the file, then start zeph again.");
        }
    }
}

}  // namespace
}  // namespace zeph
