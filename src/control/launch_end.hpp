// The end of a chain that launches: its batch files written, the program ends and leaves the
// rest to DOS's command interpreter, or to zeph-run.
#pragma once
#include "shell/context.hpp"

namespace zeph {

// Writes the launch request's batch files, shows the text on how to start them (not under
// zeph-run, which plays them itself) and ends the program.
[[noreturn]] void launchMission(Context& ctx);
// Writes the picked solution's PLAYIT.BAT and ends the program at once, leaving the screen as
// it is.
[[noreturn]] void launchSolution(Context& ctx);

}  // namespace zeph
