#include "utility/collection_layout.hpp"

#include <algorithm>
#include <initializer_list>

#include "utility/mission_details.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// One block a game; each of its lines holds the same fields in the same columns as the others'.
// clang-format off
constexpr std::array<GameRow, 7> kGameRows = {{
    {.number = 1, .shortName = "DOOM",    .cdDir = "DOOM\\",    .command = "DOOM",
     .takesFiles = true,  .letterGroups = true,  .catalogue = "",            .pickerTitle = "DOOM!",
     .helpContext = HelpContext::DoomLists,   .backup = GameBackup::None,
     .saves = {"*.DSG", ""},                    .lineNames = 10, .defaultFolder = "C:\\DOOM",
     .mapFiles = {},
     .mapExtensions = {},
     .native = {.family = PortFamily::Doom,    .playSetting = "play_doom",    .iwadSetting = "doom_iwad",
                .iwads = {"doom.wad", "doomu.wad"}, .freeIwad = "freedoom1.wad",
                .fullGameMaps = {"E1M1", "E2M1"}, .firstMap = "E1M1"}},
    {.number = 2, .shortName = "DOOM2",   .cdDir = "DOOM2\\",   .command = "DOOM2",
     .takesFiles = true,  .letterGroups = true,  .catalogue = "",            .pickerTitle = "DOOM2!",
     .helpContext = HelpContext::DoomLists,   .backup = GameBackup::None,
     .saves = {"*.DSG", ""},                    .lineNames = 10, .defaultFolder = "C:\\DOOM2",
     .mapFiles = {},
     .mapExtensions = {},
     .native = {.family = PortFamily::Doom,    .playSetting = "play_doom2",   .iwadSetting = "doom2_iwad",
                .iwads = {"doom2.wad", ""},         .freeIwad = "freedoom2.wad",
                .fullGameMaps = {"MAP01", ""},    .firstMap = "MAP01"}},
    {.number = 3, .shortName = "TRIAD",   .cdDir = "TRIAD\\",   .command = "SETUP",
     .takesFiles = false, .letterGroups = false, .catalogue = "TRIAD.DAT",   .pickerTitle = "RISE OF THE TRIAD!",
     .helpContext = HelpContext::TriadList,   .backup = GameBackup::None,
     .saves = {"ROTTGAM?.ROT", ""},             .lineNames = 4,  .defaultFolder = "C:\\ROTT",
     .mapFiles = {},
     .mapExtensions = {"RTL", "RTC"},
     .native = {}},
    {.number = 4, .shortName = "DESCENT", .cdDir = "DESCENT\\", .command = "DESCENT",
     .takesFiles = false, .letterGroups = false, .catalogue = "DESCENT.DAT", .pickerTitle = "DESCENT!",
     .helpContext = HelpContext::DescentList, .backup = GameBackup::None,
     .saves = {"*.SG?", ""},                    .lineNames = 4,  .defaultFolder = "C:\\DESCENT",
     .mapFiles = {},
     .mapExtensions = {"HOG", "MSN", "RDL"},
     .native = {}},
    {.number = 5, .shortName = "WOLF",    .cdDir = "WOLF\\",    .command = "WOLF3D",
     .takesFiles = false, .letterGroups = false, .catalogue = "WOLF.DAT",    .pickerTitle = "WOLFENSTEIN!",
     .helpContext = HelpContext::WolfLists,   .backup = GameBackup::WolfMaps,
     .saves = {"SAVEGAM?.WL6", "SAVEGAM?.WL1"}, .lineNames = 4,  .defaultFolder = "C:\\WOLF3D",
     .mapFiles = {"GAMEMAPS.WL6", "MAPHEAD.WL6", "VSWAP.WL6", "GAMEMAPS.WL1", "MAPHEAD.WL1"},
     .mapExtensions = {},
     .native = {}},
    {.number = 6, .shortName = "SPEAR",   .cdDir = "SPEAR\\",   .command = "SPEAR",
     .takesFiles = false, .letterGroups = false, .catalogue = "SPEAR.DAT",   .pickerTitle = "SPEAR OF DESTINY!",
     .helpContext = HelpContext::WolfLists,   .backup = GameBackup::SpearMaps,
     .saves = {"SAVEGAM?.SOD", ""},             .lineNames = 4,  .defaultFolder = "C:\\SPEAR",
     .mapFiles = {"GAMEMAPS.SOD", "MAPHEAD.SOD", "VSWAP.SOD"},
     .mapExtensions = {},
     .native = {}},
    {.number = 7, .shortName = "HERETIC", .cdDir = "HERETIC\\", .command = "HERETIC",
     .takesFiles = true,  .letterGroups = false, .catalogue = "HERETIC.DAT", .pickerTitle = "HERETIC!",
     .helpContext = HelpContext::DoomLists,   .backup = GameBackup::None,
     .saves = {"*.HSG", ""},                    .lineNames = 4,  .defaultFolder = "C:\\HERETIC",
     .mapFiles = {},
     .mapExtensions = {},
     .native = {.family = PortFamily::Heretic, .playSetting = "play_heretic", .iwadSetting = "heretic_iwad",
                .iwads = {"heretic.wad", ""},       .freeIwad = "",
                .fullGameMaps = {"E1M1", "E2M1"}, .firstMap = "E1M1"}},
}};
// clang-format on

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

}  // namespace

