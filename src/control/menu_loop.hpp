// A menu screen's loop: painted with its marker, moved by the arrow keys, left by Enter (the
// entry chosen), Escape or Space (back to the main menu), with help on the function keys.
#pragma once
#include "shell/context.hpp"
#include "shell/menu_screens.hpp"

namespace zeph {

// Paints the screen, sets it as where the user is, and runs its keys until one leaves it: None
// when an entry was chosen (it is then the screen's selectionOf), else how the user went back to
// the main menu.
BackOut runMenu(Context& ctx, const MenuScreen& screen);
// The entry highlighted in the screen.
const MenuEntry& highlightedEntry(const State& s, const MenuScreen& screen);

}  // namespace zeph
