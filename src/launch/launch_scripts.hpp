// The batch files that the program leaves for the command interpreter.
#pragma once
#include <string>
#include <vector>

#include "launch/batch_file.hpp"
#include "shell/context.hpp"

namespace zeph {

struct LaunchScripts {
    BatchLines playit, runme, cleanup;
    // The game's arguments, when they are too long for its command line; empty otherwise.
    std::string responseFile;
};

// Where the game reads its arguments from when they would not fit (DOOM, DOOM2 and HERETIC
// take "GAME @FILE"); copied into the game directory with the other two scripts.
inline constexpr const char* kResponseFile = "ZEPHARGS.RSP";

// The three files of a mission launch, from the launch request and the settings of state.
LaunchScripts buildLaunchScripts(const State& state, const LaunchRequest& request);

// Writes PLAYIT.BAT, RUNME.BAT and CLEANUP.BAT, with the launch record and the response file,
// after the names of the request's line have been checked; nothing when one is refused.
void writeLaunchScripts(Context& ctx, const LaunchRequest& request);
// The one-line PLAYIT.BAT of the exit entry.
void writeExitScript(Context& ctx);

}  // namespace zeph
