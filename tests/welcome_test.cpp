/*
 * Plays keys through showWelcome, which first sets the screen's colours and then the panel's, and
 * checks the chosen attributes. Left and Right step the text colour, Up and Down the background.
 * An attribute is background * 16 + text, so yellow on red is 4 * 16 + 14 = 78. Pairs that cannot
 * be read are stepped over, in both choices.
 */
#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "shell/welcome.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kLeft;
using test::kRight;
using test::kUp;
using test::MenuHarness;

// Without colour the scheme is set at once and no key is waited for. The panel gets 7 * 16 + 0 =
// 112, the screen's 7 on 0 reversed.
TEST(Welcome, MonochromeShowsNothingAndFixesTheScheme) {
    MenuHarness h(false);
    showWelcome(h.ctx);
    EXPECT_EQ(h.device.waits(), 0u);
    EXPECT_EQ(h.state.screenFore, 7);
    EXPECT_EQ(h.state.screenBack, 0);
    EXPECT_EQ(h.state.panelAttr, 112);
}

TEST(Welcome, ScreenColoursStepOnlyThroughReadablePairs) {
    struct Case {
        std::vector<std::string> keys;
        int fore, back;
    };
    // M, K, H and P are the second bytes of the extended codes for Right, Left, Up and Down, so
    // that row goes 8 on 1, 7 on 1, 7 on 0 and back to 7 on 1.
    const Case cases[] = {
        {{kRight}, 8, 1},
        {{kRight, kRight}, 10, 1},  // 9 on 1 is the bright form of the background
        {{kLeft}, 6, 1},
        {{kUp}, 7, 0},
        {{kUp, kUp}, 7, 6},                                          // wraps from 0 to 7, where 7 on 7 is skipped
        {{kDown, kDown, kDown, kDown, kDown, kDown}, 7, 0},          // 2 3 4 5 6, skips 7, to 0
        {{"M", "K", "H", "P"}, 7, 1},                                // capital letters act as the arrows
        {{kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, 15, 1},  // 6 5 4 3 2, skips 1 to 0, wraps to 15
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.screenFore = 7;
        h.state.screenBack = 1;
        h.keys(c.keys);
        // Escape ends the screen's colours and Enter the panel's. With no arrow in between, the
        // panel keeps 78.
        h.keys({kEscapeKey, kEnterKey});
        showWelcome(h.ctx);
        EXPECT_EQ(h.state.screenFore, c.fore) << c.keys.size();
        EXPECT_EQ(h.state.screenBack, c.back) << c.keys.size();
        EXPECT_EQ(h.state.panelAttr, 78);
        EXPECT_EQ(h.screen.attrAt(1, 1), packColour(c.fore, c.back)) << "redrawn in the new colours";
    }
}

TEST(Welcome, WelcomeScreenAndPanelSample) {
    MenuHarness h;
    // A single Enter reaches the panel's colours, where the keys run out and leave the sample on
    // the screen.
    h.keys({kEnterKey});
    try {
        showWelcome(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_TRUE(test::matchesGolden(h.screen, "welcome_panel"));
    EXPECT_EQ(h.screen.attrAt(5, 15), packColour(7, 1));
    EXPECT_EQ(h.screen.attrAt(12, 12), 78);
    EXPECT_EQ(h.screen.currentAttr(), 78) << "the panel's colours are current";
}

TEST(Welcome, PanelColoursStartYellowOnRedAndStep) {
    struct Case {
        std::vector<std::string> keys;
        int attr;
    };
    const Case cases[] = {
        {{}, 78},
        {{kDown}, 94},  // yellow on magenta
        {{kUp}, packColour(14, 3)},
        {{kRight}, packColour(15, 4)},
        {{kRight, kRight}, packColour(0, 4)},
        {{kLeft}, packColour(13, 4)},
        {{kLeft, kLeft}, packColour(11, 4)},  // 12 on 4 is the bright form of red
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.screenFore = 7;
        h.state.screenBack = 1;
        // Enter and Escape come in the other order here, so between them the tests show that
        // either key ends either choice.
        h.keys({kEnterKey});
        h.keys(c.keys);
        h.keys({kEscapeKey});
        showWelcome(h.ctx);
        EXPECT_EQ(h.state.panelAttr, c.attr) << c.keys.size();
        EXPECT_EQ(h.screen.attrAt(12, 40), c.attr);
        EXPECT_EQ(h.state.screenFore, 7);
        EXPECT_EQ(h.state.screenBack, 1);
    }
}

}  // namespace
}  // namespace zeph
