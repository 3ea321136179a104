// Catalogue lines in their fixed columns, for tests.
#pragma once
#include <string>
#include <vector>

#include "utility/catalogue_line.hpp"

namespace zeph::test {

inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Archive in 1-12, mark in 13, description in 15-98, file names every 14 columns from 101.
inline std::string missionLine(const std::string& archive, char mark, const std::string& description,
                               const std::vector<std::string>& names) {
    std::string line = padded(archive, 12) + mark + ' ' + padded(description, 84) + "  ";
    for (const std::string& name : names) line += padded(name, 12) + "  ";
    return line;
}

// Archive in 1-12, mark in 13, description in 15-89, folder in 90-103, file in 105-116.
inline std::string addOnLine(const std::string& archive, char mark, const std::string& description,
                             const std::string& folder, const std::string& file) {
    return padded(archive, 12) + mark + ' ' + padded(description, 75) + padded(folder, 14) + ' ' + padded(file, 12);
}

// The file names a mission line gives, in order.
inline std::vector<std::string> namesOf(const std::string& line) {
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= kFileNames; ++k) {
        const std::string name = lineField(line, fileNameField(k));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace zeph::test
