/*
 * Turns analyses into flat text rows and back, and keeps them in one SQLite table, a row per
 * source path. Opening loads the table into old_, and find, names and namesGiven answer from that
 * memory, not from the file. During a run, remember writes fresh analyses in batches, while keep
 * and keepAsIs settle in memory what the final table holds. commit then swaps the table's contents
 * for that set, so it comes after the keep calls.
 */
#include "collection/build_cache.hpp"

#include <algorithm>

#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/host_file.hpp"

#include <sqlite3.h>

#include <sstream>
#include <stdexcept>

namespace zeph::collection {
namespace {

// Fields apart by unit separators, records by record separators: neither is in a file name
// zeph could use, and a row that does not read back is simply analysed again.
constexpr char kField = '\x1f';
constexpr char kRecord = '\x1e';

// Empty parts are kept: n separators give n + 1 parts, and empty text gives one empty part.
// Callers may therefore use the first part unchecked, but must test for empty text where it means
// an empty list.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Undoes split for parts that hold no separator. An empty list and a list of one empty string both
// become "", which the decoder reads as the empty list.
std::string join(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : std::string(1, separator)) + parts[i];
    return text;
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the free, since SQLite allocated the message and it is gone afterwards.
        const std::string message = error != nullptr ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("build cache: " + message);
    }
}

}  // namespace

