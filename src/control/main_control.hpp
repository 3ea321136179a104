// The main menu and the menus below it, each entry carried out as its record says.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void mainControl(Context& ctx);
// mainControl inside the error handler: the way start-up runs the interactive part.
void runMainControl(Context& ctx);

}  // namespace zeph
