/*
 * Lets the user edit one line of text on the screen, starting where the cursor stands, and reports
 * which key ended the edit. A loop reads a key, sends it to the control or extended key tables, to
 * a macro or to plain typing, then puts the cursor back in place. The handlers share a buffer
 * padded with the fill character, a text length and a 1-based cursor. A handler that cannot act
 * raises a flag, which is answered once after the key. The caller's string is the source for undo
 * and receives the text at the end.
 */
#include "widgets/field_editor.hpp"

#include <algorithm>

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

constexpr int kMacroSlots = 36;  // a macro list of 36 entries (0 to 35) turns macros on

// One object serves one edit: done_ is never set back, so a second run() would end without reading
// a key. Between keys, length_ stays within 0 to width_, cursor_ within 1 to length_ + 1, and the
// buffer holds fill_ after the text.
class FieldEditor {
public:
    // The field begins at the cursor's place at construction, so the caller moves the cursor there
    // first. editText and macros are held by reference and must outlive the editor; the options
    // are copied, since an empty allowed set is replaced below.
    FieldEditor(Context& ctx, std::string& editText, int width, const std::vector<std::string>& macros,
                const FieldOptions& options)
        : ctx_(ctx),
          o_(options),
          editText_(editText),
          width_(width),
          macros_(macros),
          row_(ctx.screen.cursorRow()),
          column_(ctx.screen.cursorColumn()) {
        if (o_.allowed.empty()) o_.allowed = "1234567890";
    }

    FieldExit run();

private:
    // Positions are 1-based like the cursor's place in the field.
    char& at(int position) { return buffer_[static_cast<std::size_t>(position - 1)]; }
    // The cursor may stand at width_ + 1, one place past the field. For a field ending in the last
    // column that would be off the screen, so the column is held at kColumns.
    int screenColumn(int position) const { return std::min(column_ + position - 1, kColumns); }
    void putCell(int position) {
        ctx_.screen.put(row_, screenColumn(position), static_cast<std::uint8_t>(at(position)),
                        packColour(o_.fore, o_.back));
    }
    void showPositions(int from, int to) {
        for (int p = from; p <= to; ++p) putCell(p);
    }
    void placeCursor() { ctx_.screen.moveCursor(row_, screenColumn(cursor_)); }

    using Action = void (FieldEditor::*)();
    struct ControlKey {
        char ch;
        Action action;
    };
    struct ExtendedKey {
        ScanCode scan;
        Action action;
    };
    struct ExitKey {
        ScanCode scan;
        FieldExit exit;
    };
    static const ControlKey kControlKeys[];
    static const ExtendedKey kExtendedKeys[];
    static const ExitKey kExitKeys[];

    void start(const std::string& text);
    void handle(const std::string& key);
    void control(char ch);
    void extended(ScanCode scan);
    void macroKey(int number);
    void typed(char ch);
    void stepLeft();
    void stepRight();
    void toggleInsert();
    void deleteAtCursor();
    void wordRight();
    void wordLeft();
    void backspace();
    void tabRight();
    void tabLeft();
    // clear() leaves editText_ alone, so undo() still brings the text back after the field was
    // emptied.
    void undo() { start(editText_); }
    void clear() { start(std::string()); }
    void accept() { finish(FieldExit::Enter); }
    void cancel() { finish(FieldExit::Escape); }
    void moveLeft();
    void moveRight();
    void home() { cursor_ = 1; }
    void end() { cursor_ = length_ + 1; }
    void deleteToEnd();
    void refuse() { refused_ = true; }
    void refuseKey();
    void finish(FieldExit exit) {
        exit_ = exit;
        done_ = true;
    }
    void endEditing();

    Context& ctx_;
    FieldOptions o_;
    std::string& editText_;
    const int width_;
    const std::vector<std::string>& macros_;
    const int row_, column_;
    std::string buffer_;
    char fill_ = ' ';
    int length_ = 0;
    int cursor_ = 1;
    bool insert_ = false;
    bool macrosOn_ = false;
    bool refused_ = false;
    bool done_ = false;
    FieldExit exit_ = FieldExit::Enter;
};

