// The 8.3 name each plan's archive gets in each CD folder: the one it had before where it can,
// else its own, else one made from it when other sources took that.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/archive_plan.hpp"
#include "collection/build_types.hpp"

namespace zeph::collection {

using FolderNames = std::map<std::string, std::string>;  // CD folder -> 8.3 name

// One line of one catalogue, with the file it names on the CD (or in the collection).
struct Placed {
    const ArchivePlan* plan;
    CatalogueEntry entry;
    std::string dosName;
    std::string cdPath;             // the key of its mark: DOOM/WADS-A-C/NAME.ZIP, or NAME.TXT in the collection
    std::string target;             // host path, kept as text: a re-run builds thousands of them
    const FolderNames* remembered;  // the names its source had before, in every folder
};

// The lines of the plans, each with its name; a plan that gets no name is left out with why.
// onCd holds the host paths of the archives on the CD (surveyCd): a plan with no name
// remembered keeps the name of the one that holds just its members.
std::vector<Placed> place(const std::vector<ArchivePlan>& plans, const std::vector<FolderNames>& remembered,
                          const std::unordered_set<std::string>& onCd, const std::filesystem::path& collection,
                          std::vector<LeftOut>& leftOut);

}  // namespace zeph::collection
