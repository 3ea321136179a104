#include <gtest/gtest.h>

#include "catalogue_lines.hpp"
#include "control/add_on_choice.hpp"
#include "screen_fixture.hpp"
#include "shell/help_viewer.hpp"
#include "shell/welcome.hpp"
#include "utility/collection_layout.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::addOnLine;
using test::crlf;
using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kF1;
using test::MenuHarness;

struct AddOnHarness : MenuHarness {
    explicit AddOnHarness(const std::string& game = "DOOM") {
        const std::string number = game == "DOOM" ? "1" : "2";
        state.launch.line.archive = "MAP.ZIP";
        state.launch.game = &gameRow(game == "DOOM" ? 1 : 2);
        state.launch.groupCdDir = "WADS-A-C\\";
        state.launch.line.stem = "MAP.";
        state.launch.line.files[1] = "MAP.WAD";
        dir.write("MUSIC" + number + ".DAT",
                  crlf({addOnLine("TUNES.ZIP", ' ', "Loud tunes", "MUSIC", "TUNES.WAD"),
                        addOnLine("DUMMY.ZIP", ' ', "Quiet", "MUSIC", "HUSH.WAD")}));
        dir.write("SOUNDS" + number + ".DAT", crlf({addOnLine("BOOM.ZIP", ' ', "Big booms", "SOUNDS\\D", "BOOM.WAD")}));
    }
    // Runs the questions; true when they ended in the launch.
    bool run() {
        try {
            chooseAddOns(ctx);
        } catch (const ProgramEnd&) {
            return true;
        } catch (const ScriptedDevice::OutOfKeys&) {}
        return false;
    }
};

TEST(AddOnChoice, NoMusicThenSoundsKeepsTheMusicPanelOnScreen) {
    AddOnHarness h;
    // The one key answers the music question; the run then stops at the sound question with both
    // panels showing.
    h.keys({"n"});
    h.run();
    // Columns here count from 1, while substr() below counts from 0, so byte 11 of a row is column
    // 12.
    EXPECT_EQ(h.screen.charAt(5, 10), 201) << "the music panel on rows 5 to 9";
    EXPECT_EQ(h.screen.charAt(9, 69), 188);
    EXPECT_EQ(h.screen.rowBytes(6).substr(11, 51), "Would you like to play this mission with new music?");
    EXPECT_EQ(h.screen.rowBytes(7).substr(11, 43), "Hit the Y key for Yes, any other key for No");
    EXPECT_EQ(h.screen.rowBytes(8).substr(11, 37), "Hit Escape key to return to main menu");
    EXPECT_EQ(h.screen.rowBytes(5).substr(24, 30), "[ Answer Y for Yes, N for No ]");
    EXPECT_EQ(h.screen.charAt(14, 10), 201) << "and the sound panel on rows 14 to 18";
    EXPECT_EQ(h.screen.rowBytes(15).substr(11, 51), "Would you like to play this mission with new sound?");
    EXPECT_EQ(h.screen.attrAt(15, 12), 78);
}

TEST(AddOnChoice, AnswersAndPicksFillOnlyWhatWasChosen) {
    struct Case {
        std::vector<std::string> keys;
        std::string music, sound;
    };
    const Case cases[] = {
        {{"N", "y", kEnterKey}, "", "BOOM.WAD"},
        {{"Y", kDown, kEnterKey, "n"}, "HUSH.WAD", ""},
        {{"y", kEnterKey, "Y", kEnterKey}, "TUNES.WAD", "BOOM.WAD"},
        {{kF1, extendedKey(ScanCode::Up)}, "", ""},  // extended keys count as No
    };
    for (const Case& c : cases) {
        AddOnHarness h;
        h.keys(c.keys);
        ASSERT_TRUE(h.run()) << c.keys.size();
        EXPECT_EQ(h.state.launch.line.music.file, c.music);
        EXPECT_EQ(h.state.launch.line.sound.file, c.sound);
        EXPECT_EQ(h.state.launch.gameCdDir, "DOOM\\");
        EXPECT_EQ(h.state.launch.gameCdDir, "DOOM\\");
        EXPECT_TRUE(h.dir.has("PLAYIT.BAT"));
    }
}

TEST(AddOnChoice, YesToMusicClearsTheScreenBeforeTheSoundQuestion) {
    AddOnHarness h;
    h.keys({"y", kEnterKey});
    h.run();
    EXPECT_EQ(h.screen.rowBytes(6), std::string(80, ' ')) << "the music pick's screen is gone";
    EXPECT_EQ(h.screen.rowBytes(15).substr(11, 51), "Would you like to play this mission with new sound?");
    // Picking also changes the catalogue file: byte 12 of its first line, the one Enter took, must
    // now hold an asterisk.
    EXPECT_EQ(h.dir.read("MUSIC1.DAT")[12], '*');
}

TEST(AddOnChoice, EscapeAnywhereReturnsWithNothingWritten) {
    // The four ways out are the music question, the sound question, the music list and the sound
    // list.
    const std::vector<std::vector<std::string>> roads = {
        {kEscapeKey}, {"n", kEscapeKey}, {"y", kEscapeKey}, {"n", "y", kEscapeKey}};
    for (const auto& keys : roads) {
        AddOnHarness h;
        const auto before = h.dir.names();
        h.keys(keys);
        EXPECT_FALSE(h.run());
        EXPECT_EQ(h.dir.names(), before) << "no batch file";
        // With no keys left over, Escape was reached in every case and not cut off by an earlier
        // return.
        EXPECT_EQ(h.device.keysLeft(), 0u);
    }
}

