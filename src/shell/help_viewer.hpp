// Help pages from ZEPH.HLP for the menu or list on screen.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void showHelp(Context& ctx);

}  // namespace zeph
