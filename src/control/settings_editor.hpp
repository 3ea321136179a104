// The two setup screens on which game directories, the unpacking program and the viewer are
// edited in place.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void editSettings(Context& ctx);

}  // namespace zeph
