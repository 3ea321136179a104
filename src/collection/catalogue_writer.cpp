#include "collection/catalogue_writer.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "collection/collection_files.hpp"
#include "collection/mission_facts.hpp"
#include "collection/source_scan.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/collection_lock.hpp"
#include "utility/mission_details.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

std::string dosFolder(const std::string& cdFolder) {
    std::string folder = cdFolder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

// A line of a catalogue, with the record it comes from.
struct Line {
    const ArchiveRecord* record;
    const Placed* placed;
    const ArchivePlan& plan() const { return record->planOf(*placed); }
};

std::string lineFor(const Line& line, char mark) {
    const Placed& p = *line.placed;
    const ArchivePlan& plan = line.plan();
    if (isAddOnCatalogue(p.entry.catalogue)) {
        return addOnLine(p.dosName, mark, plan.description, dosFolder(p.entry.cdFolder), plan.names.front());
    }
    return missionLine(p.dosName, mark, plan.description, plan.names);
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
                const bool plain = c.catalogue == kSolutionsCatalogue && !hasExtension(name, ".ZIP");
                existing.marked.insert(plain ? name : c.cdFolder + "/" + name);
            }
            start = end + 1;
        }
    }
    return existing;
}

// A mark stays with its archive: when a new title moves its line to another letter group of the
// same game, the line there is marked as the old one was.
bool isMarked(const Line& line, const std::set<std::string>& marks) {
    const Placed& p = *line.placed;
    if (marks.count(p.cdPath) != 0) return true;
    const auto familyOf = [](const std::string& folder) { return folder.substr(0, folder.find('/')); };
    for (const auto& [folder, name] : line.record->remembered) {
        if (folder != p.entry.cdFolder && familyOf(folder) == familyOf(p.entry.cdFolder) &&
            marks.count(std::string(folder).append("/").append(name)) != 0) {
            return true;
        }
    }
    return false;
}

// Sorted by description without regard to case, so that the list's first-letter search works.
// No two lines of a catalogue have one name, so the key alone orders them.
std::vector<Line> sortedLines(const std::vector<Line>& lines) {
    std::vector<std::pair<std::string, Line>> keyed;
    keyed.reserve(lines.size());
    for (const Line& l : lines) keyed.emplace_back(upperAscii(l.plan().description) + '\0' + l.placed->dosName, l);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Line> sorted;
    sorted.reserve(keyed.size());
    for (const auto& [key, l] : keyed) sorted.push_back(l);
    return sorted;
}

std::string catalogueText(const std::vector<Line>& sorted, const std::set<std::string>& marks) {
    std::string text;
    for (const Line& l : sorted) text += lineFor(l, isMarked(l, marks) ? '*' : ' ') + "\r\n";
    return text;
}

// The details of the catalogue's lines, in its order, one at a time: a line whose details are
// damaged has none. Rewritten unless the catalogue stays as it is, every line comes from a record
// the cache knew unchanged, and the file is there: an unchanged re-run reads no details.
void writeDetails(const fs::path& file, const std::vector<Line>& sorted, bool catalogueUnchanged) {
    std::error_code error;
    if (catalogueUnchanged && fs::is_regular_file(file, error) &&
        std::all_of(sorted.begin(), sorted.end(), [](const Line& l) { return l.record->unchanged; }))
        return;
    std::size_t next = 0;
    writeDetailsFile(file, [&]() -> std::optional<DetailsEntry> {
        while (next < sorted.size()) {
            const Line& line = sorted[next++];
            if (std::optional<MissionDetails> details = unpackDetails(line.plan().details))
                return DetailsEntry{line.placed->dosName, std::move(*details)};
        }
        return std::nullopt;
    });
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

}  // namespace

// Every catalogue, with the marks the collection has when the lock is taken: a pick in zeph
// meanwhile waits, so its mark is in what is read here, or comes after.
void writeCatalogues(const BuildOptions& options, const DosDisk& disk, const std::vector<ArchiveRecord>& records,
                     BuildReport& report) {
    const CollectionLock lock(options.collection);
    const Existing existing = readExisting(options.collection);
    for (const CatalogueFolder& c : allCatalogues()) {
        std::vector<Line> lines;
        for (const ArchiveRecord& r : records) {
            for (const Placed& p : r.placed) {
                if (p.entry.catalogue == c.catalogue) lines.push_back({&r, &p});
            }
        }
        const std::string extra = extraLines(options, c, existing.marked);
        report.lines[c.catalogue] = static_cast<int>(lines.size() + std::count(extra.begin(), extra.end(), '\n'));
        const std::vector<Line> sorted = sortedLines(lines);
        const std::string text = catalogueText(sorted, existing.marked) + extra;
        const bool same = disk.exists(c.catalogue) && existing.texts.at(c.catalogue) == text;
        // Before the catalogue: no line is there without its details.
        if (options.details) writeDetails(options.collection / detailsFileName(c.catalogue), sorted, same);
        if (!same) disk.replaceFile(c.catalogue, text);
    }
}

}  // namespace zeph::collection
