// The PLAYIT.BAT that shows a solution, hint or cheat-key file and starts the loader again.
#pragma once
#include "launch/launch_scripts.hpp"
#include "shell/context.hpp"

namespace zeph {

BatchLines buildSolutionScript(const State& state);

// Writes PLAYIT.BAT and ends the program at once, leaving the screen as it is.
[[noreturn]] void writeSolutionScript(Context& ctx);

}  // namespace zeph
