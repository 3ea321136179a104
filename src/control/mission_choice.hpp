// From a main-menu entry to a chosen catalogue line: the letter groups of DOOM and DOOM2, the
// catalogue of each other game and of the solutions.
#pragma once
#include "shell/context.hpp"

namespace zeph {

enum class DoomGame { Doom, Doom2 };

void runDoomChain(Context& ctx, DoomGame game);
// Main-menu entries 5 to 9: RISE OF THE TRIAD, DESCENT, WOLFENSTEIN, SPEAR OF DESTINY, HERETIC.
void runGameChain(Context& ctx, int mainMenuEntry);
void runSolutionsChain(Context& ctx);

}  // namespace zeph
