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

struct EditorHarness : MenuHarness {
    EditorHarness() {
        options.fore = 1;
        options.back = 7;
        options.shownFore = 7;
        options.shownBack = 1;
        options.fill = 32;
        options.sound = true;  // refusals are heard, so the tests can count them
    }
    // The exit code, as the number the editor's callers were given.
    int edit(std::string& text, int width, const Keys& keys, const std::vector<std::string>& macros = {"", ""}) {
        this->keys(keys);
        screen.moveCursor(kRow, kColumn);
        return static_cast<int>(editField(ctx, text, width, macros, options));
    }
    FieldOptions options;
    // Edits until the keys run out, to look at the field while it is being edited.
    void editWithoutEnd(std::string text, int width, const Keys& keys,
                        const std::vector<std::string>& macros = {"", ""}) {
        try {
            edit(text, width, keys, macros);
            ADD_FAILURE() << "the edit ended";
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    std::string field(int width) const {
        return screen.rowBytes(kRow).substr(kColumn - 1, static_cast<std::size_t>(width));
    }
    int position() const { return screen.cursorColumn() - kColumn + 1; }
    bool insertMode() const { return screen.cursorShape() == CursorShape::Block; }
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
    // clang-format off
    const EditCase cases[] = {
        {.name = "starts at position 1 in overtype",
         .text = "hello",      .width = 10, .keys = {},
         .field = "hello     ",           .position = 1, .insert = false, .refusals = 0},
        {.name = "a long text keeps its last characters",
         .text = "ABCDEFGHIJ", .width = 5,  .keys = {},
         .field = "FGHIJ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "empty: Left, Right and Ctrl+Right do nothing",
         .text = "",           .width = 5,  .keys = {kLeft, kRight, kCtrlRight},
         .field = "     ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "empty: End stays on position 1",
         .text = "",           .width = 5,  .keys = {kEnd},
         .field = "     ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "empty: Backspace, Delete and Tab are refused",
         .text = "",           .width = 5,  .keys = {kBack, kDel, kTabKey},
         .field = "     ",                .position = 1, .insert = false, .refusals = 3},
        {.name = "typing a full field ends past its last cell",
         .text = "",           .width = 5,  .keys = {"a", "b", "c", "d", "e"},
         .field = "abcde",                .position = 6, .insert = false, .refusals = 0},
        {.name = "then typing is refused",
         .text = "",           .width = 5,  .keys = {"a", "b", "c", "d", "e", "f"},
         .field = "abcde",                .position = 6, .insert = false, .refusals = 1},
        {.name = "and Insert is refused and stays off",
         .text = "",           .width = 5,  .keys = {"a", "b", "c", "d", "e", kIns},
         .field = "abcde",                .position = 6, .insert = false, .refusals = 1},
        {.name = "overtype replaces",
         .text = "abcde",      .width = 5,  .keys = {kRight, "X"},
         .field = "aXcde",                .position = 3, .insert = false, .refusals = 0},
        {.name = "insert shifts right",
         .text = "abc",        .width = 5,  .keys = {kRight, kIns, "X"},
         .field = "aXbc ",                .position = 3, .insert = true,  .refusals = 0},
        {.name = "insert into a full text is refused and at its end turns insert off",
         .text = abcde,        .width = 5,  .keys = {kIns, kEnd, "x"},
         .field = "abcde",                .position = 6, .insert = false, .refusals = 1},
        {.name = "insert into a full text inside it keeps insert on",
         .text = abcde,        .width = 5,  .keys = {kIns, "x"},
         .field = "abcde",                .position = 1, .insert = true,  .refusals = 1},
        {.name = "Right after a letter appends one blank",
         .text = "abc",        .width = 10, .keys = {kEnd, kRight},
         .field = "abc       ",           .position = 5, .insert = false, .refusals = 0},
        {.name = "a second Right is refused",
         .text = "abc",        .width = 10, .keys = {kEnd, kRight, kRight},
         .field = "abc       ",           .position = 5, .insert = false, .refusals = 1},
        {.name = "Tab needs more than eight characters after the cursor",
         .text = "abcdefghij", .width = 20, .keys = {kTabKey},
         .field = "abcdefghij          ", .position = 9, .insert = false, .refusals = 0},
        {.name = "Tab from position 2 is refused",
         .text = "abcdefghij", .width = 20, .keys = {kRight, kTabKey},
         .field = "abcdefghij          ", .position = 2, .insert = false, .refusals = 1},
        {.name = "Shift+Tab goes back eight",
         .text = "abcdefghij", .width = 20, .keys = {kTabKey, kShiftTab},
         .field = "abcdefghij          ", .position = 1, .insert = false, .refusals = 0},
        {.name = "Ctrl+O is Shift+Tab",
         .text = "abcdefghij", .width = 20, .keys = {kTabKey, kCtrlO},
         .field = "abcdefghij          ", .position = 1, .insert = false, .refusals = 0},
        {.name = "Shift+Tab near the start is refused",
         .text = "abcdefghij", .width = 20, .keys = {kShiftTab},
         .field = "abcdefghij          ", .position = 1, .insert = false, .refusals = 1},
        {.name = "Ctrl+Right on a space skips the next word",
         .text = "ab cd ef",   .width = 10, .keys = {kRight, kRight, kCtrlRight},
         .field = "ab cd ef  ",           .position = 7, .insert = false, .refusals = 0},
        {.name = "Ctrl+Right to the next word",
         .text = "ab cd ef",   .width = 10, .keys = {kCtrlRight},
         .field = "ab cd ef  ",           .position = 4, .insert = false, .refusals = 0},
        {.name = "Ctrl+Right after the last word does nothing",
         .text = "ab cd ef",   .width = 10, .keys = {kEnd, kCtrlRight},
         .field = "ab cd ef  ",           .position = 9, .insert = false, .refusals = 0},
        {.name = "Ctrl+Left from position 2",
         .text = "ab cd ef",   .width = 10, .keys = {kRight, kCtrlLeft},
         .field = "ab cd ef  ",           .position = 1, .insert = false, .refusals = 0},
        {.name = "Ctrl+Left to the word start",
         .text = "ab cd ef",   .width = 10, .keys = {kEnd, kCtrlLeft},
         .field = "ab cd ef  ",           .position = 7, .insert = false, .refusals = 0},
        {.name = "Ctrl+Left twice",
         .text = "ab cd ef",   .width = 10, .keys = {kEnd, kCtrlLeft, kCtrlLeft},
         .field = "ab cd ef  ",           .position = 4, .insert = false, .refusals = 0},
        {.name = "Backspace deletes left",
         .text = "abc",        .width = 5,  .keys = {kEnd, kBack},
         .field = "ab   ",                .position = 3, .insert = false, .refusals = 0},
        {.name = "Backspace at the start is refused",
         .text = "abc",        .width = 5,  .keys = {kBack},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 1},
        {.name = "Delete closes the gap",
         .text = "abc",        .width = 5,  .keys = {kDel},
         .field = "bc   ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "Delete past the text is refused",
         .text = "abc",        .width = 5,  .keys = {kEnd, kDel},
         .field = "abc  ",                .position = 4, .insert = false, .refusals = 1},
        {.name = "Ctrl+End cuts to the end",
         .text = "abcde",      .width = 5,  .keys = {kRight, kRight, kCtrlEnd},
         .field = "ab   ",                .position = 3, .insert = false, .refusals = 0},
        {.name = "Ctrl+X clears and Ctrl+U undoes",
         .text = "abc",        .width = 5,  .keys = {kCtrlX, "z", kCtrlU},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "Ctrl+U turns insert off",
         .text = "abc",        .width = 5,  .keys = {kIns, kCtrlU},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "Home and End",
         .text = "abc",        .width = 5,  .keys = {kEnd, kHome},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "Alt+letters do nothing without macros",
         .text = "abc",        .width = 5,  .keys = {extendedKey(ScanCode::AltQ)},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 0},
        {.name = "past the field they are refused",
         .text = "abcde",      .width = 5,  .keys = {kEnd, extendedKey(ScanCode::AltQ)},
         .field = "abcde",                .position = 6, .insert = false, .refusals = 1},
        {.name = "other keys are ignored",
         .text = "abc",        .width = 5,  .keys = {extendedKey(ScanCode::F11), "\x01"},
         .field = "abc  ",                .position = 1, .insert = false, .refusals = 0},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        EditorHarness h;
        h.editWithoutEnd(c.text, c.width, c.keys);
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
    // clang-format off
    const Case cases[] = {
        {.forbidden = ",\"", .restrict = false, .allowed = "",   .keys = {"a", ",", "\"", "b", "\r"},
         .text = "ab", .refusals = 2},
        // An empty list of accepted characters means digits.
        {.forbidden = "",    .restrict = true,  .allowed = "",   .keys = {"1", "x", "2", "\r"},
         .text = "12", .refusals = 1},
        {.forbidden = "",    .restrict = true,  .allowed = "AB", .keys = {"A", "1", "B", "\r"},
         .text = "AB", .refusals = 1},
    };
    // clang-format on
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
