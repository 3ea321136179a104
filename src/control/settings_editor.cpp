#include "control/settings_editor.hpp"

#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "shell/menu_screens.hpp"
#include "utility/text.hpp"
#include "widgets/field_editor.hpp"

namespace zeph {
namespace {

constexpr int kFieldColumn = 12;
constexpr int kFieldWidth = 27;
constexpr int kGamePathsHelp = 11;

int& highlightedRow(State& s) { return s.editRow[static_cast<std::size_t>(s.editScreen)]; }

void setEditorOptions(State& s) {
    s.editFore = s.screenBack;
    s.editBack = s.screenFore;
    s.panelFore = s.screenFore;
    s.panelBack = s.screenBack;
    s.editFill = 32;
    s.editSound = 0;
    s.editRestrict = 0;
    // DRIVES.DAT cannot hold these: a comma would split the value and shift every later setting.
    s.editForbidden = ",\"";
    s.editMacroMode = 0;
}

void blankField(Context& ctx, int row) {
    moveCursor(ctx, row + 6, kFieldColumn);
    writeText(ctx, std::string(kFieldWidth, ' '));
}

void paintHighlighted(Context& ctx) {
    const State& s = ctx.state;
    setColours(ctx, s.screenBack, s.screenFore);
    paintMenu(ctx, s.editValueMenu);
    setColours(ctx, s.screenFore, s.screenBack);
}

void moveHighlight(Context& ctx, int step) {
    State& s = ctx.state;
    blankField(ctx, highlightedRow(s));
    paintMenu(ctx, s.editValueMenu);
    int& row = highlightedRow(s);
    row += step;
    if (row < 1) row = s.menuEntryCount;
    if (row > s.menuEntryCount) row = 1;
}

// One edit of the highlighted row; false when the user leaves the screen.
bool editHighlightedRow(Context& ctx) {
    State& s = ctx.state;
    for (;;) {
        std::string editText = trimLeft(s.editValue);
        moveCursor(ctx, highlightedRow(s) + 6, kFieldColumn);
        const int exitCode = editField(ctx, editText, kFieldWidth, s.editMacros);
        const int row = highlightedRow(s);
        switch (exitCode) {
        case 0:
            setColours(ctx, s.screenBack, s.screenFore);
            blankField(ctx, row);
            storeEditedValue(ctx, editText, row);
            return true;
        case 1: moveHighlight(ctx, -1); return true;
        case 2: moveHighlight(ctx, +1); return true;
        case 9: return false;
        default:
            if (exitCode >= 11 && exitCode <= 18) {
                showHelpUnder(ctx, 6, kGamePathsHelp);
                return true;
            }
            // PgUp, PgDn, F9, F10: the typing is dropped and the row edited afresh.
            break;
        }
    }
}

}  // namespace

void storeEditedValue(Context& ctx, const std::string& editText, int row) {
    State& s = ctx.state;
    const int setting = s.editLabelsMenu == 6 ? row : row + 8;
    s.settings[static_cast<std::size_t>(setting)] = trimRight(editText);
    setColours(ctx, s.screenFore, s.screenBack);
    blankField(ctx, row);
    paintHighlighted(ctx);
}

void editSettings(Context& ctx) {
    paintMenu(ctx, ctx.state.editLabelsMenu);
    do {
        paintHighlighted(ctx);
        setEditorOptions(ctx.state);
    } while (editHighlightedRow(ctx));
}

}  // namespace zeph
