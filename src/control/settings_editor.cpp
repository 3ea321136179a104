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

int& highlightedRow(State& s) { return s.editRow[static_cast<std::size_t>(s.editScreen)]; }

// The row below the screen's frame, where the editor says why it refused something.
int noteRow(const State& s) { return s.menuEntryCount + 9; }

FieldOptions editorOptions(const State& s) {
    FieldOptions o;
    o.fore = s.screenBack;
    o.back = s.screenFore;
    o.shownFore = s.screenFore;
    o.shownBack = s.screenBack;
    o.fill = 32;
    // DOS would take these as redirections, pipes or variables in the batch files, and a comma
    // or quote would split the value in DRIVES.DAT and shift every later setting.
    o.forbidden = std::string(kForbiddenInSettings) + '\x7f';
    o.forbiddenNote = "< > | % & ^ \" , AND CONTROL CHARACTERS CANNOT BE IN A SETTING";
    o.noteRow = noteRow(s);
    o.noteAttr = s.panelAttr;
    return o;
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
    const FieldOptions options = editorOptions(s);
    std::string editText = trimLeft(s.editValue);
    for (;;) {
        moveCursor(ctx, highlightedRow(s) + 6, kFieldColumn);
        const FieldExit exit = editField(ctx, editText, kFieldWidth, s.editMacros, options);
        const int row = highlightedRow(s);
        if (exit == FieldExit::Enter && holdsForbidden(editText)) {
            // Kept on screen for mending; the setting stays as it was.
            showNote(ctx, "NOT KEPT: " + options.forbiddenNote);
            continue;
        }
        clearNote(ctx);
        switch (exit) {
        case FieldExit::Enter:
            setColours(ctx, s.screenBack, s.screenFore);
            blankField(ctx, row);
            storeEditedValue(ctx, editText, row);
            return true;
        case FieldExit::Up: moveHighlight(ctx, -1); return true;
        case FieldExit::Down: moveHighlight(ctx, +1); return true;
        case FieldExit::Escape: return false;
        default:
            if (isHelpExit(exit)) {
                showHelpUnder(ctx, HelpContext::GamePathsScreen, HelpContext::GamePathsHelp);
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
    } while (editHighlightedRow(ctx));
}

}  // namespace zeph
