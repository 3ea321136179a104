#include "collection/cd_tree.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "collection/cd_archive.hpp"
#include "collection/in_parallel.hpp"
#include "collection/source_scan.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/collection_layout.hpp"
#include "utility/collection_lock.hpp"
#include "utility/dos_error.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// cd/GAME/FOLDER and a repack's scratch folder in it: the deepest the builder writes.
constexpr int kCdDepth = 3;

// A folder of the collection that is a link would take what the builder writes, and lose what it
// deletes, in a folder of the user's: refused before anything is written.
void requireNoLinkOnTheWay(const fs::path& collection, const fs::path& folder) {
    const fs::path link = linkOnTheWay(collection, folder);
    if (link.empty()) return;
    throw BuildFailure(link.string() +
                       " is a link: the collection's folders must be its own, so that nothing is written or "
                       "deleted elsewhere; put a folder in its place");
}

// relative below from, made when missing; a link on the way is refused, with why.
HeldFolder holdOwn(const HeldFolder& from, const fs::path& relative, const fs::path& collection) {
    try {
        return from.folder(relative, true);
    } catch (const DosFailure&) {
        requireNoLinkOnTheWay(collection, from.path() / relative);
        throw;
    }
}

// Whether held still is the folder at relative below from.
bool stillAt(const HeldFolder& from, const fs::path& relative, const HeldFolder& held) {
    try {
        return from.folder(relative).isSame(held);
    } catch (const DosFailure&) {
        return false;
    }
}

// Whether held still is the folder path names, as the user named it.
bool stillAt(const fs::path& path, const HeldFolder& held) {
    try {
        return HeldFolder::open(path).isSame(held);
    } catch (const DosFailure&) {
        return false;
    }
}

[[noreturn]] void failMoved(const fs::path& folder, const fs::path& now) {
    throw BuildFailure(folder.string() + " was moved or replaced while the build ran; what was written into it is in " +
                       now.string() + ": put that folder back in its place and build again");
}

// The highest folder on the way to relative that is not a folder of its own any more (a link,
// or gone); relative itself when each one on the way is.
fs::path firstGone(const HeldFolder& cd, const fs::path& relative) {
    fs::path way;
    for (const fs::path& part : relative) {
        way /= part;
        try {
            cd.folder(way);
        } catch (const DosFailure&) {
            return way;
        }
    }
    return relative;
}

// Where gone, a folder on the way to held's relative, is now: moved as a whole, it still holds it.
fs::path whereNow(const HeldFolder& held, const fs::path& relative, const fs::path& gone) {
    fs::path now = held.whereNow();
    for (auto n = std::distance(gone.begin(), gone.end()); n < std::distance(relative.begin(), relative.end()); ++n) {
        now = now.parent_path();
    }
    return now;
}

// A folder that cannot be read now holds nothing the run needs to know of.
std::vector<std::string> namesIn(const HeldFolder& folder, bool filesOnly = false) {
    try {
        return filesOnly ? folder.fileNames() : folder.names();
    } catch (const DosFailure&) {
        return {};
    }
}

void copyExtrasOntoCd(const BuildOptions& options, const CdFolders& cd) {
    if (!options.extras || !fs::is_directory(*options.extras / "cd")) return;
    const fs::path from = *options.extras / "cd";
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = entry.path().lexically_relative(from);
        if (entry.is_directory()) {
            cd.below(relative);
            continue;
        }
        const HeldFolder folder = cd.below(relative.parent_path());
        const std::string name = relative.filename().string();
        // The user's own file stays; a link planted at its name is replaced by the file.
        if (!folder.holds(name) || folder.holdsLink(name)) copyAtomically(entry.path(), folder, name, CopyRun::Single);
    }
}

// The line's file onto the CD, or why it could not be written into the line.
void writeLine(const CdFolders& cd, const std::unordered_set<std::string>& onCd, const ArchiveRecord& record,
               Placed& p) {
    if (record.unchanged && onCd.count(p.target) != 0) return;
    try {
        const HeldFolder& folder = cd.of(p.entry.cdFolder);
        if (p.entry.cdFolder.empty()) {
            copyAtomically(record.planOf(p).source, folder, p.dosName, CopyRun::Single);
        } else {
            writeCdArchive(record.planOf(p), folder, p.dosName);
        }
    } catch (const std::exception& e) {
        p.failure = e.what();
    }
}

