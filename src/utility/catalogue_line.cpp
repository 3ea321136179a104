#include "utility/catalogue_line.hpp"

#include "utility/text.hpp"

namespace zeph {
namespace {

void putField(std::string& line, LineField field, std::string_view text) {
    if (line.size() < field.column - 1 + field.width) line.resize(field.column - 1 + field.width, ' ');
    // Replaces exactly the field's width, so the neighbours keep their columns: DOOM.ZIP in the
    // 12-column archive field gets 4 blanks.
    line.replace(
        field.column - 1, field.width,
        std::string(text.substr(0, field.width)) + std::string(field.width - std::min(field.width, text.size()), ' '));
}

std::string withoutTrailingBlanks(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

// The second name starts at column 115, the tenth fills 227 to 238.
LineField fileNameField(std::size_t k) { return {101 + 14 * (k - 1), 12}; }

std::string_view titleOf(std::string_view description) {
    return description.substr(0, description.find(kTitleSeparator));
}

std::string lineField(std::string_view line, LineField field) {
    return trimRight(columns(line, field.column, field.width));
}

std::string missionLine(std::string_view archive, char mark, std::string_view description,
                        const std::vector<std::string>& names) {
    std::string line;
    putField(line, kArchiveField, archive);
    // Makes room for the mark. After the description this resize would cut the line at column 13.
    line.resize(kMarkColumn, ' ');
    line[kMarkColumn - 1] = mark;
    putField(line, {kDescriptionColumn, kDescriptionWidth}, description);
    for (std::size_t k = 1; k <= names.size() && k <= kFileNames; ++k) putField(line, fileNameField(k), names[k - 1]);
    return withoutTrailingBlanks(line);
}

std::string addOnLine(std::string_view archive, char mark, std::string_view description, std::string_view folder,
                      std::string_view file) {
    std::string line;
    putField(line, kArchiveField, archive);
    line.resize(kMarkColumn, ' ');
    line[kMarkColumn - 1] = mark;
    putField(line, {kDescriptionColumn, kAddOnDescriptionWidth}, description);
    putField(line, kAddOnFolderField, folder);
    putField(line, kAddOnFileField, file);
    return withoutTrailingBlanks(line);
}

}  // namespace zeph
