#include "utility/collection_layout.hpp"

#include <algorithm>

#include "utility/text.hpp"

namespace zeph {

const std::vector<CatalogueFolder>& allCatalogues() {
    static const std::vector<CatalogueFolder> all = [] {
        std::vector<CatalogueFolder> list;
        for (const char* game : {"DOOM", "DOOM2"}) {
            for (std::string_view group : kLetterGroups) {
                list.push_back({game + std::string(group) + ".DAT", game + std::string("/WADS-") + std::string(group)});
            }
        }
        list.push_back({"COMBOS1.DAT", "DOOM/COMBOS"});
        list.push_back({"COMBOS2.DAT", "DOOM2/COMBOS"});
        for (const char* game : {"HERETIC", "TRIAD", "DESCENT", "WOLF", "SPEAR"}) {
            list.push_back({std::string(game) + ".DAT", game});
        }
        list.push_back({"MUSIC1.DAT", "MUSIC/DOOM"});
        list.push_back({"MUSIC2.DAT", "MUSIC/DOOM2"});
        list.push_back({"SOUNDS1.DAT", "SOUNDS/DOOM"});
        list.push_back({"SOUNDS2.DAT", "SOUNDS/DOOM2"});
        list.push_back({"SOLVES.DAT", "SOLVES"});
        return list;
    }();
    return all;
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
