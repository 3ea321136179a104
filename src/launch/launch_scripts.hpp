// The batch files that the program leaves for the command interpreter.
#pragma once
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

using BatchLines = std::vector<std::string>;

struct LaunchScripts {
    BatchLines playit, runme, cleanup;
};

// The three files of a mission launch, from the launch request and the settings.
LaunchScripts buildLaunchScripts(const State& state);

// Throws "bad file name" (52) when a name that came from a catalogue is not a plain DOS name or
// an add-on folder is not made of them: such a name must never reach a command line.
void checkCatalogueNames(const State& state, int extractNames);

// Writes a batch file whole or not at all: one command a line, CR LF.
void writeBatchFile(Context& ctx, const std::string& name, const BatchLines& lines);

// Writes PLAYIT.BAT, RUNME.BAT and CLEANUP.BAT, shows the closing text and ends the program.
[[noreturn]] void writeLaunchScripts(Context& ctx);
// The one-line PLAYIT.BAT of the exit entry.
void writeExitScript(Context& ctx);

}  // namespace zeph
