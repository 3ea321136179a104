#include "utility/screen_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <regex>
#include <string>

#include "utility/cp437.hpp"

namespace zeph {
namespace {

// Plain ANSI, as xterm has them.
TerminalCodes ansiCodes(bool backColourErase, bool scrolls) {
    TerminalCodes c;
    // The writer passes rows and columns counted from 0, while ANSI counts from 1, hence the + 1
    // in each absolute move. The relative moves take plain distances.
    c.moveTo = [](int r, int col) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H"; };
    c.moveToColumn = [](int col) { return "\033[" + std::to_string(col + 1) + "G"; };
    c.moveToRow = [](int r) { return "\033[" + std::to_string(r + 1) + "d"; };
    c.up = [](int n) { return "\033[" + std::to_string(n) + "A"; };
    c.down = [](int n) { return "\033[" + std::to_string(n) + "B"; };
    c.left = [](int n) { return "\033[" + std::to_string(n) + "D"; };
    c.right = [](int n) { return "\033[" + std::to_string(n) + "C"; };
    c.left1 = "\b";
    // Without scrolling the region function and both scroll strings stay empty, which tells the
    // writer that the terminal has no such ability. A line feed scrolls only from the bottom
    // margin and ESC M only from the top one, so the cursor must be put there first.
    if (scrolls) {
        c.scrollRegion = [](int t, int b) {
            return "\033[" + std::to_string(t + 1) + ";" + std::to_string(b + 1) + "r";
        };
        c.scrollUp = "\n";
        c.scrollDown = "\033M";
    }
    // Colours 0 to 7 use codes 30 to 37 and the bright ones 90 to 97, so 12 becomes 94. The
    // numbers are in ANSI order, not in that of the screen attributes.
    c.foreground = [](int n) { return "\033[" + std::to_string(n < 8 ? 30 + n : 90 + n - 8) + "m"; };
    c.background = [](int n) { return "\033[" + std::to_string(40 + n) + "m"; };
    c.reset = "\033[m";
    c.bold = "\033[1m";
    c.reverse = "\033[7m";
    c.blink = "\033[5m";
    c.clear = "\033[H\033[2J";
    c.hideCursor = "\033[?25l";
    c.showCursor = "\033[?25h";
    c.backColourErase = backColourErase;
    return c;
}

// A terminal that understands just those strings, to see what the bytes make of the screen.
class AnsiTerminal {
public:
    // A colour of -1 is the terminal's own default. It equals none of the wanted colours, so a
    // cell that was never painted fails the comparison in the colour modes.
    struct Shown {
        char32_t ch = U' ';
        int fore = -1, back = -1;
        bool bold = false, reverse = false, blink = false;
    };

