// The main menu and the menus below it, each entry carried out as its record says.
#pragma once
#include "shell/context.hpp"

namespace zeph {

// What the main menu starts from each time it is entered: the settings editor on its first
// screen and rows, its macros off.
void startMainControl(State& s);
void mainControl(Context& ctx);
// mainControl inside the error handler: the way start-up runs the interactive part.
void runMainControl(Context& ctx);

}  // namespace zeph
