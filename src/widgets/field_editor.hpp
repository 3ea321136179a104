// The one-line field editor: edits a text of fixed width in place at the cursor, in overtype or
// insert mode, and ends on one of a fixed set of keys, saying which.
#pragma once
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

// How an edit ended. The numbers are the editor's exit codes: F1 to F10 are 11 to 20.
enum class FieldExit : int {
    Enter = 0,
    Up = 1,
    Down = 2,
    PgUp = 3,
    PgDn = 4,
    CtrlPgUp = 5,
    CtrlPgDn = 6,
    Escape = 9,
    F1 = 11,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
};
constexpr bool isHelpExit(FieldExit exit) { return exit >= FieldExit::F1 && exit <= FieldExit::F8; }

// How a caller wants its field edited.
struct FieldOptions {
    int fore = 0, back = 0;            // the field while it is edited
    int shownFore = 0, shownBack = 0;  // the text once the edit has ended
    int fill = 0;                      // the fill character of the empty places; 0 for a shaded block
    bool sound = false;                // refused keys are heard
    std::string forbidden;             // characters never taken
    std::string forbiddenNote;         // shown at noteRow, column 10, in noteAttr when one is typed
    int noteRow = 0;
    int noteAttr = 0;
    bool restrict = false;  // take only the characters of allowed
    std::string allowed;    // empty: the digits
    bool macros = false;    // Alt+letter types a macro, with 36 macros given
};

FieldExit editField(Context& ctx, std::string& editText, int editWidth, const std::vector<std::string>& editMacros,
                    const FieldOptions& options);

}  // namespace zeph
