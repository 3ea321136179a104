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

std::int64_t modifiedNanoseconds(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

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

}  // namespace zeph::collection
