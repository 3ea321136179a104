// The thirty catalogues a collection holds and the CD folder each one's archives are in.
#pragma once
#include <string>
#include <vector>

namespace zeph::collection {

struct CatalogueFolder {
    std::string catalogue;  // DOOMA-C.DAT
    std::string cdFolder;   // DOOM/WADS-A-C; empty for SOLVES.DAT's plain files
};

const std::vector<CatalogueFolder>& allCatalogues();
bool isAddOnCatalogue(const std::string& catalogue);

}  // namespace zeph::collection
