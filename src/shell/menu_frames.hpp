// The double-line frames of the menu screens, 50, 60 and 66 columns wide, in code page 437.
#pragma once
#include <string>

namespace zeph {

struct MenuFrame {
    std::string top, side, rule, bottom;
};

// The frame of that width (50, 60 or 66), built once.
const MenuFrame& menuFrame(int width);

}  // namespace zeph
