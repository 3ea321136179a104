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
    // The line of the record's plan k for entry, named name.
    void place(ArchiveRecord& record, std::size_t k, const CatalogueEntry& entry, const std::string& name) {
        taken_[cdPathOf(entry, name)] = &record.analysis.plans[k];
        done_.insert(&entry);
        record.placed.push_back({k, entry, name, cdPathOf(entry, name), targetOf(entry, name), {}});
    }
    bool isPlaced(const CatalogueEntry& entry) const { return done_.count(&entry) != 0; }
    const ArchivePlan* holder(const CatalogueEntry& entry, const std::string& name) const {
        const auto it = taken_.find(cdPathOf(entry, name));
        return it == taken_.end() ? nullptr : it->second;
    }

private:
    std::string collection_;
    std::unordered_map<std::string, const ArchivePlan*> taken_;
    std::unordered_set<const CatalogueEntry*> done_;  // the entries of the plans that have a line
};

// A plan's remembered names, when the cache has one for each of its folders and all are free.
// The cache is read back from disk: a name in it is used only when it is one 8.3 name that zeph
// would take (never ../../PLANTED.ZIP).
void placeRemembered(ArchiveRecord& record, std::size_t k, NameBook& book) {
    const ArchivePlan& plan = record.analysis.plans[k];
    const FolderNames& remembered = record.remembered;
    if (plan.entries.empty()) return;
    for (const CatalogueEntry& e : plan.entries) {
        const auto it = remembered.find(e.cdFolder);
        if (it == remembered.end() || !isSafeCatalogueName(it->second) || !book.isFree(e, it->second)) return;
    }
    for (const CatalogueEntry& e : plan.entries) book.place(record, k, e, remembered.at(e.cdFolder));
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

// Each entry of a plan not placed yet that finds its archive on the CD.
void placeFoundOnCd(ArchiveRecord& record, std::size_t k, const std::unordered_set<std::string>& onCd, NameBook& book) {
    for (const CatalogueEntry& entry : record.analysis.plans[k].entries) {
        if (book.isPlaced(entry)) continue;
        const std::string name = nameOnCd(record.analysis.plans[k], entry, book, onCd);
        if (!name.empty()) book.place(record, k, entry, name);
    }
}

// The rest of a plan's entries get the first of their names that is free; a plan that finds none
// is left out.
void placeFree(ArchiveRecord& record, std::size_t k, NameBook& book, std::vector<LeftOut>& leftOut) {
    const ArchivePlan& plan = record.analysis.plans[k];
    for (const CatalogueEntry& entry : plan.entries) {
        if (book.isPlaced(entry)) continue;
        const std::string name = freeName(plan, entry, book);
        if (name.empty()) {
            const ArchivePlan* other = book.holder(entry, planName(plan, 0));
            leftOut.push_back({plan.source,
                               "its 8.3 name " + planName(plan, 0) + " is taken" +
                                   (other != nullptr ? " by " + other->source.string() : "")});
            return;
        }
        book.place(record, k, entry, name);
    }
}

// Calls placeOne(record, k) for each plan k of each record that gives lines, in the records' order.
template <class PlaceOne>
void eachPlan(std::vector<ArchiveRecord>& records, const PlaceOne& placeOne) {
    for (ArchiveRecord& record : records) {
        if (!record.givesLines()) continue;
        for (std::size_t k = 0; k < record.analysis.plans.size(); ++k) placeOne(record, k);
    }
}

}  // namespace

// Each archive's 8.3 name in each of its folders. An archive keeps the names an earlier run gave
// it, as the cache remembers them or, failing that, as the CD holds its archive; the others get
// their own name, or another made from it when other sources took that.
void place(std::vector<ArchiveRecord>& records, const std::unordered_set<std::string>& onCd, const fs::path& collection,
           std::vector<LeftOut>& leftOut) {
    NameBook book(collection);
    eachPlan(records, [&](ArchiveRecord& record, std::size_t k) { placeRemembered(record, k, book); });
    eachPlan(records, [&](ArchiveRecord& record, std::size_t k) { placeFoundOnCd(record, k, onCd, book); });
    eachPlan(records, [&](ArchiveRecord& record, std::size_t k) { placeFree(record, k, book, leftOut); });
}

}  // namespace zeph::collection
