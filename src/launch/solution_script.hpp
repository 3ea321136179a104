// The PLAYIT.BAT that shows a solution, hint or cheat-key file and starts the loader again.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void writeSolutionScript(Context& ctx);

}  // namespace zeph
