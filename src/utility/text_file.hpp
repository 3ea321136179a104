// Text files that come from outside (a level's description, a solution, the extra catalogue lines):
// read with a bound, so that a sparse file of gigabytes costs nothing, and judged by their bytes.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zeph {

// What a level's description or a solution can hold: far more than any such text has.
inline constexpr std::size_t kMostTextBytes = std::size_t{1} << 20;

// The whole file when it holds at most limit bytes; nothing when it is larger or cannot be read.
std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t limit);

// Text in CP437, Windows-1252 or UTF-8: no NUL, and control bytes (but tab, line ends, form feed
// and DOS's end of file) in no more than one byte in a hundred. A program is none.
bool looksLikeText(std::string_view bytes);

}  // namespace zeph
