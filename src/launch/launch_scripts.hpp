// The batch files that the program leaves for the command interpreter.
#pragma once
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

// Writes a batch file whole or not at all: one command a line, CR LF.
void writeBatchFile(Context& ctx, const std::string& name, const std::vector<std::string>& lines);

void writeLaunchScripts(Context& ctx);
// The one-line PLAYIT.BAT of the exit entry.
void writeExitScript(Context& ctx);

}  // namespace zeph
