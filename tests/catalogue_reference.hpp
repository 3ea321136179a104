// What a catalogue's index must say, worked out the plain way: one pass from the first byte to
// the last. The loader's parallel, block-wise reading is held against it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "utility/catalogue_file.hpp"

namespace zeph::test {

struct ReferenceLine {
    std::uint64_t start;
    std::string text;
};

// CR LF, LF or CR ends a line; a last line without an ending is no line.
inline std::vector<ReferenceLine> referenceLines(const std::string& bytes) {
    std::vector<ReferenceLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back({start, bytes.substr(start, i - start)});
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

inline std::string referenceDescription(const std::string& text) {
    if (text.size() < 15) return {};
    std::string shown = text.substr(14, 84);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown.substr(0, 70);
}

// Empty when the index agrees with the plain reading in every line; else the first difference.
inline std::string differenceFromReference(const CatalogueIndex& index, const std::string& bytes) {
    const std::vector<ReferenceLine> lines = referenceLines(bytes);
    if (index.count() != static_cast<int>(lines.size())) {
        return "count " + std::to_string(index.count()) + " instead of " + std::to_string(lines.size());
    }
    int longest = 0;
    for (int n = 1; n <= index.count(); ++n) {
        const ReferenceLine& line = lines[static_cast<std::size_t>(n - 1)];
        const std::string description = referenceDescription(line.text);
        const std::size_t at = description.find_first_not_of(' ');
        const char first = at == std::string::npos ? '\0' : description[at];
        longest = std::max(longest, static_cast<int>(description.size()));
        const std::string where = "line " + std::to_string(n) + ": ";
        if (index.start(n) != line.start) return where + "start";
        // A line is kept to its first kilobyte: the fields end at column 238.
        if (index.line(n) != line.text.substr(0, kMostLineBytes)) return where + "text";
        if (index.description(n) != description) return where + "description";
        if (index.firstNonBlank(n) != first) return where + "first character";
        if (index.played(n) != (line.text.size() >= 13 && line.text[12] == '*')) return where + "mark";
    }
    if (index.longestDescription() != longest) return "longest " + std::to_string(index.longestDescription());
    std::vector<std::int16_t> marks{7};
    index.copyPlayed(marks);
    for (int n = 1; n <= index.count(); ++n) {
        if ((marks[static_cast<std::size_t>(n)] != 0) != index.played(n))
            return "copied mark of line " + std::to_string(n);
    }
    if (marks.size() != lines.size() + 1 || marks[0] != 7) return "copied marks";
    return {};
}

}  // namespace zeph::test
