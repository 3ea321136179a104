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

class SettingsEditor {
public:
    SettingsEditor(Context& ctx, const SettingsScreen& screen) : ctx_(ctx), s_(ctx.state), screen_(screen) {}

    void run();

private:
    int& highlightedRow() { return s_.editRow[static_cast<std::size_t>(s_.editScreen)]; }
    int rowCount() const { return static_cast<int>(screen_.rows.size()); }
    Setting settingOn(int row) const { return screen_.rows[static_cast<std::size_t>(row - 1)]; }
    // The setting on the highlighted row, as it is now.
    const std::string& highlightedValue() { return s_.settings.value(settingOn(highlightedRow())); }
    // The row below the screen's frame, where the editor says why it refused something.
    int noteRow() const { return rowCount() + 9; }
    FieldOptions editorOptions() const;
    void clearNote();
    void showNote(const std::string& note);
    void blankField(int row);
    void paintHighlighted();
    void moveHighlight(int step);
    void storeEditedValue(const std::string& editText, int row);
    bool editHighlightedRow();

    Context& ctx_;
    State& s_;
    const SettingsScreen& screen_;
};

FieldOptions SettingsEditor::editorOptions() const {
    FieldOptions o;
    o.fore = s_.screenBack;
    o.back = s_.screenFore;
    o.shownFore = s_.screenFore;
    o.shownBack = s_.screenBack;
    o.fill = 32;
    // DOS would take these as redirections, pipes or variables in the batch files, and a comma
    // or quote would split the value in DRIVES.DAT and shift every later setting.
    o.forbidden = std::string(kForbiddenInSettings) + '\x7f';
    o.forbiddenNote = "< > | % & ^ \" , AND CONTROL CHARACTERS CANNOT BE IN A SETTING";
    o.noteRow = noteRow();
    o.noteAttr = s_.panelAttr;
    return o;
}

void SettingsEditor::clearNote() {
    printAt(ctx_.screen, std::string(kColumns - 9, ' '), noteRow(), 10, packColour(s_.screenFore, s_.screenBack));
}

void SettingsEditor::showNote(const std::string& note) {
    clearNote();
    printAt(ctx_.screen, note, noteRow(), 10, s_.panelAttr);
}

// A value read from DRIVES.DAT may bring characters that cannot be typed; Enter does not keep
// them. Its form is checked when a chain is about to use it, where the user sees which one.
bool holdsForbidden(const std::string& editText) {
    return std::any_of(editText.begin(), editText.end(), isForbiddenInSetting);
}

void SettingsEditor::blankField(int row) {
    moveCursor(ctx_, row + 6, kFieldColumn);
    writeText(ctx_, std::string(kFieldWidth, ' '));
}

void SettingsEditor::paintHighlighted() {
    setColours(ctx_, s_.screenBack, s_.screenFore);
    paintMenu(ctx_, screen_.valueMenu);
    setColours(ctx_, s_.screenFore, s_.screenBack);
}

void SettingsEditor::moveHighlight(int step) {
    blankField(highlightedRow());
    paintMenu(ctx_, screen_.valueMenu);
    int& row = highlightedRow();
    row += step;
    if (row < 1) row = rowCount();
    if (row > rowCount()) row = 1;
}

// The edited text, without trailing blanks, becomes the setting of row; the row is redrawn.
void SettingsEditor::storeEditedValue(const std::string& editText, int row) {
    s_.settings.set(settingOn(row), trimRight(editText));
    setColours(ctx_, s_.screenFore, s_.screenBack);
    blankField(row);
    paintHighlighted();
}

// One edit of the highlighted row; false when the user leaves the screen.
bool SettingsEditor::editHighlightedRow() {
    const FieldOptions options = editorOptions();
    std::string editText = trimLeft(highlightedValue());
    for (;;) {
        moveCursor(ctx_, highlightedRow() + 6, kFieldColumn);
        const FieldExit exit = editField(ctx_, editText, kFieldWidth, s_.editMacros, options);
        const int row = highlightedRow();
        if (exit == FieldExit::Enter && holdsForbidden(editText)) {
            // Kept on screen for mending; the setting stays as it was.
            showNote("NOT KEPT: " + options.forbiddenNote);
            continue;
        }
        clearNote();
        switch (exit) {
        case FieldExit::Enter:
            setColours(ctx_, s_.screenBack, s_.screenFore);
            blankField(row);
            storeEditedValue(editText, row);
            return true;
        case FieldExit::Up: moveHighlight(-1); return true;
        case FieldExit::Down: moveHighlight(+1); return true;
        case FieldExit::Escape: return false;
        default:
            if (isHelpExit(exit)) {
                showHelpUnder(ctx_, HelpContext::GamePathsScreen, HelpContext::GamePathsHelp);
                return true;
            }
            // PgUp, PgDn, F9, F10: the typing is dropped and the row edited afresh.
            editText = trimLeft(highlightedValue());
            break;
        }
    }
}

void SettingsEditor::run() {
    paintMenu(ctx_, screen_.labelsMenu);
    do {
        paintHighlighted();
    } while (editHighlightedRow());
}

}  // namespace

void editSettings(Context& ctx, const SettingsScreen& screen) {
    SettingsEditor editor(ctx, screen);
    editor.run();
}

}  // namespace zeph
