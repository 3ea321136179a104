// The one-line field editor: edits a text of fixed width in place at the cursor, in overtype or
// insert mode, and ends on one of a fixed set of keys, returning its code.
#pragma once
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

// Exit codes: 0 Enter, 1 Up, 2 Down, 3 PgUp, 4 PgDn, 5 Ctrl+PgUp, 6 Ctrl+PgDn, 9 Escape,
// 11 to 20 F1 to F10. The options are the edit... members of the shared state.
int editField(Context& ctx, std::string& editText, int editWidth, const std::vector<std::string>& editMacros);

}  // namespace zeph
