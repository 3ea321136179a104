#include "utility/collection_layout.hpp"

#include <algorithm>
#include <initializer_list>

#include "utility/text.hpp"

namespace zeph {
namespace {

constexpr std::array<GameRow, 7> kGameRows = {{
    {1,
     "DOOM",
     "DOOM\\",
     "DOOM",
     true,
     true,
     "",
     "DOOM!",
     HelpContext::DoomLists,
     GameBackup::None,
     {"*.DSG", ""},
     10,
     "C:\\DOOM",
     {},
     {},
     {PortFamily::Doom,
      "play_doom",
      "doom_iwad",
      {"doom.wad", "doomu.wad"},
      "freedoom1.wad",
      {"E1M1", "E2M1"},
      "E1M1"}},
    {2,
     "DOOM2",
     "DOOM2\\",
     "DOOM2",
     true,
     true,
     "",
     "DOOM2!",
     HelpContext::DoomLists,
     GameBackup::None,
     {"*.DSG", ""},
     10,
     "C:\\DOOM2",
     {},
     {},
     {PortFamily::Doom, "play_doom2", "doom2_iwad", {"doom2.wad", ""}, "freedoom2.wad", {"MAP01", ""}, "MAP01"}},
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
     {"ROTTGAM?.ROT", ""},
     4,
     "C:\\ROTT",
     {},
     {"RTL", "RTC"},
     {}},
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
     {"*.SG?", ""},
     4,
     "C:\\DESCENT",
     {},
     {"HOG", "MSN", "RDL"},
     {}},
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
     {"SAVEGAM?.WL6", "SAVEGAM?.WL1"},
     4,
     "C:\\WOLF3D",
     {"GAMEMAPS.WL6", "MAPHEAD.WL6", "VSWAP.WL6", "GAMEMAPS.WL1", "MAPHEAD.WL1"},
     {},
     {}},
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
     {"SAVEGAM?.SOD", ""},
     4,
     "C:\\SPEAR",
     {"GAMEMAPS.SOD", "MAPHEAD.SOD", "VSWAP.SOD"},
     {},
     {}},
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
     {"*.HSG", ""},
     4,
     "C:\\HERETIC",
     {},
     {},
     {PortFamily::Heretic, "play_heretic", "heretic_iwad", {"heretic.wad", ""}, "", {"E1M1", "E2M1"}, "E1M1"}},
}};

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

}  // namespace

const GameRow& gameRow(int number) { return kGameRows.at(static_cast<std::size_t>(number - 1)); }

std::string cdFolderOf(const GameRow& game) { return std::string(game.cdDir.substr(0, game.cdDir.size() - 1)); }

std::string letterGroupCatalogue(const GameRow& game, std::string_view group) {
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
        if (gameRow(number).shortName == shortName) return &gameRow(number);
    }
    return nullptr;
}

bool isAddOnCatalogue(std::string_view catalogue) {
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
    return std::any_of(catalogues.begin(), catalogues.end(), [&](const CatalogueFolder& c) { return is(c.catalogue); });
}

}  // namespace zeph
