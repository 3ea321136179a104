// Small string helpers over code page 437 byte strings, in the program's own terms: "trimmed"
// always means trailing blanks removed; leading blanks are kept unless a caller says otherwise.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zeph {

inline std::string trimRight(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    return std::string(s.substr(0, end));
}

inline std::string trimLeft(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size() && s[start] == ' ') ++start;
    return std::string(s.substr(start));
}

inline std::string trimBoth(std::string_view s) { return trimLeft(trimRight(s)); }

// Upper-cases the ASCII letters only, as DOS does for names.
inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Columns first..first+width-1 (1-based) of a line; empty where the line is shorter.
inline std::string columns(std::string_view line, std::size_t first, std::size_t width) {
    if (first == 0 || first > line.size()) return {};
    return std::string(line.substr(first - 1, width));
}

// -1 when the text is not empty and holds only A to Z and a to z, else 0.
inline int isAllLetters(std::string_view text) {
    if (text.empty()) return 0;
    for (char c : text) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) return 0;
    }
    return -1;
}

// A key = value file's piece without the blanks, tabs and CR of its line around it.
inline std::string withoutWhitespace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

inline bool endsWith(std::string_view s, std::string_view ending) {
    return s.size() >= ending.size() && s.substr(s.size() - ending.size()) == ending;
}

// The parts between separators, an empty one where two meet; none of an empty text.
inline std::vector<std::string> splitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

inline std::string joinWith(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& part : parts) out.append(out.empty() ? "" : between).append(part);
    return out;
}

}  // namespace zeph
