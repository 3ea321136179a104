// The game data (IWAD) a mission is played on, found where the ports themselves look, then
// Freedoom's free data. A file counts by its header and directory, not its name: "IWAD", and the
// maps of the full game (a shareware IWAD takes no add-on files, and has no second episode).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/collection_layout.hpp"

namespace zeph::run {

// Whether path is an IWAD holding the full game's maps.
bool isIwadFor(const std::filesystem::path& path, const GameRow& game);
// The folders the ports search, in their order: DOOMWADDIR, DOOMWADPATH's folders, the DOS
// game's own folder when there is one, $XDG_DATA_HOME/games/doom (~/.local/share/games/doom),
// games/doom below each whole folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share when it
// has none), then games/doom3bfg/base/wads below each, then Steam's game folders below
// ~/.steam/root/steamapps/common.
std::vector<std::filesystem::path> iwadFolders(const std::optional<std::filesystem::path>& dosGameFolder);
// The game's own IWAD in the first folder that has one, else Freedoom's for DOOM and DOOM II;
// nothing for HERETIC without its own.
std::optional<std::filesystem::path> findIwad(const GameRow& game, const std::vector<std::filesystem::path>& folders);

}  // namespace zeph::run
