// What each of the ten settings of DRIVES.DAT may hold so that it can reach a batch file: a
// value goes into DOS command lines as it is, so it must not be able to change what they do.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

inline constexpr int kCdRootSetting = 8;
inline constexpr int kUnpackerSetting = 9;
inline constexpr int kViewerSetting = 10;

// The settings screens' name of settings(index), 1 to 10: "PATH FOR DOOM", "UNZIP PROGRAM", ...
std::string_view settingLabel(int index);

// Characters that no setting may hold: DOS takes them as redirection, pipes, variables or
// command separators (and a comma or quote would split DRIVES.DAT's list). Control bytes neither.
inline constexpr std::string_view kForbiddenInSettings = "<>|%&^\",";
bool isForbiddenInSetting(char c);

// Why settings(index) with this value cannot be used in a batch file, or empty when it can:
// a game directory is a drive, ":\" and plain DOS names joined by "\" (C:\ alone allowed); the
// CD-ROM root a drive and ":\"; the unpacker and viewer a program name with an optional DOS path
// and options such as -o or /X. Trailing blanks are allowed everywhere.
std::string settingProblem(int index, std::string_view value);

// Where a value's program name ends: the rest (blanks, options) is part of the command's tail.
std::size_t programNameLength(std::string_view command);

}  // namespace zeph
