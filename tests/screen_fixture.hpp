// A context ready for painting menus: frames built, the demo settings, light grey on blue.
#pragma once
#include <fstream>
#include <sstream>

#include "control/main_control.hpp"
#include "shell/startup.hpp"
#include "test_support.hpp"

namespace zeph::test {

struct MenuHarness : Harness {
    explicit MenuHarness(bool colour = true) : Harness(colour) {
        setStartState(ctx);
        startMainControl(state);
        state.panelAttr = 78;
        state.panelFrame = 1;  // as the colour welcome screen leaves it
        const char* values[] = {"C:\\DOOM",  "C:\\DOOM2",   "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D",
                                "C:\\SPEAR", "C:\\HERETIC", "D:\\",     "PKUNZIP",     "TYPE"};
        for (std::size_t i = 0; i < 10; ++i) state.settings.set(Setting::inFileOrder()[i], values[i]);
        screen.setColours(7, 1);
    }
};

// Compares a whole text with tests/golden/NAME.txt. ZEPH_UPDATE_GOLDEN=1 writes the file
// instead, for a person to read and commit.
inline ::testing::AssertionResult matchesGoldenText(const std::string& actual, const std::string& name) {
    const std::string path = std::string(ZEPH_TEST_DIR) + "/golden/" + name + ".txt";
    if (std::getenv("ZEPH_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden file " << path;
    std::ostringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text differs from " << path << ":\n" << actual;
}

// A whole screen, as 25 lines of text.
inline ::testing::AssertionResult matchesGolden(const Screen& screen, const std::string& name) {
    return matchesGoldenText(screen.renderText(), name);
}

}  // namespace zeph::test
