#include "collection/source_scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;

bool hasExtension(const fs::path& path, std::string_view extension) {
    return upperAscii(path.extension().string()) == extension;
}

namespace {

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
    explicit SourceList(const fs::path& collection) : scratch_(collection), collection_(canonical(collection)) {}
    static std::string canonical(const fs::path& path) {
        std::error_code error;
        return fs::weakly_canonical(path, error).string();
    }
    void take(const fs::path& archive, bool solution, std::string key) {
        if (seen_.insert(std::move(key)).second) found_.push_back({archive, solution, std::nullopt, scratch_});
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
    fs::path scratch_;
    std::string collection_;
    std::unordered_set<std::string> seen_;
    std::vector<Source> found_;
};

// Why the walk passes a folder over: gone (removed while the build runs) is no failure, as the
// archives it held are gone with it; a folder that cannot be read may hold levels.
LeftOut passedOver(const fs::path& folder, const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return {folder, "is gone: it was removed while the sources were read, and its archives are left out", false};
    }
    return {folder, "cannot be read (" + error.message() + "), and its archives are left out", true};
}

// Each entry of folder; a folder gone by now, or one that cannot be read to its end, is named in
// passed and the walk goes on. Folders the builder may not open are skipped, as they always were.
void eachEntry(const fs::path& folder, std::vector<LeftOut>& passed,
               const std::function<void(const fs::directory_entry&)>& visit) {
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) visit(*it);
    if (error) passed.push_back(passedOver(folder, error));
}

struct Walk {
    SourceList& list;
    TextFiles& texts;
    std::vector<LeftOut>& passed;
    const FolderHook& entering;
};

// The folder and every folder below it, by its own list of folders still to read rather than a
// recursive iterator, which gives up the whole walk when one folder goes.
void walkFolder(const fs::path& folder, Walk& walk) {
    const std::string root = SourceList::canonical(folder);
    if (walk.list.isCollection(root)) return;
    std::size_t given = folder.native().size();
    while (given > 1 && folder.native()[given - 1] == '/') --given;  // src/ walks as src does
    std::vector<fs::path> pending = {folder};
    while (!pending.empty()) {
        const fs::path at = std::move(pending.back());
        pending.pop_back();
        if (walk.entering) walk.entering(at);
        eachEntry(at, walk.passed, [&](const fs::directory_entry& entry) {
            std::error_code error;
            const std::string key = root + entry.path().native().substr(given);
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                if (!walk.list.isCollection(key)) pending.push_back(entry.path());
            } else if (entry.is_regular_file(error)) {
                if (isArchiveName(entry.path())) walk.list.take(entry.path(), false, key);
                noteText(walk.texts, entry.path());
            }
        });
    }
}

std::int64_t modifiedNanoseconds(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::vector<Source> findSources(const BuildOptions& options, std::vector<LeftOut>& passedOver,
                                const FolderHook& entering) {
    SourceList list(options.collection);
    TextFiles texts;
    Walk walk{list, texts, passedOver, entering};
    for (const fs::path& source : options.sources) {
        std::error_code error;
        if (!fs::exists(source, error)) throw BuildFailure(source.string() + " does not exist");
        if (fs::is_regular_file(source, error) && isArchiveName(source)) {
            list.take(source, false, SourceList::canonical(source));
            for (const auto& entry : fs::directory_iterator(source.parent_path(), error)) noteText(texts, entry.path());
        } else if (fs::is_directory(source, error)) {
            walkFolder(source, walk);
        } else {
            throw BuildFailure(source.string() +
                               " is neither a folder nor an archive (.zip, .7z, .rar, .lha and the like)");
        }
    }
    if (options.solutions) {
        std::error_code error;
        if (!fs::is_directory(*options.solutions, error))
            throw BuildFailure(options.solutions->string() + " is not a folder");
        // Archives of text files, and every other file a plain text.
        eachEntry(*options.solutions, passedOver, [&](const fs::directory_entry& entry) {
            if (entry.is_regular_file(error)) list.take(entry.path(), true, "solution:" + entry.path().string());
        });
    }
    return list.done(texts);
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
    if (s.solution) return analyseSolution(s.archive, s.details);
    // A text beside the archive larger than any description is left out: the name describes it.
    return analyseArchive(s.archive, s.text ? readBoundedFile(*s.text, kMostTextBytes) : std::nullopt, s.scratchFolder,
                          s.details);
}

}  // namespace zeph::collection
