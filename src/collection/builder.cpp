#include "collection/builder.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "collection/archive_plan.hpp"
#include "collection/archive_record.hpp"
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

// Only the archives that changed since the last run are opened; what is learnt goes into the
// cache as the run goes, so that a run stopped half-way keeps what it read.
std::vector<ArchiveRecord> surveySources(std::vector<Source> sources, BuildCache& cache, unsigned jobs,
                                         const ProgressHook& progress) {
    std::vector<ArchiveRecord> records(sources.size());
    std::mutex lock;
    std::size_t done = 0;
    inParallel(sources.size(), jobs, [&](std::size_t i) {
        ArchiveRecord& out = records[i];
        out.source = std::move(sources[i]);
        out.stamp = stampOf(out.source);
        std::optional<Analysis> known = cache.find(out.source.archive, out.stamp);
        out.unchanged = known.has_value();
        out.analysis = known ? std::move(*known) : analyse(out.source);
        const std::lock_guard<std::mutex> guard(lock);
        if (!out.unchanged) cache.remember(out.source.archive, out.stamp, out.analysis);
        if (progress) progress(++done, records.size(), out.source.archive.filename().string());
    });
    cache.flush();
    return records;
}

// What a record's archive holds, as far as its line goes: copies of one archive hold the same.
std::string contentsKey(const ArchiveRecord& r) {
    std::string key = std::to_string(r.stamp.size);
    for (const ArchivePlan& plan : r.analysis.plans) {
        for (const PickedMember& m : plan.members) key += "|" + m.source.name + ":" + std::to_string(m.source.crc);
    }
    return key;
}

// Byte-identical copies of an archive in other folders make one line: the first one's.
void findCopies(std::vector<ArchiveRecord>& records, BuildReport& report) {
    std::unordered_map<std::string, std::vector<std::size_t>> alike;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].analysis.plans.empty()) alike[contentsKey(records[i])].push_back(i);
    }
    for (auto& [key, group] : alike) {
        for (std::size_t k = 1; k < group.size(); ++k) {
            ArchiveRecord& later = records[group[k]];
            for (std::size_t j = 0; j < k; ++j) {
                const ArchiveRecord& earlier = records[group[j]];
                if (earlier.copyOf || !sameBytes(earlier.source.archive, later.source.archive)) continue;
                later.copyOf = group[j];
                report.notes.push_back(
                    {later.source.archive, "is a copy of " + earlier.source.archive.string() + ": one line for both"});
                break;
            }
        }
    }
}

// What a player should know of each source, and what is left out, go into the report; each
// record gets the names the cache remembers for it.
void noteSources(std::vector<ArchiveRecord>& records, const BuildCache& cache, BuildReport& report) {
    for (ArchiveRecord& r : records) {
        for (const std::string& note : r.analysis.notes) report.notes.push_back({r.source.archive, note});
        if (r.analysis.plans.empty())
            report.leftOut.push_back({r.source.archive, r.analysis.leftOut, r.analysis.unreadable});
        r.remembered = cache.names(r.source.archive);
    }
}

// The names each record's lines got, as the cache keeps them; a record without a line of its own
// keeps its row.
void keepInCache(BuildCache& cache, const std::vector<ArchiveRecord>& records) {
    for (const ArchiveRecord& r : records) {
        FolderNames given;
        for (const Placed& p : r.placed) given[p.entry.cdFolder] = p.dosName;
        const bool asBefore = !r.givesLines() || given == r.remembered;
        if (r.unchanged && asBefore) {
            cache.keepAsIs(r.source.archive);
        } else {
            cache.keepUntilCommit(r.source.archive, r.stamp, r.analysis, r.givesLines() ? given : r.remembered);
        }
    }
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
    std::vector<Source> sources = findSources(options, report.leftOut);
    for (Source& source : sources) source.details = options.details;
    requireWritable(options.collection);
    RunLock runLock(options.collection / kRunLockFile);
    awaitRunLock(runLock, options, waiting);
    const CdFolders cd(options.collection);
    BuildCache cache(options.collection / kCacheFile);
    std::vector<ArchiveRecord> records = surveySources(std::move(sources), cache, options.jobs, progress);
    findCopies(records, report);

    noteSources(records, cache, report);
    const std::unordered_set<std::string> onCd = surveyCd(cd);
    place(records, onCd, options.collection, report.leftOut);
    keepInCache(cache, records);

    // The CD first: no catalogue line may name an archive that is not there yet.
    writeCd(options, cd, onCd, records, report);
    const DosDisk disk(options.collection, options.collection);
    writeCatalogues(options, disk, records, report);
    // Before the commit forgets them: a kill in between leaves them known for the next run.
    removeOrphans(cd, onCd, records, cache.namesGiven());
    cache.commit();
    writeExtras(disk, options);
    sortBySource(report);
    writeLog(options.collection, disk, report);
    sweepScratch(cd);
    return report;
}

}  // namespace zeph::collection
