// Where a collection keeps things: its catalogues and the CD folders their archives are in, and
// the names of the files the loader, its batch files and the wrapper keep for themselves. Both
// the loader and the builder read them here, so that a catalogue line can never name one of them.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zeph {

// DOOM's and DOOM2's letter groups: catalogue DOOM + group + .DAT, CD folder WADS- + group.
inline constexpr std::array<std::string_view, 9> kLetterGroups = {"1-9", "A-C", "D-F", "G-I", "J-L",
                                                                  "M-O", "P-R", "S-U", "V-Z"};

struct CatalogueFolder {
    std::string catalogue;  // DOOMA-C.DAT
    std::string cdFolder;   // DOOM/WADS-A-C; SOLVES for SOLVES.DAT, whose plain files are in the collection
};
// The thirty catalogues of a collection.
const std::vector<CatalogueFolder>& allCatalogues();
bool isAddOnCatalogue(std::string_view catalogue);

// A game's file and the backup its batch files keep of it while a mission is played.
struct MapBackup {
    std::string_view file;
    std::string_view backup;
};
inline constexpr std::array<MapBackup, 5> kWolfMaps = {{{"GAMEMAPS.WL6", "GAMEMAPS.ZB6"},
                                                        {"MAPHEAD.WL6", "MAPHEAD.ZB6"},
                                                        {"GAMEMAPS.WL1", "GAMEMAPS.ZB1"},
                                                        {"MAPHEAD.WL1", "MAPHEAD.ZB1"},
                                                        {"VSWAP.WL6", "VSWAP.ZB6"}}};
inline constexpr std::array<MapBackup, 2> kSpearMaps = {
    {{"GAMEMAPS.SOD", "GAMEMAPS.ZBS"}, {"MAPHEAD.SOD", "MAPHEAD.ZBS"}}};

// The folder the game's saved games wait in while a mission is played, and the folder of the
// user's own files that share a name with the mission's; each has a tag file once it holds them.
inline constexpr std::string_view kSaveFolder = "ZEPHDSG";
inline constexpr std::string_view kKeepFolder = "ZEPHKEEP";
inline constexpr std::string_view kKeptTag = "KEPT.TAG";
// Left in the collection by ZEPH.BAT when a solution asks the wrapper for the loader again.
inline constexpr std::string_view kRestartTag = "ZEPHRUN.TAG";
// The files the loader writes or reads in the collection folder, besides the catalogues.
inline constexpr std::array<std::string_view, 8> kLoaderFiles = {
    "PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", "ZEPH.BAT", "ZEPHARGS.RSP", "DRIVES.DAT", "ZEPH.HLP", "TEMP.DAT"};

// Any of the names above, the catalogues and the backups, whatever the case: a file a catalogue
// line names is unpacked into the game's folder or the collection, where it would replace ours.
bool isCollectionFileName(std::string_view name);

}  // namespace zeph
