// The dialog that asks which drive holds the CD-ROM.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void askCdDrive(Context& ctx);

}  // namespace zeph