// at() throws std::out_of_range for 8, and also for 0, which turns into a huge index after the
// subtraction.
const GameRow& gameRow(int number) { return kGameRows.at(static_cast<std::size_t>(number - 1)); }

// Cuts the last character without looking at it, so it relies on the backslash that ends cdDir.
std::string cdFolderOf(const GameRow& game) { return std::string(game.cdDir.substr(0, game.cdDir.size() - 1)); }

std::string letterGroupCatalogue(const GameRow& game, std::string_view group) {
    // DOOM2 and a group such as M-O fill exactly the eight characters a DOS name may have before
    // its dot.
    return joined({game.shortName, group, ".DAT"});
}

std::string letterGroupFolder(std::string_view group) { return joined({"WADS-", group}); }

std::string combinationCatalogue(const GameRow& game) { return "COMBOS" + std::to_string(game.number) + ".DAT"; }

std::string addOnCatalogue(AddOn kind, const GameRow& game) {
    return (kind == AddOn::Music ? "MUSIC" : "SOUNDS") + std::to_string(game.number) + ".DAT";
}

std::string_view addOnRoot(AddOn kind) { return kind == AddOn::Music ? "MUSIC" : "SOUNDS"; }

std::string addOnFolder(AddOn kind, const GameRow& game) { return joined({addOnRoot(kind), "/", cdFolderOf(game)}); }

const std::vector<CatalogueFolder>& allCatalogues() {
    // 18 letter groups (nine each for DOOM and DOOM2), 2 combinations, 5 single catalogues, 4
    // add-ons and the solutions make the 30.
    static const std::vector<CatalogueFolder> all = [] {
        std::vector<CatalogueFolder> list;
        for (const GameRow& game : kGameRows) {
            if (!game.letterGroups) continue;
            for (std::string_view group : kLetterGroups) {
                list.push_back({letterGroupCatalogue(game, group), cdFolderOf(game) + "/" + letterGroupFolder(group)});
            }
        }
        for (const GameRow& game : kGameRows) {
            if (game.letterGroups)
                list.push_back({combinationCatalogue(game), cdFolderOf(game) + "/" + std::string(kCombinationFolder)});
        }
        for (const GameRow& game : kGameRows) {
            if (!game.letterGroups) list.push_back({std::string(game.catalogue), cdFolderOf(game)});
        }
        for (AddOn kind : {AddOn::Music, AddOn::Sound}) {
            for (const GameRow& game : kGameRows) {
                if (game.letterGroups) list.push_back({addOnCatalogue(kind, game), addOnFolder(kind, game)});
            }
        }
        list.push_back({std::string(kSolutionsCatalogue), std::string(kSolutionsFolder)});
        return list;
    }();
    return all;
}

const GameRow* gameRowNamed(std::string_view shortName) {
    for (int number = 1; number <= kGames; ++number) {
        // The match is exact, case included: doom2 finds no row.
        if (gameRow(number).shortName == shortName) return &gameRow(number);
    }
    return nullptr;
}

bool isAddOnCatalogue(std::string_view catalogue) {
    // Looks at the start of the name, in capitals: MUSIC1.DAT passes, music1.dat does not. A
    // shorter name is no trouble, since substr stops at its end.
    return catalogue.substr(0, 5) == "MUSIC" || catalogue.substr(0, 6) == "SOUNDS";
}

bool isCollectionFileName(std::string_view name) {
    const std::string upper = upperAscii(name);
    auto is = [&](std::string_view ours) { return upper == ours; };
    if (std::any_of(kLoaderFiles.begin(), kLoaderFiles.end(), is)) return true;
    if (is(kSaveFolder) || is(kKeepFolder) || is(kKeptTag) || is(kRestartTag)) return true;
    for (const MapBackup& map : kWolfMaps) {
        if (is(map.backup)) return true;
    }
    for (const MapBackup& map : kSpearMaps) {
        if (is(map.backup)) return true;
    }
    const auto& catalogues = allCatalogues();
    return std::any_of(catalogues.begin(), catalogues.end(),
                       [&](const CatalogueFolder& c) { return is(c.catalogue) || is(detailsFileName(c.catalogue)); });
}

}  // namespace zeph
