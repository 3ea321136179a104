// The two setup screens on which game directories, the unpacking program and the viewer are
// edited in place.
#pragma once
#include <string>

#include "shell/context.hpp"

namespace zeph {

// Edits the screen the setup menu chose (editScreen, editLabelsMenu, editValueMenu,
// menuEntryCount, currentMenu) until Escape; only Enter changes a setting, in memory.
void editSettings(Context& ctx);

// The edited text, without trailing blanks, becomes the setting of row; the row is redrawn.
void storeEditedValue(Context& ctx, const std::string& editText, int row);

}  // namespace zeph
