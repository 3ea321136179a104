#include "run/iwad_search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "utility/text.hpp"
#include "utility/wad_maps.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// The lump names of an IWAD's directory; empty for a file that is no IWAD.
std::vector<std::string> iwadLumps(const fs::path& path) {
    const WadDirectory directory = wadDirectory(FileBytes(path));
    if (!directory.iwad) return {};
    std::vector<std::string> names;
    for (const Lump& lump : directory.lumps) names.push_back(lump.name);
    return names;
}

std::vector<std::string> present(const std::array<std::string_view, 2>& names) {
    std::vector<std::string> out;
    for (std::string_view name : names) {
        if (!name.empty()) out.emplace_back(name);
    }
    return out;
}

void addFolders(std::vector<fs::path>& folders, const char* list) {
    for (const std::string& folder : splitOn(list != nullptr ? list : "", ':')) {
        if (!folder.empty()) folders.emplace_back(folder);
    }
}

// A relative folder would be one of the collection's, where zeph-run runs: only whole ones count.
std::vector<fs::path> wholeFolders(const char* list) {
    std::vector<fs::path> folders;
    for (const std::string& folder : splitOn(list != nullptr ? list : "", ':')) {
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    }
    return folders;
}

std::optional<fs::path> homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return std::nullopt;
    return fs::path(home);
}

void addUserDataFolder(std::vector<fs::path>& folders) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') {
        folders.push_back(fs::path(data) / "games/doom");
    } else if (const std::optional<fs::path> own = homeFolder()) {
        folders.push_back(*own / ".local/share/games/doom");
    }
}

// Every data folder's games/doom before any of their DOOM 3 BFG folders, as the ports take them.
void addSystemDataFolders(std::vector<fs::path>& folders) {
    std::vector<fs::path> data = wholeFolders(std::getenv("XDG_DATA_DIRS"));
    if (data.empty()) data = {"/usr/local/share", "/usr/share"};
    for (const char* below : {"games/doom", "games/doom3bfg/base/wads"}) {
        for (const fs::path& folder : data) folders.push_back(folder / below);
    }
}

// Where Steam for Linux installs the games whose data the ports play.
constexpr std::array<std::string_view, 7> kSteamFolders = {
    "Doom 2/base",
    "Doom 2/finaldoombase",
    "Master Levels of Doom/doom2",
    "Ultimate Doom/base",
    "Final Doom/base",
    "DOOM 3 BFG Edition/base/wads",
    "Heretic Shadow of the Serpent Riders/base",
};

void addSteamFolders(std::vector<fs::path>& folders) {
    const std::optional<fs::path> own = homeFolder();
    if (!own) return;
    const fs::path common = *own / ".steam/root/steamapps/common";
    for (std::string_view below : kSteamFolders) folders.push_back(common / below);
}

// A file of one of names in folder, whatever its case.
std::optional<fs::path> namedIn(const fs::path& folder, const std::vector<std::string>& names, const GameRow& game) {
    std::error_code error;
    for (const std::string& name : names) {
        // A folder that is missing or cannot be read sets error, which ends the loop without a
        // throw; it is cleared below so that the next name starts afresh.
        for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            if (upperAscii(it->path().filename().string()) == upperAscii(name) && isIwadFor(it->path(), game)) {
                return it->path();
            }
        }
        error.clear();
    }
    return std::nullopt;
}

}  // namespace

bool isIwadFor(const fs::path& path, const GameRow& game) {
    const std::vector<std::string> lumps = iwadLumps(path);
    for (const std::string& map : present(game.native.fullGameMaps)) {
        if (std::find(lumps.begin(), lumps.end(), map) == lumps.end()) return false;
    }
    // A game with no maps listed takes any IWAD whose directory could be read; an unreadable file
    // has no lumps and is refused even then.
    return !lumps.empty();
}

std::vector<fs::path> iwadFolders(const std::optional<fs::path>& dosGameFolder) {
    std::vector<fs::path> folders;
    addFolders(folders, std::getenv("DOOMWADDIR"));
    addFolders(folders, std::getenv("DOOMWADPATH"));
    if (dosGameFolder) folders.push_back(*dosGameFolder);
    addUserDataFolder(folders);
    addSystemDataFolders(folders);
    addSteamFolders(folders);
    return folders;
}

std::optional<fs::path> findIwad(const GameRow& game, const std::vector<fs::path>& folders) {
    // Names are the outer loop, so the game's own IWAD in the last folder beats the free one in
    // the first.
    for (const auto& names : {present(game.native.iwads), present({game.native.freeIwad, ""})}) {
        for (const fs::path& folder : folders) {
            if (std::optional<fs::path> found = namedIn(folder, names, game)) return found;
        }
    }
    return std::nullopt;
}

}  // namespace zeph::run
