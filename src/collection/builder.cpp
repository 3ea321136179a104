#include "collection/builder.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "collection/archive_plan.hpp"
#include "collection/build_cache.hpp"
#include "collection/catalogue_writer.hpp"
#include "collection/cd_names.hpp"
#include "collection/cd_tree.hpp"
#include "collection/collection_files.hpp"
#include "collection/in_parallel.hpp"
#include "collection/source_scan.hpp"
#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"
#include "utility/run_lock.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// What became of each source: its analysis, from the cache when its stamp is unchanged.
struct Surveyed {
    Analysis analysis;
    SourceStamp stamp;
    bool unchanged = false;
    std::optional<std::size_t> copyOf;  // an earlier source of the same bytes
};

// Only the archives that changed since the last run are opened; what is learnt goes into the
// cache as the run goes, so that a run stopped half-way keeps what it read.
std::vector<Surveyed> surveySources(const std::vector<Source>& sources, BuildCache& cache, unsigned jobs,
                                    const ProgressHook& progress) {
    std::vector<Surveyed> surveyed(sources.size());
    std::mutex lock;
    std::size_t done = 0;
    inParallel(sources.size(), jobs, [&](std::size_t i) {
        const Source& s = sources[i];
        Surveyed& out = surveyed[i];
        out.stamp = stampOf(s);
        std::optional<Analysis> known = cache.find(s.archive, out.stamp);
        out.unchanged = known.has_value();
        out.analysis = known ? std::move(*known) : analyse(s);
        const std::lock_guard<std::mutex> guard(lock);
        if (!out.unchanged) cache.remember(s.archive, out.stamp, out.analysis);
        if (progress) progress(++done, sources.size(), s.archive.filename().string());
    });
    cache.flush();
    return surveyed;
}

// What a plan's archive holds, as far as its line goes: copies of one archive hold the same.
std::string contentsKey(const Surveyed& s) {
    std::string key = std::to_string(s.stamp.size);
    for (const ArchivePlan& plan : s.analysis.plans) {
        for (const PickedMember& m : plan.members) key += "|" + m.source.name + ":" + std::to_string(m.source.crc);
    }
    return key;
}

// Byte-identical copies of an archive in other folders make one line: the first one's.
void findCopies(const std::vector<Source>& sources, std::vector<Surveyed>& surveyed, BuildReport& report) {
    std::unordered_map<std::string, std::vector<std::size_t>> alike;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!surveyed[i].analysis.plans.empty()) alike[contentsKey(surveyed[i])].push_back(i);
    }
    for (auto& [key, group] : alike) {
        for (std::size_t k = 1; k < group.size(); ++k) {
            for (std::size_t j = 0; j < k; ++j) {
                if (surveyed[group[j]].copyOf || !sameBytes(sources[group[j]].archive, sources[group[k]].archive))
                    continue;
                surveyed[group[k]].copyOf = group[j];
                report.notes.push_back({sources[group[k]].archive,
                                        "is a copy of " + sources[group[j]].archive.string() + ": one line for both"});
                break;
            }
        }
    }
}

// A plan with where it came from.
struct Origin {
    std::size_t source;
    bool unchanged;
    FolderNames remembered;
};

// The names each source's plans got, as the cache keeps them; a source without a plan keeps its row.
void keepInCache(BuildCache& cache, const std::vector<Source>& sources, const std::vector<Surveyed>& surveyed,
                 const std::vector<ArchivePlan>& plans, const std::vector<Origin>& origins,
                 const std::vector<Placed>& placed) {
    std::vector<FolderNames> given(sources.size());
    std::vector<std::vector<const ArchivePlan*>> planned(sources.size());
    for (const Placed& p : placed) {
        given[origins[static_cast<std::size_t>(p.plan - plans.data())].source][p.entry.cdFolder] = p.dosName;
    }
    for (std::size_t k = 0; k < plans.size(); ++k) planned[origins[k].source].push_back(&plans[k]);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const bool hasPlan = !planned[i].empty();
        const bool asBefore = !hasPlan || given[i] == cache.names(sources[i].archive);
        if (surveyed[i].unchanged && asBefore) {
            cache.keepAsIs(sources[i].archive);
        } else if (!hasPlan) {
            cache.keep(sources[i].archive, surveyed[i].stamp, surveyed[i].analysis, cache.names(sources[i].archive));
        } else {
            cache.keep(sources[i].archive, surveyed[i].stamp, encodeRow(surveyed[i].analysis, planned[i]), given[i]);
        }
    }
}

