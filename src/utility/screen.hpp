// The 80 x 25 text screen: cells of {code page 437 character, attribute byte}, a cursor and the
// current colour pair. Every drawing operation of the program goes here; the terminal device only
// shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeph {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, kRows * kColumns>;

enum class CursorShape { Underline, Block };

// Packed attribute: text colour in bits 0-3, background in bits 4-6, blink in bit 7.
std::uint8_t packColour(int fore, int back);
void unpackColour(int attr, int& fore, int& back);

class Screen {
public:
    // Cell access, 1-based, row first. Positions outside the screen read as a blank.
    Cell cell(int row, int column) const;
    std::uint8_t charAt(int row, int column) const { return cell(row, column).ch; }
    std::uint8_t attrAt(int row, int column) const { return cell(row, column).attr; }

    // Direct cell writes that do not move the cursor; cells outside the screen are dropped.
    void put(int row, int column, std::uint8_t ch, std::uint8_t attr);
    void putAttr(int row, int column, std::uint8_t attr);
    // Writes as video memory does: past column 80 the text goes on in the next row.
    void putLinear(int row, int column, std::string_view text, std::uint8_t attr);

    const ScreenCells& cells() const { return cells_; }
    void setCells(const ScreenCells& cells) { cells_ = cells; }

    // Console operations: write at the cursor in the current colours.
    void clear();
    void setColours(int fore, int back);
    void moveCursor(int row, int column);
    void writeText(std::string_view text);
    void writeLine(std::string_view text);

    int fore() const { return fore_; }
    int back() const { return back_; }
    std::uint8_t currentAttr() const { return packColour(fore_, back_); }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }

    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    void showCursor(CursorShape shape) {
        cursorVisible_ = true;
        cursorShape_ = shape;
    }
    void hideCursor() { cursorVisible_ = false; }

    // What tests and the terminal's farewell print look at: rows as UTF-8 text.
    std::string rowText(int row) const;
    std::string rowBytes(int row) const;  // code page 437, unconverted
    std::string renderText() const;       // 25 lines, each ended by '\n'

private:
    void newLine();
    void scrollWholeScreen();

    ScreenCells cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int fore_ = 7;
    int back_ = 0;
    bool cursorVisible_ = true;
    CursorShape cursorShape_ = CursorShape::Underline;
};

}  // namespace zeph