namespace {

// The outermost separator: a row is split by this first, then by kRecord, then by kField, so a
// list inside a record does not disturb the levels above.
constexpr char kPlan = '\x1d';

// Seven fixed records come first (kind, description, two flags, inner, names, entries), then one
// per member, so a plan with two members has nine. The source path is not stored; decodePlan gets
// it from its caller.
std::string encodePlan(const ArchivePlan& p) {
    std::vector<std::string> records = {std::to_string(static_cast<int>(p.kind)),
                                        p.description,
                                        p.dosReady ? "1" : "0",
                                        p.patch ? "1" : "0",
                                        p.inner,
                                        join(p.names, kField)};
    std::vector<std::string> entries;
    // Catalogue and folder alternate in one flat list: two entries make four fields. An empty
    // folder still takes its field, which keeps the pairs in step.
    for (const CatalogueEntry& e : p.entries) entries.push_back(e.catalogue + kField + e.cdFolder);
    records.push_back(join(entries, kField));
    for (const PickedMember& m : p.members) {
        const ArchiveMember& s = m.source;
        // decodePlan reads these nine fields by position, with the 8.3 name third. A change of
        // order or number must be made there too, along with the version tag in encodeRow.
        records.push_back(
            join({std::to_string(s.index), s.name, m.dosName, std::to_string(s.size), std::to_string(s.packed),
                  std::to_string(s.method), std::to_string(s.modified), std::to_string(s.crc), std::to_string(s.flags)},
                 kField));
    }
    return join(records, kRecord);
}

// Catalogue and folder must match within the same element of allCatalogues(): a known catalogue
// paired with another one's folder is refused.
bool isKnownEntry(const CatalogueEntry& entry) {
    if (entry.catalogue == kSolutionsCatalogue && entry.cdFolder.empty()) return true;  // a plain file
    const auto& all = allCatalogues();
    return std::any_of(all.begin(), all.end(), [&](const CatalogueFolder& c) {
        return c.catalogue == entry.catalogue && c.cdFolder == entry.cdFolder;
    });
}

bool hasControlBytes(const std::string& text) {
    // The cast matters where char is signed: a code page 437 byte such as 0x81 would be -127 there
    // and count as a control byte.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A row read back from disk is outside input like any other: it is used only when every name in
// it is one that the builder itself could have made.
bool isPlausible(const ArchivePlan& plan) {
    const auto safe = [](std::string_view name) { return isSafeCatalogueName(name); };
    return !hasControlBytes(plan.description) && std::all_of(plan.entries.begin(), plan.entries.end(), isKnownEntry) &&
        std::all_of(plan.names.begin(), plan.names.end(), safe) &&
        std::all_of(plan.members.begin(), plan.members.end(), [&](const PickedMember& m) { return safe(m.dosName); });
}

// A wrong shape gives nullopt, but a number that does not parse throws; decodeAnalysis catches
// that and treats it the same way.
std::optional<ArchivePlan> decodePlan(const std::string& text, const std::filesystem::path& source) {
    const std::vector<std::string> records = split(text, kRecord);
    if (records.size() < 7) return std::nullopt;
    ArchivePlan p;
    p.source = source;
    const int kind = std::stoi(records[0]);
    // Checked before the cast, with Solution as the highest value, so 0 to 3 pass. A Kind added
    // after Solution needs this bound moved.
    if (kind < 0 || kind > static_cast<int>(Kind::Solution)) return std::nullopt;
    p.kind = static_cast<Kind>(kind);
    p.description = records[1];
    p.dosReady = records[2] == "1";
    p.patch = records[3] == "1";
    p.inner = records[4];
    // Without the test, a plan with no names would come back with one empty name.
    if (!records[5].empty()) p.names = split(records[5], kField);
    const std::vector<std::string> entries = split(records[6], kField);
    // Steps over pairs; an empty list splits into a single part, so the loop does not run and no
    // entry is made.
    for (std::size_t i = 0; i + 1 < entries.size(); i += 2) p.entries.push_back({entries[i], entries[i + 1]});
    for (std::size_t r = 7; r < records.size(); ++r) {
        const std::vector<std::string> f = split(records[r], kField);
        if (f.size() != 9) return std::nullopt;
        ArchiveMember m;
        m.index = std::stoull(f[0]);
        m.name = f[1];
        m.size = std::stoull(f[3]);
        m.packed = std::stoull(f[4]);
        m.method = static_cast<std::uint16_t>(std::stoul(f[5]));
        m.modified = static_cast<std::uint32_t>(std::stoul(f[6]));
        m.crc = static_cast<std::uint32_t>(std::stoul(f[7]));
        m.flags = static_cast<std::uint16_t>(std::stoul(f[8]));
        p.members.push_back({m, f[2]});
    }
    if (!isPlausible(p)) return std::nullopt;
    return p;
}

}  // namespace

// Plans that head itself holds are ignored, because the builder has moved them out by then. The
// leading tag names the row layout: change it with the layout, and older rows are refused and
// their sources analysed again.
std::string encodeRow(const Analysis& head, const std::vector<const ArchivePlan*>& plans) {
    std::string text = join({"v3", head.leftOut, head.unreadable ? "1" : "0", join(head.notes, kField)}, kRecord);
    for (const ArchivePlan* plan : plans) text += kPlan + encodePlan(*plan);
    return text;
}

std::string encodeAnalysis(const Analysis& analysis) {
    std::vector<const ArchivePlan*> plans;
    for (const ArchivePlan& plan : analysis.plans) plans.push_back(&plan);
    return encodeRow(analysis, plans);
}

std::optional<Analysis> decodeAnalysis(const std::string& text, const std::filesystem::path& source) {
    try {
        const std::vector<std::string> parts = split(text, kPlan);
        // parts[0] is the head even when the text is empty, and the four-record test then refuses
        // it.
        const std::vector<std::string> head = split(parts[0], kRecord);
        if (head.size() != 4 || head[0] != "v3") return std::nullopt;
        Analysis analysis;
        analysis.leftOut = head[1];
        analysis.unreadable = head[2] == "1";
        if (!head[3].empty()) analysis.notes = split(head[3], kField);
        if (hasControlBytes(analysis.leftOut)) return std::nullopt;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::optional<ArchivePlan> plan = decodePlan(parts[i], source);
            // One bad plan refuses the whole row; otherwise the archive would silently lose one of
            // its games.
            if (!plan) return std::nullopt;
            analysis.plans.push_back(std::move(*plan));
        }
        // Exactly one of the two must be present: plans, or a reason for having none. A row with
        // both or neither is refused.
        if (analysis.plans.empty() == analysis.leftOut.empty()) return std::nullopt;
        return analysis;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS sources(path TEXT PRIMARY KEY, size INTEGER, modified INTEGER, text TEXT, "
    "analysis BLOB, names TEXT)";

// The cache is the builder's own file: a link planted at its name (or its journal's) goes, and
// SQLite is told never to follow one, so no file outside the collection is created or rewritten.
sqlite3* openWithoutLinks(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removeIfLink(file.string() + suffix);
    constexpr int kOpen = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, kOpen, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that has to be closed; closing a null one
        // does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    return db;
}

// The cache's database with its table; one that is not a cache we can read is started afresh.
sqlite3* openCache(const std::filesystem::path& file) {
    sqlite3* db = openWithoutLinks(file);
    try {
        // SQLite reads the file at the first statement rather than at the open, so a file that is
        // no database shows itself here.
        exec(db, kCreateTable);
    } catch (const std::runtime_error&) {
        sqlite3_close(db);
        std::filesystem::remove(file);
        db = openWithoutLinks(file);
        exec(db, kCreateTable);
    }
    return db;
}

}  // namespace

BuildCache::BuildCache(const std::filesystem::path& file) : db_(openCache(file)) { loadRows(); }

void BuildCache::loadRows() {
    sqlite3_stmt* select = nullptr;
    // Preparing checks the column names, so a table that lacks one of them fails here, before a
    // row is read.
    if (sqlite3_prepare_v2(db_, "SELECT path, size, modified, text, analysis, names FROM sources", -1, &select,
                           nullptr) != SQLITE_OK) {
        // A cache of an older layout: start afresh.
        exec(db_, "DROP TABLE sources");
        // The drop has to come first: IF NOT EXISTS would leave the old layout in place.
        exec(db_, kCreateTable);
        return;
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
        Row row;
        row.stamp.size = static_cast<std::uint64_t>(sqlite3_column_int64(select, 1));
        row.stamp.modified = sqlite3_column_int64(select, 2);
        const auto* text = sqlite3_column_text(select, 3);
        row.stamp.text = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(select, 4));
        // The length is taken from SQLite, and an empty blob comes back as a null pointer with
        // length 0. The bytes are copied because the pointer lasts only until the next step.
        row.analysis.assign(blob != nullptr ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 4)));
        const auto* names = sqlite3_column_text(select, 5);
        row.names = names != nullptr ? reinterpret_cast<const char*>(names) : "";
        old_[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = std::move(row);
    }
    sqlite3_finalize(select);
}

