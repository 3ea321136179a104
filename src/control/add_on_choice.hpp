// The DOOM and DOOM2 music and sound questions that come before the launch.
#pragma once
#include <string>

#include "shell/context.hpp"

namespace zeph {

// Asks for music, then for sounds, picks each add-on the user wants, and launches; an Escape
// anywhere returns to the main menu with nothing written.
void chooseAddOns(Context& ctx);

// One question at rows base + 8 to base + 12; on Y the add-on pick. Returns the answer.
std::string askAddOn(Context& ctx, const std::string& word, int base);

}  // namespace zeph
