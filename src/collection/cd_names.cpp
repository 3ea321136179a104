#include "collection/cd_names.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "collection/dos_short_name.hpp"
#include "collection/source_scan.hpp"
#include "collection/zip_reader.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

constexpr int kNameAttempts = 100;

// The host name a plan's CD archive is named after: a tarball's stem before its double
// extension (depot.tar.gz is DEPOT.ZIP), for its stem alone may fit 8.3 where "depot.tar" cannot.
std::string hostName(const ArchivePlan& plan) {
    if (!isArchiveName(plan.source)) return plan.source.filename().string();
    return archiveStem(plan.source) + ".zip";
}

// The 8.3 name of a plan's archive: its own, then others made from it for sources of one name.
std::string planName(const ArchivePlan& plan, int attempt) {
    const std::string host = hostName(plan);
    const std::string seed = attempt == 0 ? host
        : attempt == 1                    ? "zeph " + host
                                          : "zeph " + std::to_string(attempt) + " " + host;
    if (plan.kind == Kind::Solution && !hasExtension(plan.source, ".ZIP") && !isArchiveName(plan.source)) {
        return shortDosName(attempt == 0 ? host : "solution " + seed);
    }
    return shortDosName(seed, "ZIP");
}

std::string cdPathOf(const CatalogueEntry& entry, const std::string& dosName) {
    return entry.cdFolder.empty() ? dosName : entry.cdFolder + "/" + dosName;
}

// Which 8.3 names are taken in which folder, and by whom.
class NameBook {
public:
    explicit NameBook(const fs::path& collection) : collection_(collection.string()) {}
    bool isFree(const CatalogueEntry& entry, const std::string& name) const {
        return !(entry.cdFolder.empty() && isCollectionFileName(name)) && taken_.count(cdPathOf(entry, name)) == 0;
    }
    std::string targetOf(const CatalogueEntry& entry, const std::string& name) const {
        return collection_ + (entry.cdFolder.empty() ? "" : "/cd/" + entry.cdFolder) + "/" + name;
    }
    Placed place(const ArchivePlan& plan, const CatalogueEntry& entry, const std::string& name,
                 const FolderNames& remembered) {
        taken_[cdPathOf(entry, name)] = &plan;
        return {&plan, entry, name, cdPathOf(entry, name), targetOf(entry, name), &remembered};
    }
    const ArchivePlan* holder(const CatalogueEntry& entry, const std::string& name) const {
        const auto it = taken_.find(cdPathOf(entry, name));
        return it == taken_.end() ? nullptr : it->second;
    }

private:
    std::string collection_;
    std::unordered_map<std::string, const ArchivePlan*> taken_;
};

// A plan's remembered names, when the cache has one for each of its folders and all are free.
// The cache is read back from disk: a name in it is used only when it is one 8.3 name that zeph
// would take (never ../../PLANTED.ZIP).
bool placeRemembered(const ArchivePlan& plan, const FolderNames& remembered, NameBook& book,
                     std::vector<Placed>& placed) {
    if (plan.entries.empty()) return false;
    for (const CatalogueEntry& e : plan.entries) {
        const auto it = remembered.find(e.cdFolder);
        if (it == remembered.end() || !isSafeCatalogueName(it->second) || !book.isFree(e, it->second)) return false;
    }
    for (const CatalogueEntry& e : plan.entries)
        placed.push_back(book.place(plan, e, remembered.at(e.cdFolder), remembered));
    return true;
}

// The first of the plan's names that is free in the entry's folder; empty when none is.
std::string freeName(const ArchivePlan& plan, const CatalogueEntry& entry, const NameBook& book) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = planName(plan, attempt);
        if (book.isFree(entry, name)) return name;
    }
    return {};
}

using Contents = std::vector<std::tuple<std::string, std::uint64_t, std::uint32_t>>;  // name, size, CRC

// What the CD archive of the plan holds: its members under their 8.3 names.
Contents contentsOf(const ArchivePlan& plan) {
    Contents contents;
    for (const PickedMember& m : plan.members) contents.emplace_back(m.dosName, m.source.size, m.source.crc);
    std::sort(contents.begin(), contents.end());
    return contents;
}

