// The one layout of a catalogue line, for the loader that reads it and the collection builder
// that writes it. Columns are 1-based; a field beyond the end of a shorter line is empty.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zeph {

struct LineField {
    std::size_t column;
    std::size_t width;
};

inline constexpr LineField kArchiveField{1, 12};
inline constexpr std::size_t kMarkColumn = 13;
inline constexpr std::size_t kDescriptionColumn = 15;
inline constexpr std::size_t kDescriptionWidth = 84;  // columns 15 to 98
inline constexpr std::size_t kShownDescription = 70;
// The last field ends at column 238: no more of a line is ever kept, however long it is.
inline constexpr std::size_t kMostLineBytes = 1024;
// Mission and solution lines: file names every 14 columns from 101, ten of them.
inline constexpr std::size_t kFileNames = 10;
LineField fileNameField(std::size_t k);  // k = 1 .. 10
// Music and sound lines: the archive's CD folder and the file to unpack, inside the part of the
// description that is never shown.
inline constexpr LineField kAddOnFolderField{90, 14};
inline constexpr LineField kAddOnFileField{105, 12};
inline constexpr std::size_t kAddOnDescriptionWidth = kAddOnFolderField.column - kDescriptionColumn;

// A mission's description is its title, then this and what the level's text says of it.
inline constexpr std::string_view kTitleSeparator = " - ";
// The title a description begins with: all of it when nothing follows the title.
std::string_view titleOf(std::string_view description);

// A field of a line, trailing blanks removed.
std::string lineField(std::string_view line, LineField field);

// Lines as the builder writes them (without their CR LF); the fields are cut to their widths.
std::string missionLine(std::string_view archive, char mark, std::string_view description,
                        const std::vector<std::string>& names);
std::string addOnLine(std::string_view archive, char mark, std::string_view description, std::string_view folder,
                      std::string_view file);

}  // namespace zeph
