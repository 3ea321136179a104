#include "collection/build_cache.hpp"

#include <algorithm>

#include "collection/collection_files.hpp"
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
// Raised whenever what an archive's analysis finds changes, so no old finding outlives it.
constexpr const char* kRowVersion = "v5";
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

// A failure of the cache's database, with SQLite's code: only a file that is not a database,
// or a broken one, is started afresh.
struct CacheFailure : BuildFailure {
    CacheFailure(const std::string& text, int code) : BuildFailure(text), code(code) {}
    int code;
};

bool isBroken(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

[[noreturn]] void fail(sqlite3* db, int code) {
    const char* name = sqlite3_db_filename(db, "main");
    const std::string file = name != nullptr && *name != '\0' ? name : std::string(kCacheFile);
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        throw CacheFailure(
            "cannot use " + file + ": another program holds it; run again once that program is done with it", primary);
    }
    throw CacheFailure("cannot use " + file + ": " + sqlite3_errmsg(db), primary);
}

void exec(sqlite3* db, const char* sql) {
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(db, code);
}

// A prepared statement, finalized once whatever way its user leaves.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
        if (code != SQLITE_OK) fail(db, code);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    // True while there is a row to read.
    bool step() {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW) return true;
        if (code != SQLITE_DONE) fail(db_, sqlite3_extended_errcode(db_));
        sqlite3_reset(statement_);
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A write transaction, rolled back unless it was committed: a failed commit leaves the cache as
// it was before.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        exec(db_, "COMMIT");
        committed_ = true;
    }

private:
    sqlite3* db_;
    bool committed_ = false;
};

}  // namespace

