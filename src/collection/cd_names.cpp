#include "collection/cd_names.hpp"

#include <unordered_map>

#include "collection/dos_short_name.hpp"
#include "collection/source_scan.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

constexpr int kNameAttempts = 100;

// The 8.3 name of a plan's archive: its own, then others made from it for sources of one name.
std::string planName(const ArchivePlan& plan, int attempt) {
    const std::string host = plan.source.filename().string();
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
    Placed place(const ArchivePlan& plan, const CatalogueEntry& entry, const std::string& name,
                 const FolderNames& remembered) {
        const std::string target = collection_ + (entry.cdFolder.empty() ? "" : "/cd/" + entry.cdFolder) + "/" + name;
        taken_[cdPathOf(entry, name)] = &plan;
        return {&plan, entry, name, cdPathOf(entry, name), target, &remembered};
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

}  // namespace

// Each archive's 8.3 name in each of its folders. An archive keeps the names an earlier run gave
// it; the others get their own name, or another made from it when other sources took that.
std::vector<Placed> place(const std::vector<ArchivePlan>& plans, const std::vector<FolderNames>& remembered,
                          const fs::path& collection, std::vector<LeftOut>& leftOut) {
    std::vector<Placed> placed;
    placed.reserve(plans.size());
    NameBook book(collection);
    std::vector<char> done(plans.size(), 0);
    for (std::size_t i = 0; i < plans.size(); ++i)
        done[i] = placeRemembered(plans[i], remembered[i], book, placed) ? 1 : 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (done[i]) continue;
        for (const CatalogueEntry& entry : plans[i].entries) {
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
    return placed;
}

}  // namespace zeph::collection
