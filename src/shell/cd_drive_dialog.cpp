#include "shell/cd_drive_dialog.hpp"

namespace zeph {

void askCdDrive(Context&) {}

}  // namespace zeph
