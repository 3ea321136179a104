#include "shell/help_viewer.hpp"

namespace zeph {

void showHelp(Context&) {}

}  // namespace zeph