// Rows still in pending_ are not written here, so flush or commit must come before.
BuildCache::~BuildCache() { sqlite3_close(db_); }

// surveySources calls this from parallel jobs outside its lock. That works because remember and
// flush leave old_ unchanged; keepAsIs, which alters it, belongs after that stage.
std::optional<Analysis> BuildCache::find(const std::filesystem::path& source, const SourceStamp& stamp) const {
    const auto it = old_.find(source.string());
    if (it == old_.end() || !(it->second.stamp == stamp)) return std::nullopt;
    return decodeAnalysis(it->second.analysis, source);
}

// The stamp is not compared, so a source whose contents changed still finds its earlier names.
std::map<std::string, std::string> BuildCache::names(const std::filesystem::path& source) const {
    std::map<std::string, std::string> names;
    const auto it = old_.find(source.string());
    if (it == old_.end() || it->second.names.empty()) return names;
    const std::vector<std::string> parts = split(it->second.names, kField);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) names[parts[i]] = parts[i + 1];
    return names;
}

std::set<std::string> BuildCache::namesGiven() const {
    std::set<std::string> given;
    // Goes through the rows loaded at opening, including those of sources this run no longer has.
    for (const auto& [source, row] : old_) {
        const std::vector<std::string> parts = split(row.names, kField);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) given.insert(parts[i] + "/" + parts[i + 1]);
    }
    return given;
}

void BuildCache::keep(const std::filesystem::path& source, const SourceStamp& stamp, const Analysis& analysis,
                      const std::map<std::string, std::string>& names) {
    keep(source, stamp, encodeAnalysis(analysis), names);
}

void BuildCache::keep(const std::filesystem::path& source, const SourceStamp& stamp, std::string encoded,
                      const std::map<std::string, std::string>& names) {
    std::vector<std::string> parts;
    for (const auto& [folder, name] : names) {
        parts.push_back(folder);
        parts.push_back(name);
    }
    // Replaces an earlier keep of the same source, and reaches the file only at commit.
    new_[source.string()] = Row{stamp, std::move(encoded), join(parts, kField)};
}

void BuildCache::keepAsIs(const std::filesystem::path& source) {
    const auto it = old_.find(source.string());
    if (it == old_.end()) return;
    it->second.keep = true;
    // commit compares this count with the size of old_, so call this once per source; a second
    // call would count the same row twice.
    ++keptAsIs_;
}

void BuildCache::remember(const std::filesystem::path& source, const SourceStamp& stamp, const Analysis& analysis) {
    constexpr std::size_t kBatch = 256;
    constexpr auto kEvery = std::chrono::seconds(5);
    const auto it = old_.find(source.string());
    // The old names go along because the write replaces the whole row. The caller must hold a lock
    // when several threads are at work, as pending_ has none of its own.
    pending_.push_back(
        {source.string(), Row{stamp, encodeAnalysis(analysis), it != old_.end() ? it->second.names : ""}});
    // The time is looked at only when a source is remembered: 40 rows gathered over five seconds
    // go out together, and a remainder waits for flush.
    if (pending_.size() >= kBatch || std::chrono::steady_clock::now() - lastFlush_ >= kEvery) flush();
}

void BuildCache::flush() {
    if (!pending_.empty()) write(pending_, false);
    // Reached only when the write succeeded; if it throws, the rows stay pending.
    pending_.clear();
    lastFlush_ = std::chrono::steady_clock::now();
}

// All rows go in under one transaction, so a failure part-way leaves the table as it was, even
// after the DELETE.
void BuildCache::write(const std::vector<std::pair<std::string, Row>>& rows, bool replaceAll) {
    exec(db_, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    try {
        if (replaceAll) exec(db_, "DELETE FROM sources");
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO sources VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        for (const auto& [path, row] : rows) {
            // Parameters count from 1, whereas the columns read in loadRows count from 0.
            sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(row.stamp.size));
            sqlite3_bind_int64(insert, 3, row.stamp.modified);
            sqlite3_bind_text(insert, 4, row.stamp.text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 5, row.analysis.data(), static_cast<int>(row.analysis.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, row.names.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_finalize(insert);
        // Run directly rather than through exec, so that a failing rollback cannot throw in place
        // of the first error.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void BuildCache::commit() {
    flush();
    // With 10 rows loaded and 10 kept there is nothing to write; with 9 kept, one source has gone
    // and the table must be rewritten.
    if (new_.empty() && keptAsIs_ == old_.size()) return;
    for (auto& [path, row] : old_) {
        // insert does not overwrite, so a row given to keep wins over the old one.
        if (row.keep) new_.insert({path, row});
    }
    // Whatever is not in new_ by now leaves the table, including rows that were remembered but
    // never kept.
    write({new_.begin(), new_.end()}, true);
}

}  // namespace zeph::collection
