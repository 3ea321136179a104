#include "shell/welcome.hpp"

namespace zeph {

void showWelcome(Context&) {}

}  // namespace zeph
