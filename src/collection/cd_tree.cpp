#include "collection/cd_tree.hpp"

#include "collection/cd_archive.hpp"
#include "collection/in_parallel.hpp"
#include "collection/source_scan.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/collection_layout.hpp"
#include "utility/collection_lock.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// A folder of the collection that is a link would take what the builder writes, and lose what it
// deletes, in a folder of the user's: refused before anything is written.
void requireNoLinkOnTheWay(const fs::path& collection, const fs::path& folder) {
    const fs::path link = linkOnTheWay(collection, folder);
    if (link.empty()) return;
    throw BuildFailure(link.string() +
                       " is a link: the collection's folders must be its own, so that nothing is written or "
                       "deleted elsewhere; put a folder in its place");
}

// The whole CD tree, an empty folder where no archive belongs, as the loader's help describes it.
void makeCdFolders(const fs::path& collection) {
    for (const CatalogueFolder& c : allCatalogues()) fs::create_directories(collection / "cd" / c.cdFolder);
}

void copyExtrasOntoCd(const BuildOptions& options) {
    if (!options.extras || !fs::is_directory(*options.extras / "cd")) return;
    for (const auto& entry : fs::recursive_directory_iterator(*options.extras / "cd")) {
        const fs::path target = options.collection / "cd" / entry.path().lexically_relative(*options.extras / "cd");
        requireNoLinkOnTheWay(options.collection, entry.is_directory() ? target : target.parent_path());
        std::error_code error;
        const fs::file_status status = fs::symlink_status(target, error);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (!fs::exists(status) || fs::is_symlink(status)) {
            fs::create_directories(target.parent_path());
            copyAtomically(entry.path(), target);
        }
    }
}

}  // namespace

// The archives in the CD folders of the catalogues, by host path.
std::unordered_set<std::string> surveyCd(const fs::path& collection) {
    std::unordered_set<std::string> found;
    std::error_code error;
    for (const CatalogueFolder& c : allCatalogues()) {
        for (const auto& entry : fs::directory_iterator(collection / "cd" / c.cdFolder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.front() != '.' && entry.is_regular_file() && hasExtension(entry.path(), ".ZIP")) {
                found.insert(collection.string() + "/cd/" + c.cdFolder + "/" + name);
            }
        }
    }
    return found;
}

// What killed runs left and this run's own: scratch files beside the catalogues, the log and the
// cache, and in every folder of the CD. Under the lock, so that no writer of zeph's is half-way.
void sweepScratch(const fs::path& collection) {
    const CollectionLock lock(collection);
    removeStaleScratchIn(collection);
    std::error_code error;
    if (!fs::is_directory(collection / "cd", error)) return;
    std::vector<fs::path> folders = {collection / "cd"};
    for (auto it = fs::recursive_directory_iterator(collection / "cd", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink(error)) {
            it.disable_recursion_pending();
        } else if (it->is_directory(error)) {
            folders.push_back(it->path());
        }
    }
    for (const fs::path& folder : folders) removeStaleScratchIn(folder);
}

void requireOwnFolders(const fs::path& collection) {
    for (const CatalogueFolder& c : allCatalogues()) requireNoLinkOnTheWay(collection, collection / "cd" / c.cdFolder);
}

// Archives of ours, on the CD when the run started, that no line names any more. A file the
// builder did not write (the user's own, or one planted there) is never deleted.
void removeOrphans(const fs::path& collection, const std::unordered_set<std::string>& onCd,
                   const std::vector<Placed>& placed, const std::set<std::string>& ours) {
    std::unordered_set<std::string> kept;
    for (const Placed& p : placed) kept.insert(p.target);
    const std::string cd = collection.string() + "/cd/";
    for (const std::string& archive : onCd) {
        if (kept.count(archive) == 0 && ours.count(archive.substr(cd.size())) != 0) fs::remove(archive);
    }
}

// Each placed archive onto the CD, but an unchanged source's that is there already; the sources
// that failed are left out, with the reason, and their lines dropped.
void writeCd(const BuildOptions& options, const std::unordered_set<std::string>& onCd,
             const std::vector<char>& unchanged, const std::vector<ArchivePlan>& plans, std::vector<Placed>& placed,
             BuildReport& report) {
    makeCdFolders(options.collection);
    copyExtrasOntoCd(options);
    std::vector<std::string> failures(placed.size());
    inParallel(placed.size(), options.jobs, [&](std::size_t i) {
        const Placed& p = placed[i];
        if (unchanged[static_cast<std::size_t>(p.plan - plans.data())] && onCd.count(p.target) != 0) return;
        try {
            if (p.entry.cdFolder.empty()) {
                copyAtomically(p.plan->source, p.target);
            } else {
                writeCdArchive(*p.plan, p.target);
            }
        } catch (const std::exception& e) {
            failures[i] = e.what();
        }
    });
    std::set<const ArchivePlan*> failed;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!failures[i].empty() && failed.insert(placed[i].plan).second) {
            report.leftOut.push_back({placed[i].plan->source, failures[i], true});
        }
    }
    placed.erase(
        std::remove_if(placed.begin(), placed.end(), [&](const Placed& p) { return failed.count(p.plan) != 0; }),
        placed.end());
}

}  // namespace zeph::collection
