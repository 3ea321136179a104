// The main menu loop and the dispatch of the main menu's
// entries.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void mainControl(Context& ctx);
// mainControl inside the error handler: the way start-up runs the interactive part.
void runMainControl(Context& ctx);

}  // namespace zeph
