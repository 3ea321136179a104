// A menu screen's loop: painted with its marker, moved by the arrow keys, left by Enter (the
// entry chosen), Escape or Space (back to the main menu), with help on the function keys.
#pragma once
#include "shell/context.hpp"

namespace zeph {

struct MenuRequest {
    int menu;             // painted by paintMenu; also the menuSelection slot
    int markerRowOffset;  // entry k's marker is on row k + offset
    int markerColumn;
    int entryCount;
};

inline constexpr MenuRequest kMainMenu{1, 10, 23, 11};
inline constexpr MenuRequest kHelpMenu{2, 7, 23, 7};
inline constexpr MenuRequest kSetupMenu{3, 10, 23, 3};
inline constexpr MenuRequest kLetterGroupMenu{5, 7, 21, 10};

// Paints the menu and reads keys until the user chooses the highlighted entry (backToMain 0) or
// backs out (Escape 1, Space 2). The caller has set currentMenu.
void runMenu(Context& ctx, const MenuRequest& request);

}  // namespace zeph