    explicit AnsiTerminal(bool backColourErase) : bce_(backColourErase) {}

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }
    const Shown& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }
    bool cursorVisible() const { return visible_; }
    int row() const { return row_; }
    // As UTF-8, to be read in a failure.
    std::string rowText(int row, int from, int count) const {
        std::string text;
        for (int c = from; c < from + count; ++c) appendUtf8(text, at(row, c).ch);
        return text;
    }
    int column() const { return column_; }

private:
    Shown blank() const { return Shown{U' ', -1, bce_ ? pen_.back : -1, false, false, false}; }
    void clearRow(int row) {
        for (int c = 0; c < kColumns; ++c) cells_[static_cast<std::size_t>(row * kColumns + c)] = blank();
    }
    void scroll(bool up) {
        const auto rowAt = [this](int r) { return cells_.begin() + r * kColumns; };
        if (up) {
            std::copy(rowAt(top_ + 1), rowAt(bottom_ + 1), rowAt(top_));
            clearRow(bottom_);
        } else {
            std::copy_backward(rowAt(top_), rowAt(bottom_), rowAt(bottom_ + 1));
            clearRow(top_);
        }
    }
    void sgr(const std::vector<int>& ps) {
        for (int p : ps.empty() ? std::vector<int>{0} : ps) {
            if (p == 0) pen_ = Shown{};
            if (p == 1) pen_.bold = true;
            if (p == 5) pen_.blink = true;
            if (p == 7) pen_.reverse = true;
            if (p >= 30 && p <= 37) pen_.fore = p - 30;
            if (p >= 90 && p <= 97) pen_.fore = p - 82;
            if (p >= 40 && p <= 47) pen_.back = p - 40;
        }
    }
    void control(char final, const std::vector<int>& ps, bool privateMode) {
        const int p1 = ps.empty() ? 1 : std::max(ps[0], 1);
        if (privateMode) {
            if (!ps.empty() && ps[0] == 25) visible_ = final == 'h';
        } else if (final == 'H') {
            row_ = p1 - 1;
            column_ = ps.size() > 1 ? ps[1] - 1 : 0;
        } else if (final == 'G') {
            column_ = p1 - 1;
        } else if (final == 'd') {
            row_ = p1 - 1;
        } else if (final == 'A') {
            row_ = std::max(row_ - p1, row_ >= top_ ? top_ : 0);  // up and down stop at the margins
        } else if (final == 'B') {
            row_ = std::min(row_ + p1, row_ <= bottom_ ? bottom_ : kRows - 1);
        } else if (final == 'C') {
            column_ = std::min(column_ + p1, kColumns - 1);
        } else if (final == 'D') {
            column_ = std::max(std::min(column_, kColumns - 1) - p1, 0);
        } else if (final == 'r') {
            top_ = p1 - 1;
            bottom_ = ps.size() > 1 ? ps[1] - 1 : kRows - 1;
            row_ = column_ = 0;
        } else if (final == 'J') {
            for (int r = 0; r < kRows; ++r) clearRow(r);
        } else if (final == 'm') {
            sgr(ps);
        }
    }
    std::size_t step(const std::string& b, std::size_t i) {
        if (b[i] == '\b') {
            column_ = std::max(std::min(column_, kColumns - 1) - 1, 0);
            return i + 1;
        }
        if (b[i] == '\n') {
            if (row_ == bottom_)
                scroll(true);
            else
                ++row_;
            return i + 1;
        }
        if (b[i] != '\033') return text(b, i);
        if (b[i + 1] == '(') {
            lineSet_ = b[i + 2] == '0';
            return i + 3;
        }
        if (b[i + 1] == 'M') {
            if (row_ == top_)
                scroll(false);
            else
                --row_;
            return i + 2;
        }
        std::size_t j = i + 2;
        const bool privateMode = b[j] == '?';
        if (privateMode) ++j;
        std::vector<int> ps;
        int value = -1;
        for (; b[j] == ';' || (b[j] >= '0' && b[j] <= '9'); ++j) {
            if (b[j] == ';') {
                ps.push_back(std::max(value, 0));
                value = -1;
            } else {
                value = std::max(value, 0) * 10 + (b[j] - '0');
            }
        }
        if (value >= 0) ps.push_back(value);
        control(b[j], ps, privateMode);
        return j + 1;
    }
    std::size_t text(const std::string& b, std::size_t i) {
        char32_t ch = 0;
        std::size_t length = 0;
        decodeUtf8(std::string_view(b).substr(i), ch, length);
        if (lineSet_) ch = lineSetGlyph(ch);
        EXPECT_LT(column_, kColumns) << "a cell written past the last column";
        Shown cell = pen_;
        cell.ch = ch;
        if (column_ < kColumns) cells_[static_cast<std::size_t>(row_ * kColumns + column_)] = cell;
        ++column_;
        return i + length;
    }

    // The VT100 line set, with the block and arrows some terminals add to it.
    static char32_t lineSetGlyph(char32_t ch) {
        static const std::u32string_view kFrom = U"`afgjklmnqtuvwxyz{|}~0+,-.";
        static const std::u32string_view kTo =
            U"\u25C6\u2592\u00B0\u00B1\u2518\u2510\u250C\u2514\u253C\u2500\u251C"
            U"\u2524\u2534\u252C\u2502\u2264\u2265\u03C0\u2260\u00A3\u00B7\u2588"
            U"\u2192\u2190\u2191\u2193";
        const std::size_t at = kFrom.find(ch);
        return at == std::u32string_view::npos ? ch : kTo[at];
    }

