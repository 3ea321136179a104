// zeph coming back under zeph-run: the colours chosen at the welcome screen travel in the launch
// record and back on the command line, with which start-up skips the welcome screen; a launch
// then ends without the DOS text on how to start it.
#include <gtest/gtest.h>

#include "control/catalogue.hpp"
#include "control/launch_end.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "screen_fixture.hpp"
#include "shell/startup.hpp"
#include "shell/welcome.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/launch_record.hpp"
#include "utility/program_end.hpp"
#include "utility/welcome_colours.hpp"

namespace zeph {
namespace {

using test::MenuHarness;

TEST(WelcomeColours, OnlyPairsTheWelcomeScreenReachesAreTaken) {
    const struct {
        const char* text;
        std::optional<WelcomeColours> colours;
    } cases[] = {
        {"7,1,15,4", WelcomeColours{7, 1, 15, 4}},
        {"7,0,0,7", WelcomeColours{7, 0, 0, 7}},  // monochrome
        {"15,0,14,4", WelcomeColours{15, 0, 14, 4}},
        {"0,7,10,1", WelcomeColours{0, 7, 10, 1}},
        {"", std::nullopt},
        {"7,1,15", std::nullopt},
        {"7,1,15,4,1", std::nullopt},
        {"7,1,15,4,", std::nullopt},
        {",7,1,15,4", std::nullopt},
        {"7,,15,4", std::nullopt},
        {"07,1,15,4", std::nullopt},  // a leading zero
        {"7,1,15,04", std::nullopt},
        {"+7,1,15,4", std::nullopt},  // a sign
        {"-1,1,15,4", std::nullopt},
        {" 7,1,15,4", std::nullopt},   // blanks
        {"7,1,15,4\n", std::nullopt},  // a line end
        {"7;1;15;4", std::nullopt},
        {"16,1,15,4", std::nullopt},  // text beyond 15
        {"7,8,15,4", std::nullopt},   // background beyond 7
        {"7,1,15,8", std::nullopt},
        {"100,1,15,4", std::nullopt},
        {"4294967303,1,15,4", std::nullopt},  // 7 once it wraps
        {"1,1,15,4", std::nullopt},           // text on its own background
        {"9,1,15,4", std::nullopt},           // text the bright form of its background
        {"7,1,12,4", std::nullopt},           // the panel's pair too
        {"7,1,4,4", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseWelcomeColours(c.text), c.colours) << '"' << c.text << '"';
        if (c.colours) {
            EXPECT_EQ(formatWelcomeColours(*c.colours), c.text);
        }
    }
}

TEST(WelcomeColours, StartUpWithColoursSkipsTheWelcomeScreen) {
    static State seen;
    static std::size_t keysRead = 0;
    static MenuHarness* running = nullptr;
    for (const bool colour : {true, false}) {
        MenuHarness h(colour);
        running = &h;
        h.state.panelFrame = 0;
        h.state.startColours = WelcomeColours{14, 2, 11, 5};
        // Any key read before the main menu would be the welcome screen's.
        runStartup(h.ctx,
                   {[](Context&) {},
                    [](Context& ctx) {
                        seen = ctx.state;
                        keysRead = running->device.waits();
                    }});
        EXPECT_EQ(keysRead, 0u) << colour;
        EXPECT_EQ(seen.screenFore, 14);
        EXPECT_EQ(seen.screenBack, 2);
        EXPECT_EQ(seen.panelAttr, packColour(11, 5));
        EXPECT_EQ(seen.panelFrame, colour ? 1 : 0) << "as the welcome screen leaves the panels";
        EXPECT_EQ(chosenColours(seen), h.state.startColours);
    }
    running = nullptr;
}

TEST(WelcomeColours, TheLaunchRecordCarriesThemAndTheMissionsTitle) {
    MenuHarness h;
    h.state.screenFore = 15;
    h.state.panelAttr = packColour(0, 3);
    h.state.launch.game = &gameRow(2);
    h.state.launch.gameCdDir = "DOOM2\\";
    h.state.launch.groupCdDir = "WADS-S-U\\";
    h.state.launch.line = readPickedLine(
        missionLine("SEVENTH.ZIP", ' ', "SEVENTH HEAVEN \x84 - A map by M\x81ller - and more", {"SEVENTH.WAD"}), 10);
    const LaunchRecord record = missionRecord(h.state, h.state.launch);
    EXPECT_EQ(record.title, "SEVENTH HEAVEN \x84") << "the title alone, as the builder begins the description";
    EXPECT_EQ(record.colours, (WelcomeColours{15, 1, 0, 3}));
    std::string why;
    const std::optional<LaunchRecord> read = parseLaunchRecord(formatLaunchRecord(record), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->title, record.title);
    EXPECT_EQ(read->colours, record.colours);

    h.state.launch.line.archive = "CHEATS.TXT";
    EXPECT_EQ(solutionRecord(h.state, h.state.launch.line).colours, record.colours)
        << "the loader comes back after a solution too";
}

TEST(WelcomeColours, AHostileTitleOrColoursInTheRecordIsRefused) {
    const std::string base =
        "id = 1\r\nkind = mission\r\ngame = DOOM2\r\ngame_folder = C:\\DOOM2\r\n"
        "archive = DOOM2\\WADS-A-C\\CANYON.ZIP\r\nfile = CANYON.WAD\r\n";
    std::string why;
    ASSERT_TRUE(parseLaunchRecord(base + "title = CANYON RUN = 100% fun\r\ncolours = 7,1,15,4\r\n", why)) << why;
    const struct {
        const char* name;
        std::string lines;
        const char* why;
    } cases[] = {
        {"an escape in the title", "title = CANYON \x1b]0;owned\x07\r\n", "title is not"},
        {"a delete in the title", "title = CANYON\x7f\r\n", "title is not"},
        {"a title longer than the list shows", "title = " + std::string(kShownDescription + 1, 'A') + "\r\n",
         "title is not"},
        {"the title twice", "title = A\r\ntitle = B\r\n", "title is given twice"},
        {"colours out of range", "colours = 7,1,15,9\r\n", "colours is not"},
        {"colours unreadable", "colours = 7,7,15,4\r\n", "colours is not"},
        {"three colours", "colours = 7,1,15\r\n", "colours is not"},
        {"colours twice", "colours = 7,1,15,4\r\ncolours = 7,1,15,4\r\n", "colours is given twice"},
    };
    for (const auto& c : cases) {
        why.clear();
        EXPECT_FALSE(parseLaunchRecord(base + c.lines, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

TEST(WelcomeColours, UnderZephRunALaunchEndsWithoutTheDosText) {
    for (const bool quiet : {false, true}) {
        MenuHarness h;
        h.state.noClosingText = quiet;
        h.state.launch.line.archive = "LUNA.ZIP";
        h.state.launch.game = &gameRow(4);
        h.state.launch.gameCdDir = "DESCENT\\";
        h.state.launch.line.stem = "LUNA.";
        h.state.launch.line.files[1] = "LUNA.HOG";
        EXPECT_THROW(launchMission(h.ctx), ProgramEnd);
        EXPECT_TRUE(h.dir.has("PLAYIT.BAT")) << quiet;
        bool advice = false;
        for (int row = 1; row <= 25; ++row)
            advice = advice || h.screen.rowText(row).find("PLAYIT") != std::string::npos;
        EXPECT_EQ(advice, !quiet);
    }
}

}  // namespace
}  // namespace zeph
