// The shared state of the run: one record whose members carry the names used throughout. All
// numbers start at 0 and all strings empty; start-up sets the rest. Lists indexed from 1 have an
// unused element 0.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "utility/collection_layout.hpp"
#include "utility/help_context.hpp"
#include "utility/picked_line.hpp"
#include "utility/settings.hpp"
#include "utility/welcome_colours.hpp"

namespace zeph {

// How a menu or list was left without a choice; None when something was chosen.
enum class BackOut : int { None = 0, Escape = 1, Space = 2 };

// What a chosen mission, and for DOOM its music and sounds, asks the launch scripts to do.
struct LaunchRequest {
    // The chosen game's row, handed down from the pick to the scripts; none for the solutions.
    const GameRow* game = nullptr;
    std::string gameCdDir;
    std::string groupCdDir;
    PickedLine line;
};

struct State {
    // Colours of ordinary screens.
    int screenFore = 0;
    int screenBack = 0;

    // How panels are drawn: kept from one panel to the next. The welcome screen sets the colours;
    // the effect and frame are set by the welcome screen's sample panel and again by the add-on
    // questions, so until then a monochrome display draws its panels with a blank frame.
    int panelEffect = 0;
    int panelFrame = 0;
    int panelAttr = 0;

    // Menus.
    std::array<int, 7> menuSelection{};  // 1..6
    std::string menuMarker;
    HelpContext currentMenu = HelpContext::None;

    // Drives and directories.
    std::string loggedDrive, loggedDir;
    std::string startDrive, startDir;

    // The settings of DRIVES.DAT.
    Settings settings;

    // Keys and errors.
    int deviceErrorCount = 0;

    // Settings editor.
    int editScreen = 0;
    std::array<int, 14> editRow{};  // 1..13
    std::vector<std::string> editMacros;

    // Mission choice.
    LaunchRequest launch;

    // From the command line: colours that take the welcome screen's place, and whether a launch
    // ends without the DOS text on how to start it (zeph-run plays it instead).
    std::optional<WelcomeColours> startColours;
    bool noClosingText = false;
};

}  // namespace zeph
