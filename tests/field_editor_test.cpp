/*
 * Drives editField with scripted keys and checks what it leaves in the text, on the screen, in the
 * cursor and in the sound device. Tests of finished edits send an exit key and look at the
 * returned code and the stored text. Tests of an edit in progress let the keys run out instead:
 * the device then throws, and the screen stays as the last key left it. The harness carries the
 * options, which a test changes before it starts the edit, and the device's tones add up over its
 * life, so the table tests make a new harness for each case.
 */
#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "widgets/field_editor.hpp"

namespace zeph {
namespace {

using test::MenuHarness;
using Keys = std::vector<std::string>;

const std::string kHome = extendedKey(ScanCode::Home);
const std::string kEnd = extendedKey(ScanCode::End);
const std::string kLeft = extendedKey(ScanCode::Left);
const std::string kRight = extendedKey(ScanCode::Right);
const std::string kIns = extendedKey(ScanCode::Insert);
const std::string kDel = extendedKey(ScanCode::Delete);
const std::string kShiftTab = extendedKey(ScanCode::ShiftTab);
const std::string kCtrlLeft = extendedKey(ScanCode::CtrlLeft);
const std::string kCtrlRight = extendedKey(ScanCode::CtrlRight);
const std::string kCtrlEnd = extendedKey(ScanCode::CtrlEnd);
const std::string kBack = "\b";
const std::string kTabKey = "\t";
// Ctrl with a letter sends the letter's place in the alphabet: O is 15, U is 21 and X is 24.
const std::string kCtrlO = "\x0f";
const std::string kCtrlU = "\x15";
const std::string kCtrlX = "\x18";

// Screen columns count from 1, so the field's first cell is at index 11 of the row's bytes.
constexpr int kRow = 8, kColumn = 12;

// Places a field at kRow and kColumn, runs the editor on it and translates the screen and device
// back into terms of the field.
struct EditorHarness : MenuHarness {
    EditorHarness() {
        // The editing colours are the shown colours swapped, so a cell's attribute alone tells
        // whether the field is being edited or has been redrawn.
        options.fore = 1;
        options.back = 7;
        options.shownFore = 7;
        options.shownBack = 1;
        options.fill = 32;
        options.sound = true;  // refusals are heard, so the tests can count them
    }
    // The exit code, as the number the editor's callers were given.
    int edit(std::string& text, int width, const Keys& keys, std::vector<std::string> macros = {"", ""}) {
        // this-> is needed because the parameter hides the method of the same name. The cursor is
        // set before the call because editField gets no position of its own: the field begins
        // where the cursor stands.
        this->keys(keys);
        screen.moveCursor(kRow, kColumn);
        return static_cast<int>(editField(ctx, text, width, macros, options));
    }
    FieldOptions options;
    // Edits until the keys run out, to look at the field while it is being edited.
    void editWithoutEnd(std::string text, int width, const Keys& keys, std::vector<std::string> macros = {"", ""}) {
        // The text is a copy, so results are read from the screen. The throw comes when the editor
        // asks for one key more than the script holds; reaching the failure line means that some
        // key ended the edit.
        try {
            edit(text, width, keys, std::move(macros));
            ADD_FAILURE() << "the edit ended";
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    // Gives exactly width cells, trailing fill included, so expected strings must be padded to the
    // field's width.
    std::string field(int width) const {
        return screen.rowBytes(kRow).substr(kColumn - 1, static_cast<std::size_t>(width));
    }
    // Counts from 1 at the field's first cell. A full field of width 5 can give 6, one past its
    // last cell.
    int position() const { return screen.cursorColumn() - kColumn + 1; }
    // Insert mode is read from the cursor's shape: a block means on, any other shape means
    // overtype.
    bool insertMode() const { return screen.cursorShape() == CursorShape::Block; }
    // A refusal sounds three tones, so 6 tones are 2 refusals.
    int refusals() const { return static_cast<int>(device.tones().size()) / 3; }
};

// The starting text, width and keys, then what is expected once the keys have run out. The cases
// are filled in by order, so a new member has to go into each of them at the same place.
struct EditCase {
    const char* name;
    std::string text;
    int width;
    Keys keys;
    std::string field;
    int position;
    bool insert;
    int refusals;
};

TEST(FieldEditor, KeysWhileEditing) {
    const std::string abcde = "abcde";
    // Some positions traced: Tab from 1 in ten letters has nine after the cursor and lands on 9,
    // while from 2 only eight are left and it is refused. In "ab cd ef" the words start at 1, 4
    // and 7, so Ctrl+Right goes from 1 to 4, but from the space at 3 to 7. End on "abc" stands at
    // 4; Right adds a blank there and moves to 5, and a second Right is refused.
    const EditCase cases[] = {
        {"starts at position 1 in overtype", "hello", 10, {}, "hello     ", 1, false, 0},
        {"a long text keeps its last characters", "ABCDEFGHIJ", 5, {}, "FGHIJ", 1, false, 0},
        {"empty: Left, Right and Ctrl+Right do nothing", "", 5, {kLeft, kRight, kCtrlRight}, "     ", 1, false, 0},
        {"empty: End stays on position 1", "", 5, {kEnd}, "     ", 1, false, 0},
        {"empty: Backspace, Delete and Tab are refused", "", 5, {kBack, kDel, kTabKey}, "     ", 1, false, 3},
        {"typing a full field ends past its last cell", "", 5, {"a", "b", "c", "d", "e"}, "abcde", 6, false, 0},
        {"then typing is refused", "", 5, {"a", "b", "c", "d", "e", "f"}, "abcde", 6, false, 1},
        {"and Insert is refused and stays off", "", 5, {"a", "b", "c", "d", "e", kIns}, "abcde", 6, false, 1},
        {"overtype replaces", "abcde", 5, {kRight, "X"}, "aXcde", 3, false, 0},
        {"insert shifts right", "abc", 5, {kRight, kIns, "X"}, "aXbc ", 3, true, 0},
        {"insert into a full text is refused and at its end turns insert off",
         abcde,
         5,
         {kIns, kEnd, "x"},
         "abcde",
         6,
         false,
         1},
        {"insert into a full text inside it keeps insert on", abcde, 5, {kIns, "x"}, "abcde", 1, true, 1},
        {"Right after a letter appends one blank", "abc", 10, {kEnd, kRight}, "abc       ", 5, false, 0},
        {"a second Right is refused", "abc", 10, {kEnd, kRight, kRight}, "abc       ", 5, false, 1},
        {"Tab needs more than eight characters after the cursor",
         "abcdefghij",
         20,
         {kTabKey},
         "abcdefghij          ",
         9,
         false,
         0},
        {"Tab from position 2 is refused", "abcdefghij", 20, {kRight, kTabKey}, "abcdefghij          ", 2, false, 1},
        {"Shift+Tab goes back eight", "abcdefghij", 20, {kTabKey, kShiftTab}, "abcdefghij          ", 1, false, 0},
        {"Ctrl+O is Shift+Tab", "abcdefghij", 20, {kTabKey, kCtrlO}, "abcdefghij          ", 1, false, 0},
        {"Shift+Tab near the start is refused", "abcdefghij", 20, {kShiftTab}, "abcdefghij          ", 1, false, 1},
        {"Ctrl+Right on a space skips the next word",
         "ab cd ef",
         10,
         {kRight, kRight, kCtrlRight},
         "ab cd ef  ",
         7,
         false,
         0},
        {"Ctrl+Right to the next word", "ab cd ef", 10, {kCtrlRight}, "ab cd ef  ", 4, false, 0},
        {"Ctrl+Right after the last word does nothing", "ab cd ef", 10, {kEnd, kCtrlRight}, "ab cd ef  ", 9, false, 0},
        {"Ctrl+Left from position 2", "ab cd ef", 10, {kRight, kCtrlLeft}, "ab cd ef  ", 1, false, 0},
        {"Ctrl+Left to the word start", "ab cd ef", 10, {kEnd, kCtrlLeft}, "ab cd ef  ", 7, false, 0},
        {"Ctrl+Left twice", "ab cd ef", 10, {kEnd, kCtrlLeft, kCtrlLeft}, "ab cd ef  ", 4, false, 0},
        {"Backspace deletes left", "abc", 5, {kEnd, kBack}, "ab   ", 3, false, 0},
        {"Backspace at the start is refused", "abc", 5, {kBack}, "abc  ", 1, false, 1},
        {"Delete closes the gap", "abc", 5, {kDel}, "bc   ", 1, false, 0},
        {"Delete past the text is refused", "abc", 5, {kEnd, kDel}, "abc  ", 4, false, 1},
        {"Ctrl+End cuts to the end", "abcde", 5, {kRight, kRight, kCtrlEnd}, "ab   ", 3, false, 0},
        {"Ctrl+X clears and Ctrl+U undoes", "abc", 5, {kCtrlX, "z", kCtrlU}, "abc  ", 1, false, 0},
        {"Ctrl+U turns insert off", "abc", 5, {kIns, kCtrlU}, "abc  ", 1, false, 0},
        {"Home and End", "abc", 5, {kEnd, kHome}, "abc  ", 1, false, 0},
        {"Alt+letters do nothing without macros", "abc", 5, {extendedKey(ScanCode::AltQ)}, "abc  ", 1, false, 0},
        {"past the field they are refused", "abcde", 5, {kEnd, extendedKey(ScanCode::AltQ)}, "abcde", 6, false, 1},
        {"other keys are ignored", "abc", 5, {extendedKey(ScanCode::F11), "\x01"}, "abc  ", 1, false, 0},
    };
    for (const EditCase& c : cases) {
        EditorHarness h;
        h.editWithoutEnd(c.text, c.width, c.keys);
        // Expectations that do not stop the test, so one wrong case still lets the others report,
        // each by its name.
        EXPECT_EQ(h.field(c.width), c.field) << c.name;
        EXPECT_EQ(h.position(), c.position) << c.name;
        EXPECT_EQ(h.insertMode(), c.insert) << c.name;
        EXPECT_EQ(h.refusals(), c.refusals) << c.name;
    }
}

TEST(FieldEditor, ExitKeysAndTheirCodes) {
    struct Case {
        std::string key;
        int code;
    };
    // The codes are fixed numbers that callers depend on, with gaps: Escape is 9, and F1 and F10
    // are 10 plus their own number.
    const Case cases[] = {
        {"\r", 0},
        {extendedKey(ScanCode::Up), 1},
        {extendedKey(ScanCode::Down), 2},
        {extendedKey(ScanCode::PgUp), 3},
        {extendedKey(ScanCode::PgDn), 4},
        {extendedKey(ScanCode::CtrlPgUp), 5},
        {extendedKey(ScanCode::CtrlPgDn), 6},
        {"\x1b", 9},
        {extendedKey(ScanCode::F1), 11},
        {extendedKey(ScanCode::F10), 20},
    };
    for (const Case& c : cases) {
        EditorHarness h;
        std::string text = "old";
        // The N overtypes the first letter, so "Nld" shows that the edit reached the caller's
        // string before the exit key returned.
        EXPECT_EQ(h.edit(text, 10, {"N", c.key}), c.code) << c.code;
        EXPECT_EQ(text, "Nld") << "the edited text is stored for every exit key, Escape too";
    }
}

TEST(FieldEditor, EndingRewritesTheFieldAndHidesTheCursor) {
    EditorHarness h;
    std::string text = "abc";
    // With fill 0 an unused cell looks different from a typed blank. After End and Right the text
    // is "abc" and one real blank, so only cells 5 and 6 show the shade; with fill 32 all three
    // would look alike.
    h.options.fill = 0;
    h.keys({kEnd, kRight});
    h.screen.moveCursor(kRow, kColumn);
    try {
        // Called directly, as the keys and the cursor are already set; running out of keys freezes
        // the field in its editing look for the next checks.
        editField(h.ctx, text, 6, {"", ""}, h.options);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.field(6), "abc \xB0\xB0") << "fill 0 shows the light shade";
    EXPECT_EQ(h.screen.attrAt(kRow, kColumn), packColour(1, 7)) << "editing colours";
    // A second edit on the same screen, ended by Enter. Fill is still 0, so the blanks seen next
    // come from the redraw at the end and not from the fill.
    EXPECT_EQ(h.edit(text, 6, {"\r"}), 0);
    EXPECT_EQ(h.field(6), "abc   ");
    EXPECT_EQ(h.screen.attrAt(kRow, kColumn + 5), packColour(7, 1)) << "redrawn in the shown colours";
    EXPECT_FALSE(h.screen.cursorVisible());
    // The screen's current colour is left at the shown pair as well, not at the editing pair.
    EXPECT_EQ(h.screen.currentAttr(), packColour(7, 1));
}

TEST(FieldEditor, ALongTextIsShortenedAtOnce) {
    EditorHarness h;
    std::string text = "C:\\A\\VERY\\LONG\\PATH\\TO\\THE\\GAME";
    // Ctrl+X clears, Ctrl+U brings back the shortened text, not the whole one.
    EXPECT_EQ(h.edit(text, 10, {kCtrlX, kCtrlU, "\x1b"}), 9);
    // The last ten characters of the path. Shortening changes the caller's string even though
    // nothing was typed and the edit ended with Escape.
    EXPECT_EQ(text, "O\\THE\\GAME");
}

TEST(FieldEditor, FiltersRefuseCharacters) {
    struct Case {
        std::string forbidden;
        bool restrict;
        std::string allowed;
        Keys keys;
        std::string text;
        int refusals;
    };
    // The forbidden list works with restrict off: the comma and the quote are refused, a and b
    // stay. With restrict on, "AB" replaces the digits as the accepted set, so there the 1 is
    // refused.
    const Case cases[] = {
        {",\"", false, "", {"a", ",", "\"", "b", "\r"}, "ab", 2},
        {"", true, "", {"1", "x", "2", "\r"}, "12", 1},  // an empty list of accepted characters means digits
        {"", true, "AB", {"A", "1", "B", "\r"}, "AB", 1},
    };
    for (const Case& c : cases) {
        EditorHarness h;
        h.options.forbidden = c.forbidden;
        h.options.restrict = c.restrict;
        h.options.allowed = c.allowed;
        std::string text;
        h.edit(text, 10, c.keys);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(h.refusals(), c.refusals);
    }
}

TEST(FieldEditor, MacrosTypeOnlyWithThirtySixEntriesAndMacroModeOn) {
    // By PC scan codes Alt+Q is 16 and Alt+A is 30, so both entries sit at the scan code less 15.
    std::vector<std::string> macros(36);
    macros[1] = "PKUNZIP";  // Alt+Q
    macros[15] = "D:\\";    // Alt+A
    struct Case {
        bool mode;
        std::vector<std::string> list;
        Keys keys;
        std::string text;
    };
    // In overtype the macro's first character replaces the x. With insert on it goes in before
    // "xy", giving "D:\xy". The list of two entries is the harness's default size, too short to
    // count as macros.
    const Case cases[] = {
        {true, macros, {extendedKey(ScanCode::AltQ), "\r"}, "PKUNZIP"},
        {true, macros, {"x", kHome, extendedKey(ScanCode::AltA), "\r"}, "D:\\"},
        {true, macros, {"xy", kHome, kIns, extendedKey(ScanCode::AltA), "\r"}, "D:\\"},
        {false, macros, {extendedKey(ScanCode::AltQ), "\r"}, ""},
        {true, std::vector<std::string>(2), {extendedKey(ScanCode::AltQ), "\r"}, ""},
        {true, macros, {extendedKey(ScanCode::AltW), "\r"}, ""},  // an empty macro only beeps
    };
    for (const Case& c : cases) {
        EditorHarness h;
        // The mode is an option while the list is an argument of the edit, and a macro needs both.
        h.options.macros = c.mode;
        std::string text;
        Keys keys;
        for (const std::string& key : c.keys) {
            // Each string in the list is one key press, so "xy" has to be split into two. Extended
            // keys are longer than one character as well and must stay whole.
            if (key == "xy") {
                keys.push_back("x");
                keys.push_back("y");
            } else {
                keys.push_back(key);
            }
        }
        h.edit(text, 10, keys, c.list);
        // Compares only as many characters as expected, because the insert case keeps "xy" after
        // the macro's text.
        EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.keys.size();
    }
}

}  // namespace
}  // namespace zeph
