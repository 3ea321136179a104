// The help pages' contexts: where the user is when help is asked for.
#pragma once

namespace zeph {

// Where the user is: the menu, list or settings screen on show. It picks the help page shown
// for it, and a menu's number is also its slot in menuSelection. The numbers are those the help
// pages are filed under; contextNumber gives them.
enum class HelpContext : int {
    None = 0,
    MainMenu = 1,
    HelpMenu = 2,
    SetupMenu = 3,
    LetterGroupHelp = 4,  // the letter-group menu's page is filed under this one
    DoomLists = 5,        // the letter-group menu; DOOM, DOOM2 and HERETIC missions, music, sounds
    SolutionsList = 6,
    GamePathsScreen = 6,
    WolfLists = 7,  // WOLFENSTEIN and SPEAR OF DESTINY
    DescentList = 8,
    ProgramsScreen = 8,
    TriadList = 9,
    GamePathsHelp = 11,  // the game paths screen shows its page under this one
};
constexpr int contextNumber(HelpContext context) { return static_cast<int>(context); }

}  // namespace zeph
