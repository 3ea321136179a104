// Turns the screen the program holds into the bytes that make a terminal show it, knowing what
// the terminal shows already: only changed cells are sent, a list that moved by a line is
// scrolled in the terminal, and nothing is sent after an update that the next one does not need.
// It writes nothing itself: the terminal device sends the bytes.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utility/screen.hpp"

namespace zeph {

// How the terminal shows an attribute byte: ANSI colours 0-15 for the text and 0-7 for the
// background; ANSI colours 0-7 with bold for the bright half; or no colours at all, bold for
// the bright half and reverse video for a background other than black.
enum class ColourMode { Sixteen, Eight, None };

// The terminal's control strings, from its description; tests give plain ANSI ones. A scroll
// region set by the writer stays set: whoever gives the terminal back resets it. Rows and
// columns count from 0. An empty function or string is a capability the terminal lacks; moveTo
// and reset it must have.
struct TerminalCodes {
    std::function<std::string(int row, int column)> moveTo;
    std::function<std::string(int column)> moveToColumn;
    std::function<std::string(int row)> moveToRow;
    std::function<std::string(int top, int bottom)> scrollRegion;
    // Relative moves by n; up and down stop at a scroll region's margins.
    std::function<std::string(int n)> up, down, left, right;
    std::string left1;  // one column left
    std::function<std::string(int colour)> foreground;
    std::function<std::string(int colour)> background;
    std::string reset, bold, reverse, blink;
    std::string scrollUp;    // at the region's bottom row: its lines move up one
    std::string scrollDown;  // at the region's top row: its lines move down one
    std::string clear;       // also puts the cursor home
    std::string hideCursor, showCursor;
    bool backColourErase = false;  // cleared cells take the current background
    bool wrapsAtLastCell = false;  // writing the bottom-right cell scrolls: it is never written
    // A terminal whose locale is not UTF-8 gets no byte above 127: the glyphs it lacks come from
    // its line set, switched on and off by these, where its map (pairs of the VT100 character
    // and the terminal's own) has them, else from ASCII.
    bool utf8 = true;
    std::string lineSetOn, lineSetOff;
    std::string lineSetMap;
};

class ScreenWriter {
public:
    ScreenWriter(TerminalCodes codes, ColourMode mode);

    // The bytes that make the terminal show the screen's cells and cursor.
    std::string update(const Screen& screen);
    // What the terminal shows is unknown (it was resized, or given to another program): the next
    // update clears it and draws everything.
    void forget() {
        known_ = false;
        region_ = {-1, -1};
    }

private:
    struct Rendition {
        int fore = -1, back = -1;  // -1: the terminal's default
        bool bold = false, reverse = false, blink = false;
    };
    struct Scroll {
        int top, bottom;
        bool up;  // lines move up, the bottom one cleared; else down, the top one cleared
    };
    std::string render(const Screen& screen, const std::optional<Scroll>& scroll);
    std::vector<Scroll> scrollCandidates(const ScreenCells& cells) const;
    Rendition renditionOf(std::uint8_t attr) const;
    void setPen(std::uint8_t attr);
    void clearedRow(int row);
    void startAfresh(const ScreenCells& cells);
    void scrollRows(const Scroll& scroll, const ScreenCells& cells);
    void drawRow(int row, const ScreenCells& cells);
    void moveTo(int row, int column, const ScreenCells& cells);
    void moveToRow(int row);
    std::vector<std::string> verticalMoves(int row) const;
    std::vector<std::string> horizontalMoves(int column) const;
    void writeCell(int row, int column, const Cell& cell);
    struct Glyph {
        std::string bytes;
        bool lineSet = false;  // drawn from the line set, which must be on
    };
    Glyph glyph(std::uint8_t ch) const;
    void switchLineSet(bool on);
    using Narrow = std::array<Glyph, 256>;
    int differences(const ScreenCells& cells, int row, int shownRow) const;
    int blankDifferences(const ScreenCells& cells, int row) const;

    std::shared_ptr<const TerminalCodes> codes_;  // shared by the trial copies of an update
    std::shared_ptr<const Narrow> narrow_;        // what a terminal that is not UTF-8 gets
    ColourMode mode_;
    std::string out_;
    ScreenCells shown_{};
    std::array<bool, kRows> rowKnown_{};
    bool known_ = false;
    int pen_ = kUnknownPen;
    int row_ = -1, column_ = -1;  // the terminal's cursor; -1: not known
    int cursorShown_ = -1;        // -1 not known, 0 hidden, 1 shown
    bool lineSetOn_ = false;
    std::pair<int, int> region_{-1, -1};  // the scroll region set, rows; -1: not known

    static constexpr int kUnknownPen = -2;
    static constexpr int kDefaultPen = -1;  // right after a reset
};

}  // namespace zeph
