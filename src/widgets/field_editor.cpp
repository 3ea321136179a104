#include "widgets/field_editor.hpp"

#include <algorithm>

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

constexpr int kMacroSlots = 36;  // a macro list of 36 entries (0 to 35) turns macros on

class FieldEditor {
public:
    FieldEditor(Context& ctx, std::string& editText, int width, const std::vector<std::string>& macros)
        : ctx_(ctx), s_(ctx.state), editText_(editText), width_(width), macros_(macros),
          row_(ctx.screen.cursorRow()), column_(ctx.screen.cursorColumn()) {}

    int run();

private:
    // Positions are 1-based like the cursor's place in the field.
    char& at(int position) { return buffer_[static_cast<std::size_t>(position - 1)]; }
    int screenColumn(int position) const { return std::min(column_ + position - 1, kColumns); }
    void putCell(int position) {
        ctx_.screen.put(row_, screenColumn(position), static_cast<std::uint8_t>(at(position)),
                        packColour(s_.editFore, s_.editBack));
    }
    void showPositions(int from, int to) {
        for (int p = from; p <= to; ++p) putCell(p);
    }
    void placeCursor() { ctx_.screen.moveCursor(row_, screenColumn(cursor_)); }

    void start(const std::string& text);
    void handle(const std::string& key);
    void command(int code, bool extended);
    void macroKey(int number);
    void typed(char ch);
    void stepLeft();
    void stepRight();
    void toggleInsert();
    void deleteAtCursor();
    void wordRight();
    void wordLeft();
    void refuse() { refused_ = true; }
    void refuseKey();
    void finish(int exitCode) {
        exitCode_ = exitCode;
        done_ = true;
    }
    void endEditing();

    Context& ctx_;
    State& s_;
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
    int exitCode_ = 0;
};

void FieldEditor::start(const std::string& text) {
    exitCode_ = 0;
    insert_ = false;
    cursor_ = 1;
    refused_ = false;
    std::string working = text;
    if (static_cast<int>(working.size()) > width_) {
        working = working.substr(working.size() - static_cast<std::size_t>(width_));
        editText_ = working;
    }
    length_ = static_cast<int>(working.size());
    macrosOn_ = static_cast<int>(macros_.size()) == kMacroSlots && s_.editMacroMode != 0;
    fill_ = static_cast<char>(s_.editFill != 0 ? s_.editFill : 176);
    buffer_ = working + std::string(static_cast<std::size_t>(width_ - length_), fill_);
    ctx_.screen.setColours(s_.editFore, s_.editBack);
    showPositions(1, width_);
    placeCursor();
    ctx_.screen.showCursor(CursorShape::Underline);
}

void FieldEditor::stepLeft() {
    if (cursor_ == 1) return refuse();
    --cursor_;
}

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
        refuse();
    } else {
        ctx_.screen.showCursor(CursorShape::Block);
    }
    insert_ = !insert_;
}

void FieldEditor::refuseKey() {
    refused_ = false;
    if (s_.editSound != 0) {
        // "L64O3AGE": three sixty-fourth notes at 120 quarter notes a minute.
        for (int frequency : {440, 392, 330}) beep(ctx_.device, frequency, 18.2 / 32.0);
    }
    if (insert_ && cursor_ == length_ + 1) toggleInsert();
}

void FieldEditor::deleteAtCursor() {
    if (cursor_ > length_) return refuse();
    for (int p = cursor_; p < length_; ++p) at(p) = at(p + 1);
    at(length_) = fill_;
    showPositions(cursor_, length_);
    --length_;
}

void FieldEditor::wordRight() {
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
    auto wordStart = [this](int p) { return at(p) != ' ' && at(p - 1) == ' '; };
    while (cursor_ >= 2 && !wordStart(cursor_)) --cursor_;
}

