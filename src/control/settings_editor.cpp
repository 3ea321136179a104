#include "control/settings_editor.hpp"

#include <algorithm>

#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "shell/menu_screens.hpp"
#include "utility/cell_routines.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"
#include "widgets/field_editor.hpp"

namespace zeph {
namespace {

constexpr int kFieldColumn = 12;
constexpr int kFieldWidth = 27;
constexpr int kGamePathsHelp = 11;

int& highlightedRow(State& s) { return s.editRow[static_cast<std::size_t>(s.editScreen)]; }

// The row below the screen's frame, where the editor says why it refused something.
int noteRow(const State& s) { return s.menuEntryCount + 9; }

void setEditorOptions(State& s) {
    s.editFore = s.screenBack;
    s.editBack = s.screenFore;
    s.panelFore = s.screenFore;
    s.panelBack = s.screenBack;
    s.editFill = 32;
    s.editSound = 0;
    s.editRestrict = 0;
    // DOS would take these as redirections, pipes or variables in the batch files, and a comma
    // or quote would split the value in DRIVES.DAT and shift every later setting.
    s.editForbidden = std::string(kForbiddenInSettings) + '\x7f';
    s.editForbiddenNote = "< > | % & ^ \" , AND CONTROL CHARACTERS CANNOT BE IN A SETTING";
    s.editNoteRow = noteRow(s);
    s.editMacroMode = 0;
}

void clearNote(Context& ctx) {
    const State& s = ctx.state;
    printAt(ctx.screen, std::string(kColumns - 9, ' '), noteRow(s), 10, packColour(s.screenFore, s.screenBack));
}

void showNote(Context& ctx, const std::string& note) {
    clearNote(ctx);
    printAt(ctx.screen, note, noteRow(ctx.state), 10, ctx.state.panelAttr);
}

int settingOfRow(const State& s, int row) { return s.editLabelsMenu == 6 ? row : row + 8; }

// A value read from DRIVES.DAT may bring characters that cannot be typed; Enter does not keep
// them. Its form is checked when a chain is about to use it, where the user sees which one.
bool holdsForbidden(const std::string& editText) {
    return std::any_of(editText.begin(), editText.end(), isForbiddenInSetting);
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
    std::string editText = trimLeft(s.editValue);
    for (;;) {
        moveCursor(ctx, highlightedRow(s) + 6, kFieldColumn);
        const int exitCode = editField(ctx, editText, kFieldWidth, s.editMacros);
        const int row = highlightedRow(s);
        if (exitCode == 0 && holdsForbidden(editText)) {
            // Kept on screen for mending; the setting stays as it was.
            showNote(ctx, "NOT KEPT: " + s.editForbiddenNote);
            continue;
        }
        clearNote(ctx);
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
            editText = trimLeft(s.editValue);
            break;
        }
    }
}

}  // namespace

void storeEditedValue(Context& ctx, const std::string& editText, int row) {
    State& s = ctx.state;
    s.settings[static_cast<std::size_t>(settingOfRow(s, row))] = trimRight(editText);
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
