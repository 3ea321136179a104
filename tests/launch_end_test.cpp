#include <gtest/gtest.h>

#include "control/launch_end.hpp"
#include "screen_fixture.hpp"
#include "utility/dos_error.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::MenuHarness;

void chooseLuna(State& s) {
    s.launch.game = &gameRow(4);
    s.launch.gameCdDir = "DESCENT\\";
    s.launch.line.archive = "LUNA.ZIP";
    s.launch.line.stem = "LUNA.";
    s.launch.line.files[1] = "LUNA.HOG";
}

void chooseHints(State& s) {
    s.launch.line.archive = "HINTS.ZIP";
    s.launch.line.stem = "HINTS.";
    s.launch.line.files[1] = "DOOM.TXT";
}

// The program ends once its files are in place: status 0, which says nothing went wrong.
int endStatus(void (*launch)(Context&), Context& ctx) {
    try {
        launch(ctx);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    ADD_FAILURE() << "the launch returned";
    return -1;
}

TEST(LaunchEnd, AMissionIsWrittenThenTheClosingTextIsShownAndTheProgramEnds) {
    MenuHarness h;
    chooseLuna(h.state);
    EXPECT_EQ(endStatus(launchMission, h.ctx), 0);
    for (const char* file : {"PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", "ZEPHLAST.INI"}) EXPECT_TRUE(h.dir.has(file));
    EXPECT_EQ(h.screen.rowText(4).substr(0, 63), "If for some reason the program does not play, do the following:");
    EXPECT_EQ(h.screen.rowText(6).substr(0, 59), "To start the game, just type PLAYIT and hit your enter key!");
    EXPECT_EQ(h.screen.rowText(7).substr(0, 26), "Hope you have fun playing!");
    EXPECT_NE(h.screen.rowText(10).find("BRELLIX"), std::string::npos);
    EXPECT_EQ(h.screen.cursorRow(), 11);
}

TEST(LaunchEnd, ASolutionIsWrittenAndTheProgramEndsAtOnceLeavingTheScreen) {
    MenuHarness h;
    chooseHints(h.state);
    h.screen.moveCursor(5, 5);
    h.screen.writeText("picker screen");
    EXPECT_EQ(endStatus(launchSolution, h.ctx), 0);
    EXPECT_EQ(h.dir.read("PLAYIT.BAT"),
              "PKUNZIP D:\\SOLVES\\HINTS. DOOM.TXT\r\nTYPE DOOM.TXT |MORE\r\nDEL DOOM.TXT\r\nZEPH.BAT\r\n");
    EXPECT_TRUE(h.dir.has("ZEPHLAST.INI"));
    EXPECT_EQ(h.screen.rowBytes(5).substr(4, 13), "picker screen") << "the screen is left as it was";
}

// A line the writer refuses ends nothing: its error goes to the handler, over the screen as it
// was, and no file or closing text is left behind.
TEST(LaunchEnd, ARefusedLineNeitherShowsTheClosingTextNorEnds) {
    const struct {
        const char* what;
        void (*choose)(State&);
        void (*launch)(Context&);
    } cases[] = {
        {"a mission", chooseLuna, launchMission},
        {"a solution", chooseHints, launchSolution},
    };
    for (const auto& c : cases) {
        MenuHarness h;
        c.choose(h.state);
        h.state.launch.line.files[1] = "DOOM.EXE";
        try {
            c.launch(h.ctx);
            ADD_FAILURE() << c.what << " was launched";
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 52) << c.what;
        }
        EXPECT_TRUE(h.dir.names().empty()) << c.what;
        EXPECT_EQ(h.screen.renderText().find("PLAYIT"), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace zeph
