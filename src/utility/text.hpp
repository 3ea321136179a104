// Small string helpers over code page 437 byte strings, in the program's own terms: "trimmed"
// always means trailing blanks removed; leading blanks are kept unless a caller says otherwise.
#pragma once
#include <string>
#include <string_view>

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

}  // namespace zeph