// The plans of every source, in the sources' order, with where each came from; what is left out
// and what a player should know go into the report.
struct Gathered {
    std::vector<ArchivePlan> plans;
    std::vector<Origin> origins;
};

Gathered gatherPlans(const std::vector<Source>& sources, std::vector<Surveyed>& surveyed, const BuildCache& cache,
                     BuildReport& report) {
    Gathered gathered;
    gathered.plans.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Analysis& analysis = surveyed[i].analysis;
        for (const std::string& note : analysis.notes) report.notes.push_back({sources[i].archive, note});
        if (analysis.plans.empty()) {
            report.leftOut.push_back({sources[i].archive, analysis.leftOut, analysis.unreadable});
            continue;
        }
        if (surveyed[i].copyOf) continue;
        // Moved, not copied: at 20,000 archives every copy of them counts. The analysis keeps
        // its reason and notes; the cache gets the plans from here.
        for (ArchivePlan& plan : analysis.plans) {
            gathered.plans.push_back(std::move(plan));
            gathered.origins.push_back({i, surveyed[i].unchanged, cache.names(sources[i].archive)});
        }
        analysis.plans.clear();
    }
    return gathered;
}

// The run's own lock, beside the cache, held until the run ends. It is not the collection's
// lock, which the stages take in turn and a mark in zeph takes: held for a whole build, that one
// would keep a pick waiting with no word.
void awaitRunLock(RunLock& lock, const BuildOptions& options, const WaitHook& waiting) {
    if (lock.held()) return;
    const pid_t holder = lock.holder();
    const std::string line = options.collection.string() + " is being built by " +
        (holder > 0 ? "process " + std::to_string(holder) : "another zeph-make-collection");
    if (!options.wait) throw BuildFailure(line);
    if (waiting) waiting(line + "; waiting for it to end");
    lock.wait();
}

void sortBySource(BuildReport& report) {
    const auto bySource = [](const LeftOut& a, const LeftOut& b) { return a.source < b.source; };
    std::sort(report.leftOut.begin(), report.leftOut.end(), bySource);
    std::stable_sort(report.notes.begin(), report.notes.end(), bySource);
}

}  // namespace

std::size_t BuildReport::failures() const {
    return static_cast<std::size_t>(
        std::count_if(leftOut.begin(), leftOut.end(), [](const LeftOut& l) { return l.failure; }));
}

BuildReport buildCollection(const BuildOptions& options, const ProgressHook& progress, const WaitHook& waiting) {
    // A source that is not there stops the build before a collection folder is made for it.
    BuildReport report;
    const std::vector<Source> sources = findSources(options, report.leftOut);
    requireWritable(options.collection);
    RunLock runLock(options.collection / kRunLockFile);
    awaitRunLock(runLock, options, waiting);
    const CdFolders cd(options.collection);
    BuildCache cache(options.collection / kCacheFile);
    std::vector<Surveyed> surveyed = surveySources(sources, cache, options.jobs, progress);
    findCopies(sources, surveyed, report);

    Gathered gathered = gatherPlans(sources, surveyed, cache, report);
    std::vector<ArchivePlan>& plans = gathered.plans;
    const std::vector<Origin>& origins = gathered.origins;
    std::vector<FolderNames> remembered;
    remembered.reserve(origins.size());
    for (const Origin& o : origins) remembered.push_back(o.remembered);
    const std::unordered_set<std::string> onCd = surveyCd(cd);
    std::vector<Placed> placed = place(plans, remembered, onCd, options.collection, report.leftOut);
    keepInCache(cache, sources, surveyed, plans, origins, placed);

    // The CD first: no catalogue line may name an archive that is not there yet.
    std::vector<char> unchanged;
    unchanged.reserve(origins.size());
    for (const Origin& o : origins) unchanged.push_back(o.unchanged ? 1 : 0);
    writeCd(options, cd, onCd, unchanged, plans, placed, report);
    const DosDisk disk(options.collection, options.collection);
    writeCatalogues(options, disk, placed, report);
    // Before the commit forgets them: a kill in between leaves them known for the next run.
    removeOrphans(cd, onCd, placed, cache.namesGiven());
    cache.commit();
    writeExtras(disk, options);
    sortBySource(report);
    writeLog(options.collection, disk, report);
    sweepScratch(cd);
    return report;
}

}  // namespace zeph::collection
