#include <gtest/gtest.h>

#include "control/menu_loop.hpp"
#include "screen_fixture.hpp"
#include "shell/help_source.hpp"
#include "shell/help_viewer.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kF1;
using test::kUp;
using test::MenuHarness;

// A help file whose every page says its own number.
std::string numberedPages() {
    std::string source;
    for (int page = 0; page <= 30; ++page)
        source += "@page " + std::to_string(page) + "\nPAGE " + std::to_string(page) + "\n";
    return buildHelpFile(source).file;
}

// The page on screen: the help panel's first line.
std::string pageShown(const Screen& screen) {
    for (int row = 1; row <= 25; ++row) {
        const std::string text = screen.rowBytes(row);
        const std::size_t at = text.find("PAGE ");
        if (at != std::string::npos) return text.substr(at, text.find(' ', at + 5) - at);
    }
    return "none";
}

TEST(MenuHelp, F1ShowsTheMenusPageForTheHighlightedEntry) {
    struct Case {
        HelpContext menu;
        std::vector<std::string> moves;
        const char* page;
    };
    const Case cases[] = {
        {HelpContext::MainMenu, {}, "PAGE 1"},
        {HelpContext::MainMenu, {kDown, kDown, kDown}, "PAGE 4"},
        {HelpContext::MainMenu, {kUp}, "PAGE 11"},
        {HelpContext::HelpMenu, {}, "PAGE 12"},
        {HelpContext::HelpMenu, {kDown, kDown}, "PAGE 14"},
        {HelpContext::HelpMenu, {kUp}, "PAGE 18"},
        {HelpContext::SetupMenu, {}, "PAGE 19"},
        {HelpContext::SetupMenu, {kUp}, "PAGE 21"},
        {HelpContext::DoomLists, {}, "PAGE 22"},
        {HelpContext::DoomLists, {kDown, kDown, kDown}, "PAGE 22"},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write("ZEPH.HLP", numberedPages());
        h.keys(c.moves);
        h.keys({kF1});
        EXPECT_THROW(runMenu(h.ctx, menuScreen(c.menu)), ScriptedDevice::OutOfKeys);
        EXPECT_EQ(pageShown(h.screen), c.page) << contextNumber(c.menu) << " after " << c.moves.size() << " moves";
        // What the Enter of a help menu entry and the lists' F1 ask for is the same page.
        if (c.menu != HelpContext::DoomLists) {
            EXPECT_EQ("PAGE " + std::to_string(helpPageFor(h.state)), c.page);
        }
    }
}

}  // namespace
}  // namespace zeph
