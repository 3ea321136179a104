/*
 * Holds the fixed table that pairs each catalogue file with its CD folder, and tells add-on
 * catalogues from the others by name.
 */
#include "collection/catalogues.hpp"

namespace zeph::collection {

const std::vector<CatalogueFolder>& allCatalogues() {
    // Built on the first call, once even when threads race, and not changed after, so references
    // into it stay valid.
    static const std::vector<CatalogueFolder> all = [] {
        std::vector<CatalogueFolder> list;
        for (const char* game : {"DOOM", "DOOM2"}) {
            for (const char* group : {"1-9", "A-C", "D-F", "G-I", "J-L", "M-O", "P-R", "S-U", "V-Z"}) {
                // DOOM2 with group A-C gives DOOM2A-C.DAT and DOOM2/WADS-A-C.
                list.push_back({std::string(game) + group + ".DAT", std::string(game) + "/WADS-" + group});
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

// Tests only the start of the name, case included: MUSIC2.DAT passes, DOOM1-9.DAT does not.
bool isAddOnCatalogue(const std::string& catalogue) {
    return catalogue.rfind("MUSIC", 0) == 0 || catalogue.rfind("SOUNDS", 0) == 0;
}

}  // namespace zeph::collection