// Control characters; Ctrl+O is Shift+Tab.
const FieldEditor::ControlKey FieldEditor::kControlKeys[] = {
    {kEnter, &FieldEditor::accept}, {kEscape, &FieldEditor::cancel}, {kBackspace, &FieldEditor::backspace},
    {kTab, &FieldEditor::tabRight}, {15, &FieldEditor::tabLeft},     {21, &FieldEditor::undo},  // Ctrl+U
    {24, &FieldEditor::clear},                                                                  // Ctrl+X
};

const FieldEditor::ExtendedKey FieldEditor::kExtendedKeys[] = {
    {ScanCode::Delete, &FieldEditor::deleteAtCursor},
    {ScanCode::Insert, &FieldEditor::toggleInsert},
    {ScanCode::Left, &FieldEditor::moveLeft},
    {ScanCode::Right, &FieldEditor::moveRight},
    {ScanCode::Home, &FieldEditor::home},
    {ScanCode::End, &FieldEditor::end},
    {ScanCode::ShiftTab, &FieldEditor::tabLeft},
    {ScanCode::CtrlRight, &FieldEditor::wordRight},
    {ScanCode::CtrlLeft, &FieldEditor::wordLeft},
    {ScanCode::CtrlEnd, &FieldEditor::deleteToEnd},
};

// extended() searches this table before kExtendedKeys, so a scan code listed in both would end the
// edit.
const FieldEditor::ExitKey FieldEditor::kExitKeys[] = {
    {ScanCode::Up, FieldExit::Up},
    {ScanCode::Down, FieldExit::Down},
    {ScanCode::PgUp, FieldExit::PgUp},
    {ScanCode::PgDn, FieldExit::PgDn},
    {ScanCode::CtrlPgUp, FieldExit::CtrlPgUp},
    {ScanCode::CtrlPgDn, FieldExit::CtrlPgDn},
    {ScanCode::F1, FieldExit::F1},
    {ScanCode::F2, FieldExit::F2},
    {ScanCode::F3, FieldExit::F3},
    {ScanCode::F4, FieldExit::F4},
    {ScanCode::F5, FieldExit::F5},
    {ScanCode::F6, FieldExit::F6},
    {ScanCode::F7, FieldExit::F7},
    {ScanCode::F8, FieldExit::F8},
    {ScanCode::F9, FieldExit::F9},
    {ScanCode::F10, FieldExit::F10},
};

void FieldEditor::start(const std::string& text) {
    exit_ = FieldExit::Enter;
    insert_ = false;
    cursor_ = 1;
    refused_ = false;
    // text may be editText_ itself, when run() or undo() calls, so the work is done on a copy.
    std::string working = text;
    // A text that is too long keeps its last width_ characters: with width 5, "abcdefg" becomes
    // "cdefg". The cut text is stored in editText_ too, so undo returns to the cut form.
    if (static_cast<int>(working.size()) > width_) {
        working = working.substr(working.size() - static_cast<std::size_t>(width_));
        editText_ = working;
    }
    length_ = static_cast<int>(working.size());
    macrosOn_ = static_cast<int>(macros_.size()) == kMacroSlots && o_.macros;
    fill_ = static_cast<char>(o_.fill != 0 ? o_.fill : 176);
    buffer_ = working + std::string(static_cast<std::size_t>(width_ - length_), fill_);
    ctx_.screen.setColours(o_.fore, o_.back);
    showPositions(1, width_);
    placeCursor();
    ctx_.screen.showCursor(CursorShape::Underline);
}

void FieldEditor::stepLeft() {
    if (cursor_ == 1) return refuse();
    --cursor_;
}

// With width 5, text "ab" and the cursor at 3, the b before the cursor lets a blank be appended:
// length 3, cursor 4. The next step finds that blank before the cursor and is refused. The test
// cursor_ > 1 keeps at(cursor_ - 1) inside the buffer.
void FieldEditor::stepRight() {
    if (cursor_ <= length_) {
        ++cursor_;
    } else if (cursor_ <= width_ && cursor_ > 1 && static_cast<unsigned char>(at(cursor_ - 1)) > 32) {
        // Past the end of the text the cursor moves by appending one blank, never after a blank.
        at(cursor_) = ' ';
        ++length_;
        putCell(cursor_);
        ++cursor_;
    } else {
        refuse();
    }
}