// True when the archive on the CD holds just the plan's members, each with its bytes' CRC: the
// one an earlier run wrote for it. The file is the collection's, read like any other archive.
bool holdsPlan(const std::string& archive, const Contents& wanted) {
    try {
        ZipOpenFailure failure;
        const std::unique_ptr<ZipReader> zip = openZip(archive, failure);
        if (!zip) return false;
        Contents held;
        for (const ArchiveMember& m : zip->members()) {
            if (!m.folder) held.emplace_back(m.name, m.size, m.crc);
        }
        std::sort(held.begin(), held.end());
        return held == wanted;
    } catch (const std::exception&) {
        return false;
    }
}

// The name of the CD archive that holds just the plan's members, among the names it would take:
// with no name remembered (a cache lost), the plan keeps its archive, and so its line's mark.
std::string nameOnCd(const ArchivePlan& plan, const CatalogueEntry& entry, const NameBook& book,
                     const std::unordered_set<std::string>& onCd) {
    if (entry.cdFolder.empty() || onCd.empty()) return {};
    const Contents wanted = contentsOf(plan);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = planName(plan, attempt);
        const std::string target = book.targetOf(entry, name);
        if (book.isFree(entry, name) && onCd.count(target) != 0 && holdsPlan(target, wanted)) return name;
    }
    return {};
}

// Each entry of the plans not placed yet that finds its archive on the CD; marks them placed.
void placeFoundOnCd(const std::vector<ArchivePlan>& plans, const std::vector<FolderNames>& remembered,
                    const std::unordered_set<std::string>& onCd, NameBook& book,
                    std::vector<std::vector<char>>& entryDone, std::vector<Placed>& placed) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        for (std::size_t e = 0; e < plans[i].entries.size(); ++e) {
            if (entryDone[i][e]) continue;
            const std::string name = nameOnCd(plans[i], plans[i].entries[e], book, onCd);
            if (name.empty()) continue;
            placed.push_back(book.place(plans[i], plans[i].entries[e], name, remembered[i]));
            entryDone[i][e] = 1;
        }
    }
}

// The rest get the first of their names that is free; a plan that finds none is left out.
void placeFree(const std::vector<ArchivePlan>& plans, const std::vector<FolderNames>& remembered, NameBook& book,
               const std::vector<std::vector<char>>& entryDone, std::vector<Placed>& placed,
               std::vector<LeftOut>& leftOut) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        for (std::size_t e = 0; e < plans[i].entries.size(); ++e) {
            if (entryDone[i][e]) continue;
            const CatalogueEntry& entry = plans[i].entries[e];
            const std::string name = freeName(plans[i], entry, book);
            if (name.empty()) {
                const ArchivePlan* other = book.holder(entry, planName(plans[i], 0));
                leftOut.push_back({plans[i].source,
                                   "its 8.3 name " + planName(plans[i], 0) + " is taken" +
                                       (other != nullptr ? " by " + other->source.string() : "")});
                break;
            }
            placed.push_back(book.place(plans[i], entry, name, remembered[i]));
        }
    }
}

}  // namespace

// Each archive's 8.3 name in each of its folders. An archive keeps the names an earlier run gave
// it, as the cache remembers them or, failing that, as the CD holds its archive; the others get
// their own name, or another made from it when other sources took that.
std::vector<Placed> place(const std::vector<ArchivePlan>& plans, const std::vector<FolderNames>& remembered,
                          const std::unordered_set<std::string>& onCd, const fs::path& collection,
                          std::vector<LeftOut>& leftOut) {
    std::vector<Placed> placed;
    placed.reserve(plans.size());
    NameBook book(collection);
    std::vector<std::vector<char>> entryDone(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const bool done = placeRemembered(plans[i], remembered[i], book, placed);
        entryDone[i].assign(plans[i].entries.size(), done ? 1 : 0);
    }
    placeFoundOnCd(plans, remembered, onCd, book, entryDone, placed);
    placeFree(plans, remembered, book, entryDone, placed, leftOut);
    return placed;
}

}  // namespace zeph::collection
