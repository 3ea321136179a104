// The welcome screen, on which the colours of the run are chosen.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void showWelcome(Context& ctx);

}  // namespace zeph