// A plan any of whose files could not be written is left out, once, and all its lines dropped.
void dropFailed(ArchiveRecord& record, BuildReport& report) {
    std::set<std::size_t> failed;
    for (const Placed& p : record.placed) {
        if (!p.failure.empty() && failed.insert(p.plan).second)
            report.leftOut.push_back({record.planOf(p).source, p.failure, true});
    }
    if (failed.empty()) return;
    const auto isFailed = [&](const Placed& p) { return failed.count(p.plan) != 0; };
    record.placed.erase(std::remove_if(record.placed.begin(), record.placed.end(), isFailed), record.placed.end());
}

}  // namespace

// The whole CD tree, an empty folder where no archive belongs, as the loader's help describes it.
CdFolders::CdFolders(const fs::path& collection)
    : collection_(collection), root_(HeldFolder::open(collection)), cd_(holdOwn(root_, "cd", collection)) {
    for (const CatalogueFolder& c : allCatalogues()) folders_.try_emplace(c.cdFolder, below(c.cdFolder));
}

const HeldFolder& CdFolders::of(const std::string& cdFolder) const {
    if (cdFolder.empty()) return root_;
    const auto it = folders_.find(cdFolder);
    if (it == folders_.end()) throw BuildFailure(cdFolder + " is not a CD folder of the collection");
    return it->second;
}

HeldFolder CdFolders::below(const fs::path& relative) const { return holdOwn(cd_, relative, collection_); }

void CdFolders::requireInPlace() const {
    if (!stillAt(collection_, root_)) failMoved(collection_, root_.whereNow());
    if (!stillAt(root_, "cd", cd_)) failMoved(cd_.path(), cd_.whereNow());
    for (const auto& [relative, folder] : folders_) {
        if (stillAt(cd_, relative, folder)) continue;
        const fs::path gone = firstGone(cd_, relative);
        failMoved(cd_.path() / gone, whereNow(folder, relative, gone));
    }
}

// The archives in the CD folders of the catalogues, by host path; a link at an archive's name is
// none, and is replaced when the archive is written.
std::unordered_set<std::string> surveyCd(const CdFolders& cd) {
    std::unordered_set<std::string> found;
    const std::string prefix = cd.collection().string() + "/cd/";
    for (const auto& [relative, folder] : cd.catalogueFolders()) {
        const std::string inFolder = prefix + relative + "/";
        for (const std::string& name : namesIn(folder, true)) {
            if (name.front() != '.' && hasExtension(name, ".ZIP")) found.insert(inFolder + name);
        }
    }
    return found;
}

// What killed runs left and this run's own: scratch files beside the catalogues, the log and the
// cache, and in every folder of the CD. Under the lock, so that no writer of zeph's is half-way.
void sweepScratch(const CdFolders& cd) {
    const CollectionLock lock(cd.collection());
    removeStaleScratchIn(cd.root());
    removeStaleScratchBelow(cd.cd(), kCdDepth);
}

// Archives of ours, on the CD when the run started, that no line names any more. A file the
// builder did not write (the user's own, or one planted there) is never deleted.
void removeOrphans(const CdFolders& cd, const std::unordered_set<std::string>& onCd,
                   const std::vector<ArchiveRecord>& records, const std::set<std::string>& ours) {
    std::unordered_set<std::string> kept;
    for (const ArchiveRecord& record : records) {
        for (const Placed& p : record.placed) kept.insert(p.target);
    }
    const std::size_t prefix = cd.collection().string().size() + std::string("/cd/").size();
    for (const std::string& archive : onCd) {
        const std::string cdPath = archive.substr(prefix);
        if (kept.count(archive) != 0 || ours.count(cdPath) == 0) continue;
        const std::size_t slash = cdPath.rfind('/');
        cd.of(cdPath.substr(0, slash)).remove(cdPath.substr(slash + 1));
    }
}

// Each line's file onto the CD, but an unchanged record's that is there already; the plans that
// failed are left out, with the reason, and their lines dropped from their records.
void writeCd(const BuildOptions& options, const CdFolders& cd, const std::unordered_set<std::string>& onCd,
             std::vector<ArchiveRecord>& records, BuildReport& report) {
    copyExtrasOntoCd(options, cd);
    std::vector<std::pair<const ArchiveRecord*, Placed*>> lines;
    for (ArchiveRecord& record : records) {
        for (Placed& p : record.placed) lines.emplace_back(&record, &p);
    }
    inParallel(lines.size(), options.jobs,
               [&](std::size_t i) { writeLine(cd, onCd, *lines[i].first, *lines[i].second); });
    // No line may name an archive that went into a folder no longer at its name.
    cd.requireInPlace();
    for (ArchiveRecord& record : records) dropFailed(record, report);
}

}  // namespace zeph::collection
