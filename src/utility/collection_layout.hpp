// Where a collection keeps things: its catalogues and the CD folders their archives are in, and
// the names of the files the loader, its batch files and the wrapper keep for themselves. Both
// the loader and the builder read them here, so that a catalogue line can never name one of them.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utility/help_context.hpp"

namespace zeph {

// ---- The games: one row each, the only place a game's names and files are spelled.

// What a game's batch files keep aside while a mission is played.
enum class GameBackup { None, WolfMaps, SpearMaps };

// The ports a game's missions play in natively: DOOM's (DOOM and DOOM II) or HERETIC's; none for
// the games that play only in DOSBox.
enum class PortFamily { None, Doom, Heretic };

struct NativePlay {
    PortFamily family = PortFamily::None;
    std::string_view playSetting;                  // its way in zeph-run.conf: play_doom
    std::string_view iwadSetting;                  // its IWAD in zeph-run.conf: doom_iwad
    std::array<std::string_view, 2> iwads;         // its own IWADs, as the ports name them
    std::string_view freeIwad;                     // Freedoom's, or none
    std::array<std::string_view, 2> fullGameMaps;  // what a full IWAD holds and a shareware one lacks
    std::string_view firstMap;                     // the slot a new game starts in: E1M1, MAP01
};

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
    std::size_t lineNames;           // how many file names of a catalogue line the loader reads
    std::string_view defaultFolder;  // its folder in a new collection's DRIVES.DAT
    // The files, or the extensions, that mark an archive as this game's; DOOM, DOOM2 and HERETIC
    // are known by their WADs' lumps instead.
    std::array<std::string_view, 5> mapFiles;
    std::array<std::string_view, 3> mapExtensions;
    NativePlay native;
};

// Game 1 (DOOM) to 7 (HERETIC), numbered as the main menu's games and DRIVES.DAT's rows.
const GameRow& gameRow(int number);
// The row of a short name (DOOM2) read from a file; none for a name not in the table.
const GameRow* gameRowNamed(std::string_view shortName);
inline constexpr int kGames = 7;
// Its CD folder without the backslash: DOOM, WOLF.
std::string cdFolderOf(const GameRow& game);

// DOOM's and DOOM2's letter groups: catalogue DOOM + group + .DAT, CD folder WADS- + group.
inline constexpr std::array<std::string_view, 9> kLetterGroups = {"1-9", "A-C", "D-F", "G-I", "J-L",
                                                                  "M-O", "P-R", "S-U", "V-Z"};

// A letter group's catalogue and folder below the game's: DOOM2M-O.DAT, WADS-M-O.
std::string letterGroupCatalogue(const GameRow& game, std::string_view group);
std::string letterGroupFolder(std::string_view group);
// The combinations of two or more WADs of DOOM (COMBOS1.DAT) or DOOM2 (COMBOS2.DAT).
std::string combinationCatalogue(const GameRow& game);
inline constexpr std::string_view kCombinationFolder = "COMBOS";
// DOOM's and DOOM2's music and sound add-ons: MUSIC1.DAT in MUSIC/DOOM, SOUNDS2.DAT in SOUNDS/DOOM2.
enum class AddOn { Music, Sound };
std::string addOnCatalogue(AddOn kind, const GameRow& game);
std::string addOnFolder(AddOn kind, const GameRow& game);  // with /, below the CD root
// The CD root's folder of each kind of add-on: MUSIC, SOUNDS.
std::string_view addOnRoot(AddOn kind);
// The solutions, hints and cheat-key texts.
inline constexpr std::string_view kSolutionsCatalogue = "SOLVES.DAT";
inline constexpr std::string_view kSolutionsFolder = "SOLVES";

// A new collection's CD root and unpacker, as DRIVES.DAT names them.
inline constexpr std::string_view kDefaultCdRoot = "D:\\";
inline constexpr std::string_view kDefaultUnpacker = "PKUNZIP";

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
// What zeph launched last, for zeph-run (utility/launch_record.hpp).
inline constexpr std::string_view kLaunchRecordFile = "ZEPHLAST.INI";
// The files the loader writes or reads in the collection folder, besides the catalogues.
inline constexpr std::array<std::string_view, 9> kLoaderFiles = {"PLAYIT.BAT", "RUNME.BAT",    "CLEANUP.BAT",
                                                                 "ZEPH.BAT",   "ZEPHARGS.RSP", "DRIVES.DAT",
                                                                 "ZEPH.HLP",   "TEMP.DAT",     kLaunchRecordFile};

// Any of the names above, the catalogues, their details and the backups, whatever the case: a
// file a catalogue line names is unpacked into the game's folder or the collection, where it
// would replace ours.
bool isCollectionFileName(std::string_view name);

}  // namespace zeph