    const bool bce_;
    bool lineSet_ = false;
    std::array<Shown, kRows * kColumns> cells_{};
    Shown pen_;
    int row_ = 0, column_ = 0, top_ = 0, bottom_ = kRows - 1;
    bool visible_ = true;
};

// What a cell must look like: its glyph and colours, the text colour only where there is text.
::testing::AssertionResult looksLike(const AnsiTerminal& t, const Screen& screen, ColourMode mode) {
    // Screen attributes and ANSI number the colours differently, with red and blue exchanged.
    // Attribute 0x4E has text colour 14 and background 4: the text becomes 3 + 8 = 11 in sixteen
    // colours, or 3 with bold in eight, and the background becomes 1.
    static constexpr int kAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Cell cell = screen.cell(r + 1, c + 1);
            const AnsiTerminal::Shown& shown = t.at(r, c);
            // The mask 7 drops the top bit of the attribute, so blinking takes no part in the
            // comparison.
            const int fore = cell.attr & 15, back = (cell.attr >> 4) & 7;
            const char32_t glyph = cp437ToUnicode(cell.ch) == 0 ? U' ' : cp437ToUnicode(cell.ch);
            bool same = shown.ch == glyph;
            if (mode == ColourMode::None) {
                // Without colours a background other than black must show as reverse video, and a
                // bright text colour as bold.
                same = same && shown.reverse == (back != 0) && (glyph == U' ' || shown.bold == ((fore & 8) != 0));
            } else {
                const int wantFore = mode == ColourMode::Sixteen ? kAnsi[fore & 7] + (fore & 8) : kAnsi[fore & 7];
                same = same && shown.back == kAnsi[back] && (glyph == U' ' || shown.fore == wantFore);
                if (mode == ColourMode::Eight && glyph != U' ') same = same && shown.bold == ((fore & 8) != 0);
            }
            if (!same) return ::testing::AssertionFailure() << "row " << r + 1 << " column " << c + 1;
        }
    }
    return ::testing::AssertionSuccess();
}

// A list box with a highlight and a scroll bar, as the pick list draws it.
void drawList(Screen& screen, int first, int highlighted) {
    // Draws 13 lines in columns 24 to 57 and the bar in column 59. Raising first by one moves each
    // line up a row while the bar's mark moves on, so a scroll of whole rows still leaves the bar
    // to be mended.
    for (int r = 7; r <= 19; ++r) {
        const int line = first + r - 7;
        const std::uint8_t attr = line == highlighted ? 0x0F : 0x4E;
        // Neighbouring lines share no letter, as the descriptions of a catalogue mostly do not.
        std::string text =
            "  " + std::string(static_cast<std::size_t>(20 + line % 11), static_cast<char>('A' + (line * 7) % 26));
        text.resize(34, ' ');
        for (int c = 0; c < 34; ++c)
            screen.put(r, 24 + c, static_cast<std::uint8_t>(text[static_cast<std::size_t>(c)]), attr);
        screen.put(r, 59, r == 7 + (first % 13) ? 176 : 177, 0x0F);
    }
}

