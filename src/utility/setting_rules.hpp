// What a setting of DRIVES.DAT may hold so that it can reach a batch file: a value goes into DOS
// command lines as it is, so it must not be able to change what they do.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

// The forms a setting may take: a game's directory, the CD-ROM root, or a program (the unpacker
// and the viewer).
enum class SettingRule { GameFolder, CdRoot, Program };

// Characters that no setting may hold: DOS takes them as redirection, pipes, variables or
// command separators (and a comma or quote would split DRIVES.DAT's list). Control bytes neither.
inline constexpr std::string_view kForbiddenInSettings = "<>|%&^\",";
bool isForbiddenInSetting(char c);

// Why a setting of this form with this value cannot be used in a batch file, or empty when it
// can: a game directory is a drive, ":\" and plain DOS names joined by "\" (C:\ alone allowed);
// the CD-ROM root a drive and ":\"; a program a name with an optional DOS path and options such
// as -o or /X. Trailing blanks are allowed everywhere.
std::string settingProblem(SettingRule rule, std::string_view value);

// Where a value's program name ends: the rest (blanks, options) is part of the command's tail.
std::size_t programNameLength(std::string_view command);

}  // namespace zeph
