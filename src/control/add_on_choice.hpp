// The DOOM and DOOM2 music and sound questions that come before the launch.
#pragma once
#include "shell/context.hpp"
#include "utility/collection_layout.hpp"

namespace zeph {

// Asks for music, then for sounds, picks each add-on the user wants, and launches; an Escape
// anywhere returns to the main menu with nothing written.
void chooseAddOns(Context& ctx);

// What the user answered to one add-on question: no, yes and an add-on picked, or back to the
// main menu (Escape at the question or in the picker).
enum class Answer { No, Picked, BackToMain };

// One question at rows base + 8 to base + 12; on Y the add-on pick.
Answer askAddOn(Context& ctx, AddOn kind, int base);

}  // namespace zeph
