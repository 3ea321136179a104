// The CD tree under cd/: its folders, the archives written into them, those of earlier runs that
// no line names any more, and the scratch files killed runs left.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/archive_record.hpp"
#include "collection/build_types.hpp"
#include "utility/held_folder.hpp"

namespace zeph::collection {

// The collection and the CD folders of every catalogue, made when missing and held open for the
// whole run: what the builder writes, renames and removes there stays there, even when another
// process swaps one of them, or a folder above it, for a link while the run goes on.
class CdFolders {
public:
    // A BuildFailure when a CD folder is a link: the collection's folders must be its own.
    explicit CdFolders(const std::filesystem::path& collection);

    const std::filesystem::path& collection() const { return collection_; }
    // The collection itself, which holds the solutions' plain files.
    const HeldFolder& root() const { return root_; }
    const HeldFolder& cd() const { return cd_; }
    // The folder of a line's file: a catalogue's CD folder (DOOM/WADS-A-C), or the collection for "".
    const HeldFolder& of(const std::string& cdFolder) const;
    // The catalogues' CD folders, by their path below cd/.
    const std::map<std::string, HeldFolder>& catalogueFolders() const { return folders_; }
    // A folder below cd/, made when missing, never through a link.
    HeldFolder below(const std::filesystem::path& relative) const;
    // A BuildFailure when a held folder no longer has its name: what was written into it would
    // be lost to the collection's lines.
    void requireInPlace() const;

private:
    std::filesystem::path collection_;
    HeldFolder root_;
    HeldFolder cd_;
    std::map<std::string, HeldFolder> folders_;
};

// The archives in the CD folders of the catalogues, by host path.
std::unordered_set<std::string> surveyCd(const CdFolders& cd);
// Every scratch file of the collection and its CD that no live writer holds, under the lock.
void sweepScratch(const CdFolders& cd);
// Each line's file onto the CD, but an unchanged record's that is there already; the plans that
// failed are left out, with the reason, and their lines dropped from their records.
void writeCd(const BuildOptions& options, const CdFolders& cd, const std::unordered_set<std::string>& onCd,
             std::vector<ArchiveRecord>& records, BuildReport& report);
// Archives of ours, on the CD when the run started, that no line of the records names any more.
void removeOrphans(const CdFolders& cd, const std::unordered_set<std::string>& onCd,
                   const std::vector<ArchiveRecord>& records, const std::set<std::string>& ours);

}  // namespace zeph::collection
