// From a main-menu entry to a chosen catalogue line: the letter groups of DOOM and DOOM2, the
// catalogue of each other game and of the solutions.
#pragma once
#include "shell/context.hpp"

namespace zeph {

// DOOM and DOOM2 by a letter group, then music and sounds; the other games from their one
// catalogue.
void runMissionChain(Context& ctx, const GameRow& game);
void runSolutionsChain(Context& ctx);

}  // namespace zeph
