/*
 * Holds the table of the seven games and finds a row by number or by short name. Both lookups give
 * out the table's own rows, which last as long as the program, so a caller may keep their address.
 */
#include "launch/games.hpp"

#include <array>

namespace zeph {
namespace {

// The order is part of the data: gameRow goes by position and does not look at the number field,
// so row n must stand at place n.
constexpr std::array<GameRow, 7> kGames = {{
    {1, "DOOM", "DOOM\\", "DOOM", true, true, "", "DOOM!", HelpContext::DoomLists, GameBackup::None, {"*.DSG", ""}},
    {2, "DOOM2", "DOOM2\\", "DOOM2", true, true, "", "DOOM2!", HelpContext::DoomLists, GameBackup::None, {"*.DSG", ""}},
    {3,
     "TRIAD",
     "TRIAD\\",
     "SETUP",
     false,
     false,
     "TRIAD.DAT",
     "RISE OF THE TRIAD!",
     HelpContext::TriadList,
     GameBackup::None,
     {"ROTTGAM?.ROT", ""}},
    {4,
     "DESCENT",
     "DESCENT\\",
     "DESCENT",
     false,
     false,
     "DESCENT.DAT",
     "DESCENT!",
     HelpContext::DescentList,
     GameBackup::None,
     {"*.SG?", ""}},
    {5,
     "WOLF",
     "WOLF\\",
     "WOLF3D",
     false,
     false,
     "WOLF.DAT",
     "WOLFENSTEIN!",
     HelpContext::WolfLists,
     GameBackup::WolfMaps,
     {"SAVEGAM?.WL6", "SAVEGAM?.WL1"}},
    {6,
     "SPEAR",
     "SPEAR\\",
     "SPEAR",
     false,
     false,
     "SPEAR.DAT",
     "SPEAR OF DESTINY!",
     HelpContext::WolfLists,
     GameBackup::SpearMaps,
     {"SAVEGAM?.SOD", ""}},
    {7,
     "HERETIC",
     "HERETIC\\",
     "HERETIC",
     true,
     false,
     "HERETIC.DAT",
     "HERETIC!",
     HelpContext::DoomLists,
     GameBackup::None,
     {"*.HSG", ""}},
}};

}  // namespace

// A number outside 1 to 7 throws std::out_of_range; 0 does too, as -1 becomes a huge index.
const GameRow& gameRow(int number) { return kGames.at(static_cast<std::size_t>(number - 1)); }

const GameRow* gameRowNamed(std::string_view shortName) {
    for (const GameRow& row : kGames) {
        // The comparison is exact, so doom in small letters finds no row.
        if (row.shortName == shortName) return &row;
    }
    return nullptr;
}

}  // namespace zeph
