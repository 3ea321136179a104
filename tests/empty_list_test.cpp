#include <gtest/gtest.h>

#include "catalogue_lines.hpp"
#include "control/main_control.hpp"
#include "screen_fixture.hpp"
#include "utility/collection_layout.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kUp;
using test::MenuHarness;

void runUntilOutOfKeys(MenuHarness& h) {
    try {
        mainControl(h.ctx);
        FAIL() << "mainControl returned";
    } catch (const ScriptedDevice::OutOfKeys&) {}
}

bool shows(const MenuHarness& h, const std::string& text) {
    return h.screen.renderText().find(text) != std::string::npos;
}

struct EmptyCase {
    const char* name;
    std::vector<std::string> toList;
    std::string catalogue;
    std::string contents;
    std::string lines;
    int menuAfter;  // the menu the panel's key leads back to
};

TEST(EmptyList, SaysSoAndAnyKeyGoesBackWithNothingWritten) {
    const std::vector<std::string> toWolf = {kDown, kDown, kDown, kDown, kDown, kDown, kEnterKey};
    // clang-format off
    const EmptyCase cases[] = {
        {.name = "a game's own catalogue", .toList = toWolf,
         .catalogue = "WOLF.DAT",    .contents = "", .lines = "missions",  .menuAfter = 1},
        {.name = "a DOOM letter group",    .toList = {kDown, kDown, kEnterKey, kEnterKey},
         .catalogue = "DOOM1-9.DAT", .contents = "", .lines = "missions",  .menuAfter = 5},
        {.name = "the solutions",          .toList = {kUp, kUp, kEnterKey},
         .catalogue = "SOLVES.DAT",  .contents = "", .lines = "solutions", .menuAfter = 1},
    };
    // clang-format on
    for (const EmptyCase& c : cases) {
        MenuHarness h;
        h.dir.write(c.catalogue, c.contents);
        h.keys(c.toList);
        runUntilOutOfKeys(h);
        EXPECT_EQ(h.screen.rowBytes(10).substr(33, 14), "[ Empty List ]") << c.name;
        const std::string says = "There are no " + c.lines + " in this list yet.";
        EXPECT_EQ(h.screen.rowBytes(11).substr(8, says.size()), says) << c.name;
        EXPECT_EQ(h.screen.rowBytes(12).substr(8, 63),
                  "zeph-make-collection adds them from a folder of level archives.")
            << c.name;
        EXPECT_EQ(h.screen.attrAt(11, 12), 78) << c.name << ": in the panel colours";
        EXPECT_FALSE(shows(h, "Mission Description")) << c.name << ": no empty pick list";
        EXPECT_FALSE(shows(h, "HIT RETURN TO SELECT DESCRIPTION")) << c.name;

        MenuHarness back;
        back.dir.write(c.catalogue, c.contents);
        const auto before = back.dir.names();
        back.keys(c.toList);
        back.keys({kEnterKey});  // as any other key: there is nothing to choose
        runUntilOutOfKeys(back);
        EXPECT_EQ(contextNumber(back.state.currentMenu), c.menuAfter) << c.name;
        EXPECT_FALSE(shows(back, "in this list yet")) << c.name << ": the menu is painted again";
        EXPECT_EQ(back.dir.names(), before) << c.name << ": nothing written";
        EXPECT_EQ(back.dir.read(c.catalogue), c.contents) << c.name << ": nothing marked";
    }
}

// The panel over the menu the user came from, as the program's other messages are shown.
TEST(EmptyList, ThePanelLiesOverTheLetterGroupMenu) {
    MenuHarness h;
    h.dir.write("DOOM1-9.DAT", "");
    h.keys({kDown, kDown, kEnterKey, kEnterKey});
    runUntilOutOfKeys(h);
    EXPECT_TRUE(test::matchesGolden(h.screen, "empty_list"));
}

// Back among the letter groups, another group's missions can be picked at once.
TEST(EmptyList, AfterAnEmptyLetterGroupAnotherCanBeChosen) {
    MenuHarness h;
    h.dir.write("DOOM1-9.DAT", "");
    h.dir.write("DOOMA-C.DAT", test::crlf({test::missionLine("D.ZIP", ' ', "Delta depot", {"D.WAD"})}));
    h.keys({kDown, kDown, kEnterKey, kEnterKey, "x", kDown, kEnterKey});
    runUntilOutOfKeys(h);
    EXPECT_TRUE(shows(h, "Delta depot"));
    EXPECT_TRUE(shows(h, "HIT RETURN TO SELECT DESCRIPTION"));
    h.keys({kEscapeKey});
    runUntilOutOfKeys(h);
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1) << "Escape in a list with lines leads to the main menu";
}

}  // namespace
}  // namespace zeph
