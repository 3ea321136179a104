// The seven games, one row each: what the menus, the picker and the batch files need of a game
// is asked of its row, never of its name.
#pragma once
#include <array>
#include <string_view>

#include "shell/state.hpp"

namespace zeph {

// What a game's batch files keep aside while a mission is played.
enum class GameBackup { None, WolfMaps, SpearMaps };

struct GameRow {
    int number;                  // its place in the main menu's games and in DRIVES.DAT
    std::string_view shortName;  // DOOM, DOOM2, TRIAD, ...
    std::string_view cdDir;      // its folder on the CD-ROM, ending in a backslash
    std::string_view command;    // the program that starts it
    bool takesFiles;             // started with -FILE and the mission's files (or @FILE)
    bool letterGroups;           // missions in letter-group catalogues, ten files, music and sounds
    std::string_view catalogue;  // its one catalogue, when it has no letter groups
    std::string_view pickerTitle;
    HelpContext helpContext;  // while its missions are picked
    GameBackup backup;
    // Its saved games as DOS wildcards: they wait in the save folder while a mission is played.
    std::array<std::string_view, 2> saves;
};

// Game 1 (DOOM) to 7 (HERETIC).
const GameRow& gameRow(int number);
// The row of a short name, exactly as the launch request holds it; nullptr for none.
const GameRow* gameRowNamed(std::string_view shortName);

}  // namespace zeph
