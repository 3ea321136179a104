/*
 * Keeps the text screen as a grid of cells plus a cursor and a current colour pair. Direct writes
 * bring their own position and attribute and drop what falls outside; console writes start at the
 * cursor, wrap at the right edge and scroll the grid up once the last row is passed. Both change
 * the same cells, so the later write wins.
 */
#include "utility/screen.hpp"

#include "utility/cp437.hpp"
#include "utility/dos_error.hpp"

namespace zeph {
namespace {

bool onScreen(int row, int column) { return row >= 1 && row <= kRows && column >= 1 && column <= kColumns; }

// Does no range check, so callers test the position first; row 25, column 80 gives 24 * 80 + 79 =
// 1999, the last cell.
std::size_t indexOf(int row, int column) { return static_cast<std::size_t>((row - 1) * kColumns + (column - 1)); }

}  // namespace

std::uint8_t packColour(int fore, int back) {
    // A background is one of the eight dark colours: a bright one (a reversed bright text
    // colour) would reach the blink bit, so it shows as its dark form.
    return static_cast<std::uint8_t>(((fore & 16) * 8 + (fore & 15) + (back & 7) * 16) & 255);
}

// Undoes packColour: 158 is 128 + 16 + 14, which gives text colour 16 + 14 = 30, the 16 meaning
// blink, and background 1.
void unpackColour(int attr, int& fore, int& back) {
    fore = (attr & 128) / 8 + (attr & 15);
    back = (attr & 112) / 16;
}

Cell Screen::cell(int row, int column) const { return onScreen(row, column) ? cells_[indexOf(row, column)] : Cell{}; }

void Screen::put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    if (onScreen(row, column)) cells_[indexOf(row, column)] = Cell{ch, attr};
}

void Screen::putAttr(int row, int column, std::uint8_t attr) {
    if (onScreen(row, column)) cells_[indexOf(row, column)].attr = attr;
}

void Screen::putLinear(int row, int column, std::string_view text, std::uint8_t attr) {
    // Only the cell index is checked, not row and column, so text from row 1, column 80 goes on at
    // index 80, row 2, column 1.
    long index = static_cast<long>(row - 1) * kColumns + (column - 1);
    for (char c : text) {
        if (index >= 0 && index < static_cast<long>(cells_.size())) {
            cells_[static_cast<std::size_t>(index)] = Cell{static_cast<std::uint8_t>(c), attr};
        }
        ++index;
    }
}

void Screen::clear() {
    cells_.fill(Cell{' ', currentAttr()});
    cursorRow_ = 1;
    cursorColumn_ = 1;
}

void Screen::setColours(int fore, int back) {
    if (fore < 0 || fore > 31 || back < 0 || back > 15) {
        throw DosFailure(DosError::IllegalFunctionCall, "colour out of range");
    }
    fore_ = fore;
    // A background above 7 (a reversed bright text colour) shows as its dark form.
    back_ = back & 7;
}

void Screen::moveCursor(int row, int column) {
    if (!onScreen(row, column)) {
        throw DosFailure(DosError::IllegalFunctionCall, "cursor position outside the screen");
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Screen::writeText(std::string_view text) {
    const std::uint8_t attr = currentAttr();
    for (char c : text) {
        // The wrap waits for the next character: a full row leaves the cursor at column 81, so
        // text ending in the bottom-right cell does not scroll yet.
        if (cursorColumn_ > kColumns) newLine();
        cells_[indexOf(cursorRow_, cursorColumn_)] = Cell{static_cast<std::uint8_t>(c), attr};
        ++cursorColumn_;
    }
}

void Screen::writeLine(std::string_view text) {
    writeText(text);
    newLine();
}

void Screen::newLine() {
    cursorColumn_ = 1;
    if (cursorRow_ < kRows) {
        ++cursorRow_;
    } else {
        scrollWholeScreen();
    }
}

void Screen::scrollWholeScreen() {
    // Ascending order matters: each cell is read from the row below before that row is itself
    // overwritten.
    for (std::size_t i = 0; i + kColumns < cells_.size(); ++i) cells_[i] = cells_[i + kColumns];
    for (int column = 1; column <= kColumns; ++column) {
        cells_[indexOf(kRows, column)] = Cell{' ', currentAttr()};
    }
}

std::string Screen::rowBytes(int row) const {
    std::string bytes;
    for (int column = 1; column <= kColumns; ++column) {
        bytes += static_cast<char>(charAt(row, column));
    }
    return bytes;
}

std::string Screen::rowText(int row) const { return cp437ToUtf8(rowBytes(row)); }

std::string Screen::renderText() const {
    std::string out;
    for (int row = 1; row <= kRows; ++row) out += rowText(row) + "\n";
    return out;
}

}  // namespace zeph
