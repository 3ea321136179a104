#include "collection/builder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "collection/archive_plan.hpp"
#include "collection/build_cache.hpp"
#include "collection/cd_archive.hpp"
#include "collection/dos_short_name.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/collection_lock.hpp"
#include "utility/dos_disk.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCacheFile = "zeph-make-collection.cache";
constexpr const char* kLogFile = "zeph-make-collection.log";

// A source archive and the text file beside it.
struct Source {
    fs::path archive;
    bool solution = false;
    std::optional<fs::path> text;
};

bool hasExtension(const fs::path& path, std::string_view extension) {
    return upperAscii(path.extension().string()) == extension;
}

// NAME.txt beside NAME.zip, in any case: the text files of the folders walked, by their path
// without the extension, upper-cased.
using TextFiles = std::unordered_map<std::string, fs::path>;

std::string textKey(const fs::path& file) { return upperAscii((file.parent_path() / archiveStem(file)).string()); }

void noteText(TextFiles& texts, const fs::path& file) {
    if (hasExtension(file, ".TXT")) texts.emplace(textKey(file), file);
}

void attachTexts(std::vector<Source>& sources, const TextFiles& texts) {
    for (Source& s : sources) {
        if (s.solution) continue;
        const auto it = texts.find(textKey(s.archive));
        if (it != texts.end()) s.text = it->second;
    }
}

// Each archive once, however often it is reached: a source given twice, or inside another. An
// archive is known by its canonical path; below a folder walked that is the folder's own
// canonical path and the rest as found (the walk follows no links), so a re-run resolves no
// path but the folders given.
class SourceList {
public:
    explicit SourceList(const fs::path& collection) : collection_(canonical(collection)) {}
    static std::string canonical(const fs::path& path) {
        std::error_code error;
        return fs::weakly_canonical(path, error).string();
    }
    void take(const fs::path& archive, bool solution, std::string key) {
        if (seen_.insert(std::move(key)).second) found_.push_back({archive, solution, std::nullopt});
    }
    // The collection is never its own source: a run from inside the levels folder would read
    // the CD archives of the last run again, and each run would add them once more.
    bool isCollection(const std::string& canonicalFolder) const { return canonicalFolder == collection_; }
    std::vector<Source> done(const TextFiles& texts) {
        std::sort(found_.begin(), found_.end(), [](const Source& a, const Source& b) { return a.archive < b.archive; });
        attachTexts(found_, texts);
        return std::move(found_);
    }

private:
    std::string collection_;
    std::unordered_set<std::string> seen_;
    std::vector<Source> found_;
};

void walkFolder(const fs::path& folder, SourceList& list, TextFiles& texts) {
    const std::string root = SourceList::canonical(folder);
    if (list.isCollection(root)) return;
    std::size_t given = folder.native().size();
    while (given > 1 && folder.native()[given - 1] == '/') --given;  // src/ walks as src does
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied);
    for (auto it = fs::begin(walk); it != fs::end(walk); ++it) {
        std::error_code error;
        const std::string& path = it->path().native();
        if (it->is_directory(error)) {
            if (list.isCollection(root + path.substr(given))) it.disable_recursion_pending();
        } else if (it->is_regular_file(error)) {
            if (isArchiveName(it->path())) list.take(it->path(), false, root + path.substr(given));
            noteText(texts, it->path());
        }
    }
}