void FieldEditor::toggleInsert() {
    if (insert_) {
        ctx_.screen.showCursor(CursorShape::Underline);
    } else if (cursor_ > width_) {
        // insert_ is still flipped on below. refuseKey() then finds the cursor at length_ + 1 and
        // calls back here, which switches it off and shows the underline again.
        refuse();
    } else {
        ctx_.screen.showCursor(CursorShape::Block);
    }
    insert_ = !insert_;
}

void FieldEditor::refuseKey() {
    refused_ = false;
    // At that tempo a whole note lasts 2 seconds, so a sixty-fourth lasts 2 / 64 = 1/32 second,
    // hence the divisor 32.
    if (o_.sound) {
        // "L64O3AGE": three sixty-fourth notes at 120 quarter notes a minute.
        for (int frequency : {440, 392, 330}) beep(ctx_.device, frequency, 18.2 / 32.0);
    }
    // A refusal at the end of the text also drops insert mode. insert_ is set here, so
    // toggleInsert() takes its first branch and cannot refuse again.
    if (insert_ && cursor_ == length_ + 1) toggleInsert();
}

void FieldEditor::deleteAtCursor() {
    if (cursor_ > length_) return refuse();
    for (int p = cursor_; p < length_; ++p) at(p) = at(p + 1);
    at(length_) = fill_;
    // Painted up to the old length before length_ shrinks, so the freed place shows as fill:
    // "abcd" with the cursor on b becomes "acd" and one fill cell.
    showPositions(cursor_, length_);
    --length_;
}

void FieldEditor::wordRight() {
    // Stopping short of width_ keeps at(j + 1) inside the buffer. When no further word is found
    // the cursor stays put, without a refusal.
    for (int j = cursor_ + 1; j < width_; ++j) {
        if (at(j) == ' ' && static_cast<unsigned char>(at(j + 1)) > 32) {
            cursor_ = j + 1;
            return;
        }
    }
}

void FieldEditor::wordLeft() {
    if (cursor_ == 1) return;
    stepLeft();
    // Needs p >= 2 because it looks at the place before p; the loop below checks that first and
    // otherwise stops at position 1.
    auto wordStart = [this](int p) { return at(p) != ' ' && at(p - 1) == ' '; };
    while (cursor_ >= 2 && !wordStart(cursor_)) --cursor_;
}

void FieldEditor::backspace() {
    if (cursor_ == 1) return refuse();
    // After this step the cursor is on a character of the text, so deleteAtCursor() cannot refuse.
    stepLeft();
    deleteAtCursor();
}

void FieldEditor::tabRight() {
    // The eight steps must stay inside the text, so that stepRight() never appends blanks here:
    // from 1, a length of 10 moves to 9, but a length of 9 is refused.
    if (cursor_ + 8 >= length_) return refuse();
    for (int i = 0; i < 8; ++i) stepRight();
}

void FieldEditor::tabLeft() {
    if (cursor_ - 8 < 1) return refuse();
    for (int i = 0; i < 8; ++i) stepLeft();
}

void FieldEditor::moveLeft() {
    // In an empty field the key does nothing, where stepLeft() alone would refuse it.
    if (length_ > 0) stepLeft();
}

void FieldEditor::moveRight() {
    if (length_ > 0) stepRight();
}

void FieldEditor::deleteToEnd() {
    // Unlike deleteAtCursor(), this key is ignored past the end of the text, not refused.
    if (cursor_ > length_) return;
    for (int p = cursor_; p <= length_; ++p) at(p) = fill_;
    showPositions(cursor_, length_);
    length_ = cursor_ - 1;
}

// A control character that is not in the table is ignored without a refusal.
void FieldEditor::control(char ch) {
    for (const ControlKey& key : kControlKeys) {
        if (key.ch == ch) return (this->*key.action)();
    }
}

