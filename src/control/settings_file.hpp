// DRIVES.DAT: the settings, one per line, CR LF. Read once at start-up by the list-item rule;
// rewritten whole by the setup menu.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

inline constexpr const char* kSettingsFile = "DRIVES.DAT";

// Reads up to wanted values by the list-item rule: leading blanks skipped; a value in double
// quotes runs to the next quote; otherwise to the next comma or line end, its trailing blanks
// kept; an empty line is an empty value; at most 255 characters each.
std::vector<std::string> readListItems(std::string_view text, std::size_t wanted);

// Start-up's read of the settings. A missing or short file is a start-up failure.
void readSettingsFile(Context& ctx);

void writeSettingsFile(Context& ctx);

}  // namespace zeph
