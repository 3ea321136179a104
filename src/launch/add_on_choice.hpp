// The DOOM and DOOM2 music and sound questions that come before the launch.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void chooseAddOns(Context& ctx);

}  // namespace zeph
