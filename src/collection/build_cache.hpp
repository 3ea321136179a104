// What earlier runs learnt of each source archive, kept in the collection (SQLite), so that a
// re-run opens only the archives that changed: keyed by path, size and modification time.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collection/archive_plan.hpp"

struct sqlite3;

namespace zeph::collection {

struct SourceStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::string text;           // the sibling text file's own stamp, when there is one
    bool operator==(const SourceStamp&) const = default;
};

// How long the builder waits for another program that holds the cache, before it stops.
inline constexpr std::chrono::milliseconds kCacheWait{5000};

class BuildCache {
public:
    // Opens (or creates) the cache file; one that is not a database, or a broken one, is started
    // afresh. One that another program holds past busyWait is left as it is: a BuildFailure.
    explicit BuildCache(const std::filesystem::path& file, std::chrono::milliseconds busyWait = kCacheWait);
    BuildCache(const BuildCache&) = delete;
    BuildCache& operator=(const BuildCache&) = delete;

    // The analysis kept for the source, when its stamp is still the same.
    std::optional<Analysis> find(const std::filesystem::path& source, const SourceStamp& stamp) const;
    // The 8.3 names the source's archive had in each CD folder, whatever became of it since:
    // the same source keeps its names from run to run.
    std::map<std::string, std::string> names(const std::filesystem::path& source) const;
    // Every CD path (DOOM/WADS-A-C/NAME.ZIP) that an earlier run gave a source: the files on the
    // CD that the builder wrote, the only ones it may delete.
    std::set<std::string> namesGiven() const;
    void keep(const std::filesystem::path& source, const SourceStamp& stamp, const Analysis& analysis,
              const std::map<std::string, std::string>& names);
    // The same, encoded from analysis only as the commit writes it, so that a build of thousands of
    // archives holds each analysis once: analysis must live until the commit.
    void keepUntilCommit(const std::filesystem::path& source, const SourceStamp& stamp, const Analysis& analysis,
                         const std::map<std::string, std::string>& names);
    // The same with the row's analysis already encoded (encodeAnalysis).
    void keep(const std::filesystem::path& source, const SourceStamp& stamp, std::string encoded,
              const std::map<std::string, std::string>& names);
    // What this run learnt of a source, written to the file in batches as the run goes, so that
    // a run stopped half-way keeps what it read; the source keeps its names until commit.
    void remember(const std::filesystem::path& source, const SourceStamp& stamp, const Analysis& analysis);
    // Writes what remember holds back.
    void flush();
    // Keeps the source's row as it was, when nothing of it changed.
    void keepAsIs(const std::filesystem::path& source);
    // Replaces the whole cache with what was kept since it was opened, in one transaction; an
    // unchanged cache is left as it is.
    void commit();

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    struct Row {
        SourceStamp stamp;
        std::string analysis;
        std::string names;
        bool keep = false;                         // kept as it is by this run
        const Analysis* encodeAtCommit = nullptr;  // the analysis, when it is not encoded yet
    };
    std::unique_ptr<sqlite3, Close> db_;
    std::map<std::string, Row> old_;
    std::map<std::string, Row> new_;                    // rows that changed
    std::size_t keptAsIs_ = 0;                          // rows of old_ kept unchanged; the others are gone
    std::vector<std::pair<std::string, Row>> pending_;  // remembered, not yet written
    std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
    std::string failure_;  // why the cache could not be written, once it could not
    void open(const std::filesystem::path& file, std::chrono::milliseconds busyWait);
    void write(const std::vector<std::pair<std::string, Row>>& rows, bool replaceAll);
    void loadRows();
};

std::string encodeAnalysis(const Analysis& analysis);
std::optional<Analysis> decodeAnalysis(const std::string& text, const std::filesystem::path& source);

}  // namespace zeph::collection
