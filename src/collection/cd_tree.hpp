// The CD tree under cd/: its folders, the archives written into them, those of earlier runs that
// no line names any more, and the scratch files killed runs left.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/build_types.hpp"
#include "collection/cd_names.hpp"

namespace zeph::collection {

// The archives in the CD folders of the catalogues, by host path.
std::unordered_set<std::string> surveyCd(const std::filesystem::path& collection);
// Every scratch file of the collection and its CD that no live writer holds, under the lock.
void sweepScratch(const std::filesystem::path& collection);
// A BuildFailure when a CD folder is a link: the collection's folders must be its own.
void requireOwnFolders(const std::filesystem::path& collection);
// Each placed archive onto the CD, but an unchanged plan's that is there already; the sources
// that failed are left out, with the reason, and their lines dropped.
void writeCd(const BuildOptions& options, const std::unordered_set<std::string>& onCd,
             const std::vector<char>& unchanged, const std::vector<ArchivePlan>& plans, std::vector<Placed>& placed,
             BuildReport& report);
// Archives of ours, on the CD when the run started, that no line names any more.
void removeOrphans(const std::filesystem::path& collection, const std::unordered_set<std::string>& onCd,
                   const std::vector<Placed>& placed, const std::set<std::string>& ours);

}  // namespace zeph::collection