std::vector<Source> findSources(const BuildOptions& options) {
    SourceList list(options.collection);
    TextFiles texts;
    for (const fs::path& source : options.sources) {
        std::error_code error;
        if (!fs::exists(source, error)) throw BuildFailure(source.string() + " does not exist");
        if (fs::is_regular_file(source, error) && isArchiveName(source)) {
            list.take(source, false, SourceList::canonical(source));
            for (const auto& entry : fs::directory_iterator(source.parent_path(), error)) noteText(texts, entry.path());
        } else if (fs::is_directory(source, error)) {
            walkFolder(source, list, texts);
        } else {
            throw BuildFailure(source.string() +
                               " is neither a folder nor an archive (.zip, .7z, .rar, .lha and the like)");
        }
    }
    if (options.solutions) {
        std::error_code error;
        if (!fs::is_directory(*options.solutions, error))
            throw BuildFailure(options.solutions->string() + " is not a folder");
        for (const auto& entry : fs::directory_iterator(*options.solutions)) {
            // Archives of text files, and every other file a plain text.
            if (entry.is_regular_file()) list.take(entry.path(), true, "solution:" + entry.path().string());
        }
    }
    return list.done(texts);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::int64_t modifiedNanoseconds(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

SourceStamp stampOf(const Source& s) {
    struct stat st {};
    SourceStamp stamp;
    if (::stat(s.archive.c_str(), &st) == 0) {
        stamp.size = static_cast<std::uint64_t>(st.st_size);
        stamp.modified = modifiedNanoseconds(st);
    }
    if (s.text && ::stat(s.text->c_str(), &st) == 0) {
        stamp.text = std::to_string(st.st_size) + ":" + std::to_string(modifiedNanoseconds(st));
    }
    return stamp;
}

Analysis analyse(const Source& s) {
    if (s.solution) return analyseSolution(s.archive);
    // A text beside the archive larger than any description is left out: the name describes it.
    return analyseArchive(s.archive, s.text ? readBoundedFile(*s.text, kMostTextBytes) : std::nullopt);
}

// Runs work(i) for i in 0..count-1 on the given number of threads.
template <typename Work>
void inParallel(std::size_t count, unsigned jobs, Work work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::max(1u, jobs); ++j) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) work(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

using FolderNames = std::map<std::string, std::string>;  // CD folder -> 8.3 name

// One line of one catalogue, with the file it names on the CD (or in the collection).
struct Placed {
    const ArchivePlan* plan;
    CatalogueEntry entry;
    std::string dosName;
    std::string cdPath;             // the key of its mark: DOOM/WADS-A-C/NAME.ZIP, or NAME.TXT in the collection
    std::string target;             // host path, kept as text: a re-run builds thousands of them
    const FolderNames* remembered;  // the names its source had before, in every folder
};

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

std::string dosFolder(const std::string& cdFolder) {
    std::string folder = cdFolder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

std::string lineFor(const Placed& p, char mark) {
    if (isAddOnCatalogue(p.entry.catalogue)) {
        return addOnLine(p.dosName, mark, p.plan->description, dosFolder(p.entry.cdFolder), p.plan->names.front());
    }
    return missionLine(p.dosName, mark, p.plan->description, p.plan->names);
}

// The catalogues as they are, and their played marks by the CD path of their lines.
struct Existing {
    std::map<std::string, std::string> texts;
    std::set<std::string> marked;
};

Existing readExisting(const fs::path& collection) {
    Existing existing;
    for (const CatalogueFolder& c : allCatalogues()) {
        const std::string& text = existing.texts[c.catalogue] = readFile(collection / c.catalogue);
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end - start >= kMarkColumn && text[start + kMarkColumn - 1] == '*') {
                const std::string name = lineField(std::string_view(text).substr(start, end - start), kArchiveField);
                const bool plain = c.catalogue == "SOLVES.DAT" && !hasExtension(name, ".ZIP");
                existing.marked.insert(plain ? name : c.cdFolder + "/" + name);
            }
            start = end + 1;
        }
    }
    return existing;
}

// A mark stays with its archive: when a new title moves its line to another letter group of the
// same game, the line there is marked as the old one was.
bool isMarked(const Placed& p, const std::set<std::string>& marks) {
    if (marks.count(p.cdPath) != 0) return true;
    const auto familyOf = [](const std::string& folder) { return folder.substr(0, folder.find('/')); };
    for (const auto& [folder, name] : *p.remembered) {
        if (folder != p.entry.cdFolder && familyOf(folder) == familyOf(p.entry.cdFolder) &&
            marks.count(std::string(folder).append("/").append(name)) != 0) {
            return true;
        }
    }
    return false;
}

// Sorted by description without regard to case, so that the list's first-letter search works.
std::string catalogueText(const std::vector<const Placed*>& lines, const std::set<std::string>& marks) {
    std::vector<std::pair<std::string, const Placed*>> keyed;
    keyed.reserve(lines.size());
    for (const Placed* p : lines) keyed.emplace_back(upperAscii(p->plan->description) + '\0' + p->dosName, p);
    std::sort(keyed.begin(), keyed.end());
    std::string text;
    for (const auto& [key, p] : keyed) text += lineFor(*p, isMarked(*p, marks) ? '*' : ' ') + "\r\n";
    return text;
}

void writeIfMissing(const DosDisk& disk, const std::string& name, const std::string& content) {
    if (!disk.exists(name)) disk.replaceFile(name, content);
}

constexpr const char* kDrives =
    "C:\\DOOM\r\nC:\\DOOM2\r\nC:\\ROTT\r\nC:\\DESCENT\r\nC:\\WOLF3D\r\nC:\\SPEAR\r\nC:\\HERETIC\r\n"
    "D:\\\r\nPKUNZIP\r\nTYPE\r\n";
constexpr const char* kZephBat =
    "@ECHO OFF\r\nREM Asks zeph-run for the loader again, and leaves DOS.\r\n"
    "COPY ZEPH.BAT ZEPHRUN.TAG\r\nEXIT\r\n";
constexpr const char* kRunConf =
    "# Settings of zeph-run for this collection. A relative folder is this collection's; ~ is your home.\n\n"
    "# The folder that holds your DOS games: drive C: in DOSBox. DRIVES.DAT names the games' folders\n"
    "# on it (C:\\DOOM and so on). zeph-run does not start until it is set.\n"
    "c_drive =\n\n"
    "# The CD-ROM: its folder, or an ISO image of it. Drive D: in DOSBox, as in DRIVES.DAT.\n"
    "cdrom = cd\n\n"
    "# The DOSBox program.\n"
    "dosbox = dosbox\n\n"
    "# windowed: DOSBox opens a window and you play; headless: no window and no sound.\n"
    "display = windowed\n\n"
    "# Folders DOS searches for programs such as PKUNZIP, separated by semicolons.\n"
    "path = C:\\TOOLS\n\n"
    "# The drive letter under which DOS sees this collection.\n"
    "collection_drive = E\n";

void writeExtras(const DosDisk& disk, const BuildOptions& options) {
    writeIfMissing(disk, "DRIVES.DAT", kDrives);
    writeIfMissing(disk, "ZEPH.BAT", kZephBat);
    // Never through a link planted at its name: a dangling one is replaced by the file itself.
    writeIfMissing(disk, "zeph-run.conf", kRunConf);
    std::error_code error;
    if (!disk.exists("ZEPH.HLP") && fs::is_regular_file(options.helpFile, error)) {
        disk.replaceFile("ZEPH.HLP", readFile(options.helpFile));
    }
}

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

// The extra lines of a catalogue as given, read with a bound: a catalogue is never that large.
std::string readExtras(const fs::path& path) {
    constexpr std::size_t kMostExtrasBytes = std::size_t{64} << 20;
    std::error_code error;
    if (!fs::exists(path, error)) return {};
    std::optional<std::string> text = readBoundedFile(path, kMostExtrasBytes);
    if (!text) throw std::runtime_error(path.string() + " is larger than 64 MiB of catalogue lines, or cannot be read");
    return std::move(*text);
}

// The extra lines of a catalogue, CR LF, each with its played mark as the collection has it.
std::string extraLines(const BuildOptions& options, const CatalogueFolder& c, const std::set<std::string>& marks) {
    if (!options.extras) return {};
    const std::string given = readExtras(*options.extras / c.catalogue);
    std::string text;
    for (std::size_t start = 0; start < given.size();) {
        std::size_t end = given.find('\n', start);
        if (end == std::string::npos) end = given.size();
        std::string line = given.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        line.resize(std::max(line.size(), kMarkColumn), ' ');
        const std::string key = c.cdFolder + "/" + lineField(line, kArchiveField);
        line[kMarkColumn - 1] = marks.count(key) != 0 ? '*' : ' ';
        text += line + "\r\n";
    }
    return text;
}

// A folder of the collection that is a link would take what the builder writes, and lose what it
// deletes, in a folder of the user's: refused before anything is written.
void requireNoLinkOnTheWay(const fs::path& collection, const fs::path& folder) {
    const fs::path link = linkOnTheWay(collection, folder);
    if (link.empty()) return;
    throw BuildFailure(link.string() +
                       " is a link: the collection's folders must be its own, so that nothing is written or "
                       "deleted elsewhere; put a folder in its place");
}

void requireOwnFolders(const fs::path& collection) {
    for (const CatalogueFolder& c : allCatalogues()) requireNoLinkOnTheWay(collection, collection / "cd" / c.cdFolder);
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

void writeLog(const fs::path& collection, const DosDisk& disk, const BuildReport& report) {
    std::string log;
    // Names and reasons come from the archives: the log shows them, it never carries escapes.
    for (const LeftOut& l : report.leftOut) log += printableText(l.source.string() + ": " + l.reason, true) + "\n";
    for (const LeftOut& l : report.notes) log += printableText(l.source.string() + ": " + l.reason, true) + "\n";
    if (readFile(collection / kLogFile) != log || !fs::exists(collection / kLogFile)) disk.replaceFile(kLogFile, log);
}

void requireWritable(const fs::path& collection) {
    std::error_code error;
    fs::create_directories(collection, error);
    if (error || ::access(collection.c_str(), W_OK) != 0) {
        throw BuildFailure("cannot write into " + collection.string() + (error ? ": " + error.message() : ""));
    }
}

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

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), two(b, std::ios::binary);
    std::vector<char> x(1 << 16), y(1 << 16);
    while (one && two) {
        one.read(x.data(), static_cast<std::streamsize>(x.size()));
        two.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (one.gcount() != two.gcount() || !std::equal(x.begin(), x.begin() + one.gcount(), y.begin())) return false;
    }
    return !one && !two;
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

// Each placed archive onto the CD, but an unchanged source's that is there already; the sources
// that failed are left out, with the reason, and their lines dropped.
void writeCd(const BuildOptions& options, const std::unordered_set<std::string>& onCd,
             const std::vector<Origin>& origins, const std::vector<ArchivePlan>& plans, std::vector<Placed>& placed,
             BuildReport& report) {
    makeCdFolders(options.collection);
    copyExtrasOntoCd(options);
    std::vector<std::string> failures(placed.size());
    std::mutex timing;
    inParallel(placed.size(), options.jobs, [&](std::size_t i) {
        const Placed& p = placed[i];
        if (origins[static_cast<std::size_t>(p.plan - plans.data())].unchanged && onCd.count(p.target) != 0) return;
        const auto start = std::chrono::steady_clock::now();
        try {
            if (p.entry.cdFolder.empty()) {
                copyAtomically(p.plan->source, p.target);
            } else {
                writeCdArchive(*p.plan, p.target);
            }
        } catch (const std::exception& e) {
            failures[i] = e.what();
        }
        if (!p.plan->dosReady) {
            const std::lock_guard<std::mutex> lock(timing);
            report.repackSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// Every catalogue, with the marks the collection has when the lock is taken: a pick in zeph
// meanwhile waits, so its mark is in what is read here, or comes after.
void writeCatalogues(const BuildOptions& options, const DosDisk& disk, const std::vector<Placed>& placed,
                     BuildReport& report) {
    const CollectionLock lock(options.collection);
    const Existing existing = readExisting(options.collection);
    for (const CatalogueFolder& c : allCatalogues()) {
        std::vector<const Placed*> lines;
        for (const Placed& p : placed) {
            if (p.entry.catalogue == c.catalogue) lines.push_back(&p);
        }
        const std::string extra = extraLines(options, c, existing.marked);
        report.lines[c.catalogue] = static_cast<int>(lines.size() + std::count(extra.begin(), extra.end(), '\n'));
        const std::string text = catalogueText(lines, existing.marked) + extra;
        if (!disk.exists(c.catalogue) || existing.texts.at(c.catalogue) != text) disk.replaceFile(c.catalogue, text);
    }
}

}  // namespace

std::size_t BuildReport::failures() const {
    return static_cast<std::size_t>(
        std::count_if(leftOut.begin(), leftOut.end(), [](const LeftOut& l) { return l.failure; }));
}

BuildReport buildCollection(const BuildOptions& options, const ProgressHook& progress) {
    // A source that is not there stops the build before a collection folder is made for it.
    const std::vector<Source> sources = findSources(options);
    requireWritable(options.collection);
    requireOwnFolders(options.collection);
    BuildReport report;
    BuildCache cache(options.collection / kCacheFile);
    std::vector<Surveyed> surveyed = surveySources(sources, cache, options.jobs, progress);
    findCopies(sources, surveyed, report);

    std::vector<ArchivePlan> plans;
    std::vector<Origin> origins;
    plans.reserve(sources.size());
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
            plans.push_back(std::move(plan));
            origins.push_back({i, surveyed[i].unchanged, cache.names(sources[i].archive)});
        }
        analysis.plans.clear();
    }
    std::vector<FolderNames> remembered;
    remembered.reserve(origins.size());
    for (const Origin& o : origins) remembered.push_back(o.remembered);
    std::vector<Placed> placed = place(plans, remembered, options.collection, report.leftOut);
    keepInCache(cache, sources, surveyed, plans, origins, placed);

    // The CD first: no catalogue line may name an archive that is not there yet.
    const std::unordered_set<std::string> onCd = surveyCd(options.collection);
    writeCd(options, onCd, origins, plans, placed, report);
    const DosDisk disk(options.collection, options.collection);
    writeCatalogues(options, disk, placed, report);
    // Before the commit forgets them: a kill in between leaves them known for the next run.
    removeOrphans(options.collection, onCd, placed, cache.namesGiven());
    cache.commit();
    writeExtras(disk, options);
    const auto bySource = [](const LeftOut& a, const LeftOut& b) { return a.source < b.source; };
    std::sort(report.leftOut.begin(), report.leftOut.end(), bySource);
    std::stable_sort(report.notes.begin(), report.notes.end(), bySource);
    writeLog(options.collection, disk, report);
    sweepScratch(options.collection);
    return report;
}

}  // namespace zeph::collection