void FieldEditor::extended(ScanCode scan) {
    for (const ExitKey& key : kExitKeys) {
        if (key.scan == scan) return finish(key.exit);
    }
    for (const ExtendedKey& key : kExtendedKeys) {
        if (key.scan == scan) return (this->*key.action)();
    }
}

void FieldEditor::macroKey(int number) {
    if (macrosOn_) {
        const std::string& macro = macros_[static_cast<std::size_t>(number)];
        // An empty macro has its own beep and does not raise refused_, so insert mode is kept.
        if (macro.empty()) {
            if (o_.sound) beep(ctx_.device, 1000, 0.1);
            return;
        }
        int p = cursor_;
        for (std::size_t i = 0; i < macro.size() && p <= width_; ++i) {
            if (insert_) {
                // A macro that does not fit is typed as far as it goes. With width 6, "abcd", the
                // cursor at 3 and macro "XYZ", X and Y give "abXYcd"; Z would make the length 7,
                // so it is set back to 6 and the key is refused.
                if (++length_ > width_) {
                    length_ = width_;
                    refuse();
                    break;
                }
                for (int q = length_; q > p; --q) at(q) = at(q - 1);
            }
            at(p) = macro[i];
            ++p;
            if (!insert_ && p - 1 > length_) length_ = p - 1;
        }
        showPositions(1, width_);
        cursor_ = p;
    }
    if (o_.restrict || cursor_ > width_) refuse();
}

void FieldEditor::typed(char ch) {
    const bool notAllowed = o_.restrict && o_.allowed.find(ch) == std::string::npos;
    // Tested before the allowed set, so the note also appears for a character that restrict would
    // refuse anyway.
    if (o_.forbidden.find(ch) != std::string::npos) {
        if (!o_.forbiddenNote.empty()) printAt(ctx_.screen, o_.forbiddenNote, o_.noteRow, 10, o_.noteAttr);
        return refuse();
    }
    if (notAllowed || cursor_ > width_) return refuse();
    if (!insert_) {
        at(cursor_) = ch;
        putCell(cursor_);
        ++cursor_;
        length_ = std::max(length_, cursor_ - 1);
        return;
    }
    if (length_ >= width_) return refuse();
    ++length_;
    // Shifts from the right end so that no character is overwritten before it has moved. length_
    // has already grown, so stepRight() below just advances and appends nothing.
    for (int p = length_; p > cursor_; --p) at(p) = at(p - 1);
    at(cursor_) = ch;
    showPositions(cursor_, length_);
    stepRight();
}

void FieldEditor::handle(const std::string& key) {
    if (key.size() >= 2 && key[0] == '\0') {
        const int scan = keyCode(key);
        if (const int macro = altLetterNumber(scan)) {
            macroKey(macro);
        } else {
            extended(static_cast<ScanCode>(scan));
        }
    } else if (keyFirst(key) < 32) {
        control(key[0]);
    } else {
        typed(key[0]);
    }
    // Handlers only raise the flag, so sound and the end of insert mode are dealt with here, once
    // for the key.
    if (refused_) refuseKey();
}

void FieldEditor::endEditing() {
    toggleInsert();
    ctx_.screen.setColours(o_.shownFore, o_.shownBack);
    // The fill characters are replaced by blanks once the edit is over.
    const std::string shown = buffer_.substr(0, static_cast<std::size_t>(length_)) +
        std::string(static_cast<std::size_t>(width_ - length_), ' ');
    printAt(ctx_.screen, shown, row_, column_, ctx_.screen.currentAttr());
    // This happens after Escape as well, so a caller that wants the former text back must keep its
    // own copy.
    editText_ = buffer_.substr(0, static_cast<std::size_t>(length_));
    ctx_.screen.hideCursor();
}

FieldExit FieldEditor::run() {
    start(editText_);
    while (!done_) {
        handle(readKey(ctx_));
        if (!done_) placeCursor();
    }
    endEditing();
    return exit_;
}

}  // namespace

FieldExit editField(Context& ctx, std::string& editText, int editWidth, const std::vector<std::string>& editMacros,
                    const FieldOptions& options) {
    FieldEditor editor(ctx, editText, editWidth, editMacros, options);
    return editor.run();
}

}  // namespace zeph
