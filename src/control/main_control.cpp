#include "control/main_control.hpp"

namespace zeph {

void mainControl(Context&) {}

void runMainControl(Context& ctx) { mainControl(ctx); }

}  // namespace zeph