void FieldEditor::command(int code, bool extended) {
    if (!extended) {
        switch (code) {
        case kEnter: return finish(0);
        case kEscape: return finish(9);
        case kBackspace:
            if (cursor_ == 1) return refuse();
            stepLeft();
            return deleteAtCursor();
        case kTab:
            if (cursor_ + 8 < length_) {
                for (int i = 0; i < 8; ++i) stepRight();
            } else {
                refuse();
            }
            return;
        case 15: break;  // Ctrl+O: as Shift+Tab
        case 21: return start(editText_);  // Ctrl+U: undo
        case 24: return start(std::string());  // Ctrl+X: clear
        default: return;
        }
    }
    switch (code) {
    case 72: return finish(1);
    case 80: return finish(2);
    case 73: return finish(3);
    case 81: return finish(4);
    case 132: return finish(5);
    case 118: return finish(6);
    case 83: return deleteAtCursor();
    case 82: return toggleInsert();
    case 75:
        if (length_ > 0) stepLeft();
        return;
    case 77:
        if (length_ > 0) stepRight();
        return;
    case 71: cursor_ = 1; return;
    case 79: cursor_ = length_ + 1; return;
    case 15:
        if (cursor_ - 8 >= 1) {
            for (int i = 0; i < 8; ++i) stepLeft();
        } else {
            refuse();
        }
        return;
    case 116: return wordRight();
    case 115: return wordLeft();
    case 117:
        if (cursor_ <= length_) {
            for (int p = cursor_; p <= length_; ++p) at(p) = fill_;
            showPositions(cursor_, length_);
            length_ = cursor_ - 1;
        }
        return;
    default:
        if (code >= 59 && code <= 68) finish(code - 48);
        return;
    }
}

void FieldEditor::macroKey(int number) {
    if (macrosOn_) {
        const std::string& macro = macros_[static_cast<std::size_t>(number)];
        if (macro.empty()) {
            if (s_.editSound != 0) beep(ctx_.device, 1000, 0.1);
            return;
        }
        int p = cursor_;
        for (std::size_t i = 0; i < macro.size() && p <= width_; ++i) {
            if (insert_) {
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
    if (s_.editRestrict != 0 || cursor_ > width_) refuse();
}

void FieldEditor::typed(char ch) {
    const bool notAllowed = s_.editRestrict != 0 && s_.editAllowed.find(ch) == std::string::npos;
    if (s_.editForbidden.find(ch) != std::string::npos) {
        if (!s_.editForbiddenNote.empty()) printAt(ctx_.screen, s_.editForbiddenNote, s_.editNoteRow, 10, s_.panelAttr);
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
    for (int p = length_; p > cursor_; --p) at(p) = at(p - 1);
    at(cursor_) = ch;
    showPositions(cursor_, length_);
    stepRight();
}

void FieldEditor::handle(const std::string& key) {
    if (key.size() >= 2 && key[0] == '\0') {
        const int scan = keyCode(key);
        const bool macro = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
        if (macro) {
            macroKey(scan - 15);
        } else {
            command(scan, true);
        }
    } else if (keyFirst(key) < 32) {
        command(keyFirst(key), false);
    } else {
        typed(key[0]);
    }
    if (refused_) refuseKey();
}

void FieldEditor::endEditing() {
    toggleInsert();
    ctx_.screen.setColours(s_.panelFore, s_.panelBack);
    const std::string shown = buffer_.substr(0, static_cast<std::size_t>(length_)) +
                              std::string(static_cast<std::size_t>(width_ - length_), ' ');
    printAt(ctx_.screen, shown, row_, column_, ctx_.screen.currentAttr());
    editText_ = buffer_.substr(0, static_cast<std::size_t>(length_));
    ctx_.screen.hideCursor();
}

int FieldEditor::run() {
    if (s_.editAllowed.empty()) s_.editAllowed = "1234567890";
    start(editText_);
    while (!done_) {
        handle(readKey(ctx_));
        if (!done_) placeCursor();
    }
    endEditing();
    return exitCode_;
}

}  // namespace

int editField(Context& ctx, std::string& editText, int editWidth, const std::vector<std::string>& editMacros) {
    FieldEditor editor(ctx, editText, editWidth, editMacros);
    return editor.run();
}

}  // namespace zeph
