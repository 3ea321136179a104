// The static part of every menu screen and of the two settings screens.
#pragma once
#include "shell/context.hpp"

namespace zeph {

// Menu numbers: 1 main, 2 help, 3 setup, 5 letter groups, 6 game paths, 7 the highlighted game
// path alone, 8 unzip program and viewer, 9 the highlighted one of those alone.
void paintMenu(Context& ctx, int menu);

// The widest value the settings screens show: it then ends in column 38 and starts right of the
// frame's left border.
inline constexpr std::size_t kShownValueWidth = 28;

}  // namespace zeph