namespace {

// The outermost separator: a row is split by this first, then by kRecord, then by kField, so a
// list inside a record does not disturb the levels above.
constexpr char kPlan = '\x1d';

// The packed details are bytes of any value: as hex digits they never hold a separator.
std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::optional<std::string> bytesOfHex(std::string_view hex) {
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int high = digit(hex[k]), low = digit(hex[k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string encodePlan(const ArchivePlan& p) {
    std::vector<std::string> records = {std::to_string(static_cast<int>(p.kind)),
                                        p.description,
                                        p.dosReady ? "1" : "0",
                                        p.patch ? "1" : "0",
                                        p.inner,
                                        join(p.names, kField)};
    std::vector<std::string> entries;
    for (const CatalogueEntry& e : p.entries) entries.push_back(e.catalogue + kField + e.cdFolder);
    records.push_back(join(entries, kField));
    records.push_back(hexOf(p.details));
    for (const PickedMember& m : p.members) {
        const ArchiveMember& s = m.source;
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

std::optional<ArchivePlan> decodePlan(const std::string& text, const std::filesystem::path& source) {
    const std::vector<std::string> records = split(text, kRecord);
    if (records.size() < 8) return std::nullopt;
    ArchivePlan p;
    p.source = source;
    const int kind = std::stoi(records[0]);
    if (kind < 0 || kind > static_cast<int>(Kind::Solution)) return std::nullopt;
    p.kind = static_cast<Kind>(kind);
    p.description = records[1];
    p.dosReady = records[2] == "1";
    p.patch = records[3] == "1";
    p.inner = records[4];
    if (!records[5].empty()) p.names = split(records[5], kField);
    const std::vector<std::string> entries = split(records[6], kField);
    for (std::size_t i = 0; i + 1 < entries.size(); i += 2) p.entries.push_back({entries[i], entries[i + 1]});
    std::optional<std::string> details = bytesOfHex(records[7]);
    if (!details) return std::nullopt;
    p.details = std::move(*details);
    for (std::size_t r = 8; r < records.size(); ++r) {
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

std::string encodeAnalysis(const Analysis& analysis) {
    std::string text =
        join({kRowVersion, analysis.leftOut, analysis.unreadable ? "1" : "0", join(analysis.notes, kField)}, kRecord);
    for (const ArchivePlan& plan : analysis.plans) text += kPlan + encodePlan(plan);
    return text;
}

std::optional<Analysis> decodeAnalysis(const std::string& text, const std::filesystem::path& source) {
    try {
        const std::vector<std::string> parts = split(text, kPlan);
        const std::vector<std::string> head = split(parts[0], kRecord);
        if (head.size() != 4 || head[0] != kRowVersion) return std::nullopt;
        Analysis analysis;
        analysis.leftOut = head[1];
        analysis.unreadable = head[2] == "1";
        if (!head[3].empty()) analysis.notes = split(head[3], kField);
        if (hasControlBytes(analysis.leftOut)) return std::nullopt;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::optional<ArchivePlan> plan = decodePlan(parts[i], source);
            if (!plan) return std::nullopt;
            analysis.plans.push_back(std::move(*plan));
        }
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
sqlite3* openWithoutLinks(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removeIfLink(file.string() + suffix);
    constexpr int kOpen = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, kOpen, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw BuildFailure("cannot open " + file.string());
    }
    sqlite3_busy_timeout(db, static_cast<int>(busyWait.count()));
    return db;
}

}  // namespace

void BuildCache::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

BuildCache::BuildCache(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    try {
        open(file, busyWait);
    } catch (const CacheFailure& failure) {
        if (!isBroken(failure.code)) throw;
        // Not a cache that can be read: it only saves time, so it is started afresh. A busy one is
        // never removed, as its holder would go on writing into a deleted file.
        db_.reset();
        old_.clear();
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        open(file, busyWait);
    }
}

void BuildCache::open(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    db_.reset(openWithoutLinks(file, busyWait));
    exec(db_.get(), kCreateTable);
    loadRows();
}

void BuildCache::loadRows() {
    constexpr const char* kSelect = "SELECT path, size, modified, text, analysis, names FROM sources";
    std::optional<Statement> select;
    try {
        select.emplace(db_.get(), kSelect);
    } catch (const CacheFailure& failure) {
        if (failure.code != SQLITE_ERROR) throw;
        // A cache of an older layout: start afresh.
        exec(db_.get(), "DROP TABLE sources");
        exec(db_.get(), kCreateTable);
        return;
    }
    while (select->step()) {
        sqlite3_stmt* row = select->get();
        const auto* path = sqlite3_column_text(row, 0);
        if (path == nullptr) continue;
        Row& kept = old_[reinterpret_cast<const char*>(path)];
        kept.stamp.size = static_cast<std::uint64_t>(sqlite3_column_int64(row, 1));
        kept.stamp.modified = sqlite3_column_int64(row, 2);
        const auto* text = sqlite3_column_text(row, 3);
        kept.stamp.text = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(row, 4));
        kept.analysis.assign(blob != nullptr ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 4)));
        const auto* names = sqlite3_column_text(row, 5);
        kept.names = names != nullptr ? reinterpret_cast<const char*>(names) : "";
    }
}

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

namespace {

std::string namesText(const std::map<std::string, std::string>& names) {
    std::vector<std::string> parts;
    for (const auto& [folder, name] : names) {
        parts.push_back(folder);
        parts.push_back(name);
    }
    return join(parts, kField);
}

}  // namespace

void BuildCache::keep(const std::filesystem::path& source, const SourceStamp& stamp, std::string encoded,
                      const std::map<std::string, std::string>& names) {
    new_[source.string()] = Row{stamp, std::move(encoded), namesText(names)};
}

void BuildCache::keepUntilCommit(const std::filesystem::path& source, const SourceStamp& stamp,
                                 const Analysis& analysis, const std::map<std::string, std::string>& names) {
    Row row{stamp, {}, namesText(names)};
    row.encodeAtCommit = &analysis;
    new_[source.string()] = std::move(row);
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
    // A cache that could not be written once is not waited for again by every worker.
    if (!failure_.empty()) throw BuildFailure(failure_);
    try {
        if (!pending_.empty()) write(pending_, false);
    } catch (const BuildFailure& failure) {
        failure_ = failure.what();
        throw;
    }
    pending_.clear();
    lastFlush_ = std::chrono::steady_clock::now();
}

void BuildCache::write(const std::vector<std::pair<std::string, Row>>& rows, bool replaceAll) {
    Transaction transaction(db_.get());
    if (replaceAll) exec(db_.get(), "DELETE FROM sources");
    Statement insert(db_.get(), "INSERT OR REPLACE INTO sources VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* row = insert.get();
    for (const auto& [path, kept] : rows) {
        sqlite3_bind_text(row, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(row, 2, static_cast<sqlite3_int64>(kept.stamp.size));
        sqlite3_bind_int64(row, 3, kept.stamp.modified);
        sqlite3_bind_text(row, 4, kept.stamp.text.c_str(), -1, SQLITE_TRANSIENT);
        const std::string encoded = kept.encodeAtCommit != nullptr ? encodeAnalysis(*kept.encodeAtCommit) : "";
        const std::string& analysis = kept.encodeAtCommit != nullptr ? encoded : kept.analysis;
        sqlite3_bind_blob64(row, 5, analysis.data(), analysis.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 6, kept.names.c_str(), -1, SQLITE_TRANSIENT);
        insert.step();
    }
    transaction.commit();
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