TEST(ScreenWriter, EveryUpdateLeavesTheTerminalShowingTheScreen) {
    struct Case {
        ColourMode mode;
        bool bce, scrolls, clears;
    };
    const Case cases[] = {{ColourMode::Sixteen, true, true, true},
                          {ColourMode::Sixteen, false, true, true},
                          {ColourMode::Eight, true, false, true},
                          {ColourMode::None, true, true, true},
                          {ColourMode::Sixteen, true, true, false}};
    for (const Case& c : cases) {
        TerminalCodes codes = ansiCodes(c.bce, c.scrolls);
        // An empty string stands for a terminal that cannot clear, where the first update has to
        // paint the cells itself.
        if (!c.clears) codes.clear.clear();
        ScreenWriter writer(codes, c.mode);
        AnsiTerminal terminal(c.bce);
        // The fixed seed lets the same build repeat a failing step by its number. Another compiler
        // may evaluate the arguments of put in a different order and so draw other cells.
        std::mt19937 random(7);
        Screen screen;
        screen.setColours(7, 1);
        screen.clear();
        for (int step = 0; step < 400; ++step) {
            const int kind = static_cast<int>(random() % 4);
            if (kind == 0) {
                for (int k = 0; k < 30; ++k) {
                    screen.put(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1,
                               static_cast<std::uint8_t>(random() % 256), static_cast<std::uint8_t>(random() % 256));
                }
            } else if (kind == 1) {
                const int first = static_cast<int>(random() % 40) + 1;
                drawList(screen, first, first + static_cast<int>(random() % 13));
            } else if (kind == 2) {
                screen.hideCursor();
            } else {
                screen.moveCursor(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
                screen.showCursor(CursorShape::Underline);
            }
            // Halfway through, the writer loses its record of the terminal, while the emulator
            // keeps its contents and modes. The next update must give the right picture without
            // relying on either.
            if (step == 200) writer.forget();
            terminal.feed(writer.update(screen));
            // A fatal check is used because each update builds on the one before, so the first
            // wrong step is the one that tells something.
            ASSERT_TRUE(looksLike(terminal, screen, c.mode)) << "step " << step;
            ASSERT_EQ(terminal.cursorVisible(), screen.cursorVisible()) << "step " << step;
            if (screen.cursorVisible()) {
                ASSERT_EQ(terminal.row(), screen.cursorRow() - 1);
                ASSERT_EQ(terminal.column(), std::min(screen.cursorColumn(), kColumns) - 1);
            }
        }
    }
}

TEST(ScreenWriter, AListThatMovedByALineIsScrolledAndNothingFollowsAnUpdate) {
    ScreenWriter writer(ansiCodes(true, true), ColourMode::Sixteen);
    AnsiTerminal terminal(true);
    Screen screen;
    screen.setColours(7, 1);
    screen.clear();
    screen.hideCursor();
    drawList(screen, 1, 13);
    terminal.feed(writer.update(screen));
    drawList(screen, 2, 14);
    const std::string scrolled = writer.update(screen);
    terminal.feed(scrolled);
    EXPECT_TRUE(looksLike(terminal, screen, ColourMode::Sixteen));
    EXPECT_TRUE(std::regex_search(scrolled, std::regex("\033\\[[0-9]+;[0-9]+r")))
        << "the list's rows are scrolled in the terminal";
    // This writer has no scroll strings and serves as the measure. Its first update brings it to
    // the same list as the other writer had, and only its second one is compared in size.
    ScreenWriter redraw(ansiCodes(true, false), ColourMode::Sixteen);
    drawList(screen, 1, 13);
    redraw.update(screen);
    drawList(screen, 2, 14);
    EXPECT_LT(scrolled.size(), redraw.update(screen).size()) << "and that costs less than drawing them again";
    drawList(screen, 3, 15);
    const std::string again = writer.update(screen);
    terminal.feed(again);
    EXPECT_TRUE(looksLike(terminal, screen, ColourMode::Sixteen));
    // The margins stay set in the terminal between updates and the writer remembers them, so a
    // second scroll of the same rows does not send them again.
    EXPECT_FALSE(std::regex_search(again, std::regex("\033\\[[0-9]+;[0-9]+r"))) << "the region is still set";
    EXPECT_EQ(writer.update(screen), "") << "an unchanged screen with a hidden cursor sends nothing";
}

// The line sets of two terminals: xterm's, without block or arrows, and one that has them.
constexpr const char* kXtermLineSet = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr const char* kFullLineSet = "``aaffggjjkkllmmnnooqqssttuuvvwwxxyyzz{{||}}~~00++,,--..";

// resetLeavesLineSet: the reset also leaves the line set, as xterm's does.
TerminalCodes narrowCodes(const char* lineSetMap, bool resetLeavesLineSet = true) {
    TerminalCodes codes = ansiCodes(true, true);
    codes.utf8 = false;
    if (resetLeavesLineSet) codes.reset = "\033(B\033[m";
    if (lineSetMap != nullptr) {
        codes.lineSetOn = "\033(0";
        codes.lineSetOff = "\033(B";
        codes.lineSetMap = lineSetMap;
    }
    return codes;
}

bool onlyAscii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

TEST(ScreenWriter, ATerminalThatIsNotUtf8GetsItsLineSetOrAscii) {
    // Frames, the menu marker, a list's marks, the scroll bar's track, thumb, end and arrows,
    // blocks, letters, and glyphs that have no stand-in.
    const std::string glyphs =
        "\xC9\xCD\xBB\xBA\xC8\xBC\xCC\xB9\xDA\xC4\x10\xAF\xAE\xB1\xB0\xB2\x18\x19\xDB"
        "\xDF\xDC\x82\x8E\xA4\x01\xF2"
        "A";
    struct Case {
        const char* lineSet;
        std::u32string shown;
    };
    const Case cases[] = {
        {kFullLineSet,
         U"\u250C\u2500\u2510\u2502\u2514\u2518\u251C\u2524\u250C\u2500>><\u2592\u2588=\u2191\u2193"
         U"\u2588'.eAn?\u2265A"},
        {kXtermLineSet, U"\u250C\u2500\u2510\u2502\u2514\u2518\u251C\u2524\u250C\u2500>><\u2592#=^v#'.eAn?\u2265A"},
        {nullptr, U"+-+|+++++->><:#=^v#'.eAn??A"},
        // A map that names the terminal's own bytes above 127 or control codes is not taken.
        {"q\xC4x\x02", U"+-+|+++++->><:#=^v#'.eAn??A"},
    };
    for (const Case& c : cases) {
        ScreenWriter writer(narrowCodes(c.lineSet), ColourMode::Sixteen);
        AnsiTerminal terminal(true);
        Screen screen;
        screen.setColours(7, 1);
        screen.clear();
        screen.hideCursor();
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            screen.put(3, 5 + static_cast<int>(i), static_cast<std::uint8_t>(glyphs[i]), 0x1F);
        const std::string bytes = writer.update(screen);
        terminal.feed(bytes);
        EXPECT_TRUE(onlyAscii(bytes)) << (c.lineSet != nullptr ? c.lineSet : "no line set");
        std::string shown;
        for (const char32_t ch : c.shown) appendUtf8(shown, ch);
        EXPECT_EQ(terminal.rowText(2, 4, static_cast<int>(glyphs.size())), shown)
            << (c.lineSet != nullptr ? c.lineSet : "no line set");
    }
}

// Updates that move between line-set and plain cells, scroll and write cells again leave the
// terminal as a fresh drawing of the screen would, and never send a byte above 127.
TEST(ScreenWriter, UpdatesOnATerminalThatIsNotUtf8MatchAFreshDrawing) {
    struct Case {
        const char* lineSet;
        bool resetLeavesLineSet;
    };
    for (const Case& c : {Case{kXtermLineSet, true}, Case{kXtermLineSet, false}, Case{nullptr, true}}) {
        ScreenWriter writer(narrowCodes(c.lineSet, c.resetLeavesLineSet), ColourMode::Sixteen);
        AnsiTerminal terminal(true);
        std::mt19937 random(11);
        Screen screen;
        screen.setColours(7, 1);
        screen.clear();
        screen.hideCursor();
        for (int step = 0; step < 200; ++step) {
            if (random() % 2 == 0) {
                const int first = static_cast<int>(random() % 40) + 1;
                drawList(screen, first, first + static_cast<int>(random() % 13));
            }
            for (int k = 0; k < 20; ++k) {
                screen.put(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1,
                           static_cast<std::uint8_t>(random() % 256), static_cast<std::uint8_t>(random() % 256));
            }
            if (step % 20 == 10) {
                terminal.feed("\033(0");  // another program left its line set on
                writer.forget();
            }
            const std::string bytes = writer.update(screen);
            ASSERT_TRUE(onlyAscii(bytes)) << "step " << step;
            terminal.feed(bytes);
            ScreenWriter fresh(narrowCodes(c.lineSet, c.resetLeavesLineSet), ColourMode::Sixteen);
            AnsiTerminal drawn(true);
            drawn.feed(fresh.update(screen));
            for (int r = 0; r < kRows; ++r)
                ASSERT_EQ(terminal.rowText(r, 0, kColumns), drawn.rowText(r, 0, kColumns))
                    << "step " << step << " row " << r + 1;
        }
    }
}

}  // namespace
}  // namespace zeph