TEST(AddOnChoice, AnAbandonedAttemptLeavesNoAddOnBehind) {
    AddOnHarness h;
    h.keys({"y", kEnterKey, kEscapeKey});  // music chosen, then Escape at the sound question
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.state.launch.line.music.file, "TUNES.WAD");
    h.keys({"n", "n"});
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.state.launch.line.music.file, "");
    EXPECT_EQ(h.dir.read("PLAYIT.BAT").find("TUNES"), std::string::npos);
}

TEST(AddOnChoice, Doom2UsesItsOwnCataloguesAndGame) {
    AddOnHarness h("DOOM2");
    h.keys({"y", kEnterKey, "y"});
    EXPECT_FALSE(h.run());
    EXPECT_NE(h.screen.renderText().find("Big booms"), std::string::npos) << "SOUNDS2.DAT's line is picked from";
    EXPECT_NE(h.screen.rowBytes(24).find("THESE DESCRIPTIONS ARE FOR DOOM2!"), std::string::npos);
    EXPECT_EQ(h.state.launch.line.music.file, "TUNES.WAD");
    h.keys({kEscapeKey});
    h.run();
    h.keys({"n", "n"});
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.state.launch.gameCdDir, "DOOM2\\");
    EXPECT_EQ(h.state.launch.gameCdDir, "DOOM2\\");
}

// Each kind picks from its own catalogue and fills its own add-on of the line.
TEST(AddOnChoice, EachKindPicksAndFillsItsOwn) {
    const struct {
        AddOn kind;
        const char* catalogue;
        std::string music, sound;
    } cases[] = {
        {AddOn::Music, "MUSIC1.DAT", "TUNES.WAD", ""},
        {AddOn::Sound, "SOUNDS1.DAT", "", "BOOM.WAD"},
    };
    for (const auto& c : cases) {
        AddOnHarness h;
        h.keys({"y", kEnterKey});
        EXPECT_EQ(askAddOn(h.ctx, c.kind, 0), Answer::Picked) << c.catalogue;
        EXPECT_EQ(h.dir.read(c.catalogue)[12], '*') << c.catalogue << " is the one marked";
        EXPECT_EQ(h.state.launch.line.music.file, c.music) << c.catalogue;
        EXPECT_EQ(h.state.launch.line.sound.file, c.sound) << c.catalogue;
    }
}

// A question whose catalogue has no line to pick is not asked: the chain goes on as after N.
TEST(AddOnChoice, AQuestionWithNothingToChooseIsNotAsked) {
    struct Case {
        const char* name;
        std::string emptied;
        bool removed;
        std::vector<std::string> keys;
        std::string music, sound;
    };
    const Case cases[] = {
        {"no music", "MUSIC1.DAT", false, {"y", kEnterKey}, "", "BOOM.WAD"},
        {"no music catalogue at all", "MUSIC1.DAT", true, {"y", kEnterKey}, "", "BOOM.WAD"},
        {"no sounds", "SOUNDS1.DAT", false, {"y", kEnterKey}, "TUNES.WAD", ""},
    };
    for (const Case& c : cases) {
        AddOnHarness h;
        if (c.removed) {
            std::filesystem::remove(h.dir.path() / c.emptied);
        } else {
            h.dir.write(c.emptied, "");
        }
        h.keys(c.keys);
        ASSERT_TRUE(h.run()) << c.name << ": launched";
        EXPECT_EQ(h.device.keysLeft(), 0u) << c.name;
        EXPECT_EQ(h.state.launch.line.music.file, c.music) << c.name;
        EXPECT_EQ(h.state.launch.line.sound.file, c.sound) << c.name;
        EXPECT_TRUE(h.dir.has("PLAYIT.BAT")) << c.name;
    }
    AddOnHarness h;
    h.dir.write("MUSIC1.DAT", "");
    h.dir.write("SOUNDS1.DAT", "");
    EXPECT_TRUE(h.run()) << "neither asked: launched without a key";
}

// On a monochrome display the welcome screen sets no panel frame, so panels are drawn with a
// blank one until the first add-on question sets it; from then on they are framed.
TEST(AddOnChoice, MonochromePanelsGetTheirFrameFromTheFirstQuestion) {
    MenuHarness h(false);
    h.state.panelEffect = h.state.panelFrame = 0;  // as start-up leaves them
    showWelcome(h.ctx);
    h.keys({"x"});
    showHelp(h.ctx);  // no help file in the folder: its panel
    EXPECT_TRUE(test::matchesGolden(h.screen, "monochrome_panel_before_add_on"));
    h.state.launch.game = &gameRow(1);
    h.dir.write("MUSIC1.DAT", crlf({addOnLine("TUNES.ZIP", ' ', "Loud tunes", "MUSIC", "TUNES.WAD")}));
    h.keys({"n"});
    askAddOn(h.ctx, AddOn::Music, 0);
    h.keys({"x"});
    showHelp(h.ctx);
    EXPECT_TRUE(test::matchesGolden(h.screen, "monochrome_panel_after_add_on"));
}

}  // namespace
}  // namespace zeph
