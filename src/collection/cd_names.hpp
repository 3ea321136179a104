// The 8.3 name each plan's archive gets in each CD folder: the one it had before where it can,
// else its own, else one made from it when other sources took that.
#pragma once
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/archive_record.hpp"
#include "collection/build_types.hpp"

namespace zeph::collection {

// Each line of the records' plans, with its name, into its record's placed; a plan that gets no
// name is left out with why. onCd holds the host paths of the archives on the CD (surveyCd): a
// plan with no name remembered keeps the name of the one that holds just its members.
void place(std::vector<ArchiveRecord>& records, const std::unordered_set<std::string>& onCd,
           const std::filesystem::path& collection, std::vector<LeftOut>& leftOut);

}  // namespace zeph::collection
