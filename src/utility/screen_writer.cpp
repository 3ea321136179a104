#include "utility/screen_writer.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "utility/cp437.hpp"

namespace zeph {
namespace {

// DOS colour n is ANSI colour {0,4,2,6,1,5,3,7}[n & 7] plus 8 for the bright half.
int ansiColour(int dos) {
    static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[static_cast<std::size_t>(dos & 7)] + (dos & 8);
}

// What scrolling costs in control strings (about 22 bytes), counted in cells as the savings are.
constexpr int kScrollCost = 16;
// A blank as a terminal without colours clears it: the default rendition.
constexpr Cell kPlainBlank{' ', 7};
// A cell no screen holds: a row of them is a row whose contents are not known.
constexpr int kNotKnown = kColumns;

std::size_t at(int row, int column) { return static_cast<std::size_t>(row * kColumns + column); }

// ESC [ parameters m: such strings can be sent as one, their parameters joined by ";".
bool plainSgr(const std::string& s) {
    return s.size() >= 3 && s[0] == '\033' && s[1] == '[' && s.back() == 'm' &&
        s.find_first_not_of("0123456789;", 2) == s.size() - 1;
}

void appendJoined(std::string& pen, const std::string& sgr) {
    if (plainSgr(sgr) && plainSgr(pen)) {
        pen.pop_back();
        pen += ';' + sgr.substr(2);
    } else {
        pen += sgr;
    }
}

std::string utf8Glyph(std::uint8_t ch) {
    std::string bytes;
    const char32_t unicode = cp437ToUnicode(ch);
    appendUtf8(bytes, unicode == 0 ? U' ' : unicode);
    return bytes;
}

// The terminal's character for a VT100 line-set one, or '\0' when its set lacks it. A byte
// above 127 in the map is not taken: it would reach the terminal.
char fromLineSet(const std::string& map, char vt100) {
    for (std::size_t i = 0; i + 1 < map.size(); i += 2) {
        const auto own = static_cast<unsigned char>(map[i + 1]);
        if (map[i] == vt100 && own > 32 && own < 127) return static_cast<char>(own);
    }
    return '\0';
}

}  // namespace

ScreenWriter::ScreenWriter(TerminalCodes codes, ColourMode mode)
    : codes_(std::make_shared<const TerminalCodes>(std::move(codes))), mode_(mode) {
    if (codes_->utf8) return;
    auto narrow = std::make_shared<Narrow>();
    const bool lineSet = !codes_->lineSetOn.empty() && !codes_->lineSetOff.empty();
    for (int code = 0; code < 256; ++code) {
        const NarrowGlyph n = narrowGlyph(static_cast<std::uint8_t>(code));
        const char own = lineSet && n.lineSet != '\0' ? fromLineSet(codes_->lineSetMap, n.lineSet) : '\0';
        (*narrow)[static_cast<std::size_t>(code)] = own != '\0' ? Glyph{{own}, true} : Glyph{{n.ascii}, false};
    }
    narrow_ = std::move(narrow);
}

ScreenWriter::Glyph ScreenWriter::glyph(std::uint8_t ch) const {
    return narrow_ ? (*narrow_)[ch] : Glyph{utf8Glyph(ch), false};
}

ScreenWriter::Rendition ScreenWriter::renditionOf(std::uint8_t attr) const {
    const int fore = attr & 15;
    const int back = (attr >> 4) & 7;
    Rendition r;
    r.blink = (attr & 128) != 0;
    if (mode_ == ColourMode::Sixteen) {
        r.fore = ansiColour(fore);
        r.back = ansiColour(back);
    } else if (mode_ == ColourMode::Eight) {
        r.fore = ansiColour(fore) & 7;
        r.back = ansiColour(back);
        r.bold = (fore & 8) != 0;
    } else {
        r.bold = (fore & 8) != 0;
        r.reverse = back != 0;
    }
    return r;
}

// Only what differs from the current rendition is sent; an attribute can only be turned off by a
// reset, after which everything is set again.
void ScreenWriter::setPen(std::uint8_t attr) {
    if (pen_ == attr) return;
    const Rendition want = renditionOf(attr);
    Rendition have = pen_ >= 0 ? renditionOf(static_cast<std::uint8_t>(pen_)) : Rendition{};
    const bool dropsOne = (have.bold && !want.bold) || (have.reverse && !want.reverse) || (have.blink && !want.blink);
    std::string pen;
    if (pen_ == kUnknownPen || dropsOne) {
        pen = codes_->reset;
        have = Rendition{};
        switchLineSet(false);
    }
    if (want.bold && !have.bold) appendJoined(pen, codes_->bold);
    if (want.reverse && !have.reverse) appendJoined(pen, codes_->reverse);
    if (want.blink && !have.blink) appendJoined(pen, codes_->blink);
    if (want.fore >= 0 && want.fore != have.fore) appendJoined(pen, codes_->foreground(want.fore));
    if (want.back >= 0 && want.back != have.back) appendJoined(pen, codes_->background(want.back));
    out_ += pen;
    pen_ = attr;
}

// A cleared row: blanks in the current background where the terminal erases so, in the default
// rendition without colours, else not known.
void ScreenWriter::clearedRow(int row) {
    const bool colours = mode_ != ColourMode::None;
    const bool known = !colours || (codes_->backColourErase && pen_ >= 0);
    const Cell blank = colours ? Cell{' ', static_cast<std::uint8_t>(pen_ >= 0 ? pen_ : 7)} : kPlainBlank;
    std::fill_n(shown_.begin() + static_cast<std::ptrdiff_t>(at(row, 0)), kColumns, blank);
    rowKnown_[static_cast<std::size_t>(row)] = known;
}

// The screen is cleared in the colour of its top-left cell: most screens are one colour behind
// their text, so most cells need nothing more.
void ScreenWriter::startAfresh(const ScreenCells& cells) {
    // Whether another program left the line set on is not known.
    if (narrow_) out_ += codes_->lineSetOff;
    lineSetOn_ = false;
    out_ += codes_->reset;
    pen_ = kDefaultPen;
    if (mode_ == ColourMode::None) {
        pen_ = kPlainBlank.attr;
    } else if (codes_->backColourErase) {
        setPen(cells[0].attr);
    }
    known_ = true;
    if (codes_->clear.empty()) {
        // Nothing clears this terminal: every cell is written.
        rowKnown_.fill(false);
        row_ = column_ = -1;
        return;
    }
    out_ += codes_->clear;
    row_ = column_ = 0;
    for (int row = 0; row < kRows; ++row) clearedRow(row);
}

int ScreenWriter::differences(const ScreenCells& cells, int row, int shownRow) const {
    if (!rowKnown_[static_cast<std::size_t>(shownRow)]) return kNotKnown;
    int count = 0;
    for (int column = 0; column < kColumns; ++column) count += (cells[at(row, column)] != shown_[at(shownRow, column)]);
    return count;
}

// The cells of the row that would differ from the row a scroll clears.
int ScreenWriter::blankDifferences(const ScreenCells& cells, int row) const {
    if (mode_ != ColourMode::None && !codes_->backColourErase) return kNotKnown;
    const Cell blank = mode_ == ColourMode::None ? kPlainBlank : Cell{' ', cells[at(row, 0)].attr};
    int count = 0;
    for (int column = 0; column < kColumns; ++column) count += (cells[at(row, column)] != blank);
    return count;
}

// The regions and directions whose scroll by one line saves the most cells, a few at most, for
// trial: a list that moved by a line is mostly its old lines one row over.
std::vector<ScreenWriter::Scroll> ScreenWriter::scrollCandidates(const ScreenCells& cells) const {
    constexpr std::size_t kMostTrials = 4;
    std::vector<std::pair<int, Scroll>> found;
    if (!codes_->scrollRegion) return {};
    std::array<int, kRows> stay{}, blank{};
    for (int r = 0; r < kRows; ++r) {
        stay[static_cast<std::size_t>(r)] = differences(cells, r, r);
        blank[static_cast<std::size_t>(r)] = blankDifferences(cells, r);
    }
    for (const bool up : {true, false}) {
        if ((up ? codes_->scrollUp : codes_->scrollDown).empty()) continue;
        // savedBefore[r]: what rows 0..r-1 save when each gets the line next to it.
        std::array<int, kRows + 1> savedBefore{};
        for (int r = 0; r < kRows; ++r) {
            const int from = up ? r + 1 : r - 1;
            const int saved =
                (from < 0 || from >= kRows) ? 0 : stay[static_cast<std::size_t>(r)] - differences(cells, r, from);
            savedBefore[static_cast<std::size_t>(r + 1)] = savedBefore[static_cast<std::size_t>(r)] + saved;
        }
        for (int top = 0; top < kRows; ++top) {
            for (int bottom = top + 2; bottom < kRows; ++bottom) {
                const int cleared = up ? bottom : top;
                const int movedFrom = up ? top : top + 1, movedTo = up ? bottom : bottom + 1;
                const int gain = savedBefore[static_cast<std::size_t>(movedTo)] -
                    savedBefore[static_cast<std::size_t>(movedFrom)] + stay[static_cast<std::size_t>(cleared)] -
                    blank[static_cast<std::size_t>(cleared)] - kScrollCost;
                if (gain > 0) found.push_back({gain, Scroll{top, bottom, up}});
            }
        }
    }
    const std::size_t keep = std::min(found.size(), kMostTrials);
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Scroll> best;
    for (std::size_t i = 0; i < keep; ++i) best.push_back(found[i].second);
    return best;
}

void ScreenWriter::scrollRows(const Scroll& scroll, const ScreenCells& cells) {
    const auto [top, bottom, up] = scroll;
    const int cleared = up ? bottom : top;
    // The line that comes in is cleared in the current background. Its cells then hold exactly
    // the attribute of the row's first one, text colour too, as a terminal that is asked for
    // its cells would report them.
    setPen(mode_ == ColourMode::None ? kPlainBlank.attr : cells[at(cleared, 0)].attr);
    // The region stays set: moves address the whole screen whatever it is, and only a scroll
    // moves lines, so the next scroll of the same list needs no region at all.
    if (region_ != std::pair(top, bottom)) {
        out_ += codes_->scrollRegion(top, bottom);
        region_ = {top, bottom};
        row_ = column_ = -1;
    }
    moveToRow(cleared);
    out_ += up ? codes_->scrollUp : codes_->scrollDown;
    auto rowStart = [this](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(at(row, 0)); };
    if (up) {
        std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
        std::copy(rowKnown_.begin() + top + 1, rowKnown_.begin() + bottom + 1, rowKnown_.begin() + top);
    } else {
        std::copy_backward(rowStart(top), rowStart(bottom), rowStart(bottom + 1));
        std::copy_backward(rowKnown_.begin() + top, rowKnown_.begin() + bottom, rowKnown_.begin() + bottom + 1);
    }
    clearedRow(cleared);
}

void ScreenWriter::switchLineSet(bool on) {
    if (lineSetOn_ == on) return;
    out_ += on ? codes_->lineSetOn : codes_->lineSetOff;
    lineSetOn_ = on;
}

void ScreenWriter::writeCell(int row, int column, const Cell& cell) {
    const Glyph shown = glyph(cell.ch);
    switchLineSet(shown.lineSet);
    out_ += shown.bytes;
    shown_[at(row, column)] = cell;
    column_ = column + 1;
    // After the last column the cursor waits to wrap: where it is then differs by terminal.
    if (column_ >= kColumns) row_ = column_ = -1;
}

// Ways to the row from the cursor's: absolute, or relative where no margin is in the way.
std::vector<std::string> ScreenWriter::verticalMoves(int row) const {
    if (row_ == row) return {""};
    std::vector<std::string> moves;
    if (codes_->moveToRow) moves.push_back(codes_->moveToRow(row));
    const bool fullRegion = region_ == std::pair(0, kRows - 1);
    const auto inside = [this](int r) { return r >= region_.first && r <= region_.second; };
    const bool noMargin = region_.first >= 0 && (fullRegion || (inside(row_) && inside(row)));
    if (row_ >= 0 && noMargin && codes_->down && codes_->up) {
        moves.push_back(row > row_ ? codes_->down(row - row_) : codes_->up(row_ - row));
    }
    return moves;
}

std::vector<std::string> ScreenWriter::horizontalMoves(int column) const {
    if (column_ == column) return {""};
    std::vector<std::string> moves;
    if (codes_->moveToColumn) moves.push_back(codes_->moveToColumn(column));
    if (column_ < 0) return moves;
    if (column == column_ - 1 && !codes_->left1.empty()) moves.push_back(codes_->left1);
    if (column < column_ && codes_->left) moves.push_back(codes_->left(column_ - column));
    if (column > column_ && codes_->right) moves.push_back(codes_->right(column - column_));
    return moves;
}

// The shortest way there: a move, absolute or relative, or writing again the unchanged cells in
// between.
void ScreenWriter::moveTo(int row, int column, const ScreenCells& cells) {
    if (row_ == row && column_ == column) return;
    std::string move = codes_->moveTo(row, column);
    if (row_ >= 0 || column_ >= 0) {
        for (const std::string& vertical : verticalMoves(row)) {
            for (const std::string& horizontal : horizontalMoves(column)) {
                if (vertical.size() + horizontal.size() < move.size()) move = vertical + horizontal;
            }
        }
    }
    if (row_ == row && column_ >= 0 && column > column_) {
        std::string again;
        bool samePen = true;
        for (int c = column_; c < column && samePen; ++c) {
            const Cell& cell = cells[at(row, c)];
            const Glyph shown = glyph(cell.ch);
            samePen = cell.attr == pen_ && shown.lineSet == lineSetOn_;
            again += shown.bytes;
        }
        if (samePen && again.size() < move.size()) {
            for (int c = column_; c < column; ++c) writeCell(row, c, cells[at(row, c)]);
            return;
        }
    }
    out_ += move;
    row_ = row;
    column_ = column;
}

// Onto the row, wherever in it: what a scroll needs.
void ScreenWriter::moveToRow(int row) {
    if (row_ == row) return;
    std::string move = codes_->moveTo(row, 0);
    int column = 0;
    for (const std::string& vertical : verticalMoves(row)) {
        if (vertical.size() < move.size()) {
            move = vertical;
            column = column_;
        }
    }
    out_ += move;
    row_ = row;
    column_ = column;
}

void ScreenWriter::drawRow(int row, const ScreenCells& cells) {
    const bool known = rowKnown_[static_cast<std::size_t>(row)];
    for (int column = 0; column < kColumns; ++column) {
        const Cell& want = cells[at(row, column)];
        if (known && shown_[at(row, column)] == want) continue;
        if (row == kRows - 1 && column == kColumns - 1 && codes_->wrapsAtLastCell) {
            shown_[at(row, column)] = want;
            continue;
        }
        moveTo(row, column, cells);
        setPen(want.attr);
        writeCell(row, column, want);
    }
    rowKnown_[static_cast<std::size_t>(row)] = true;
}

std::string ScreenWriter::render(const Screen& screen, const std::optional<Scroll>& scroll) {
    const ScreenCells& cells = screen.cells();
    // Hidden first, so that it is not seen travelling while the cells are written.
    if (!screen.cursorVisible() && cursorShown_ != 0) {
        out_ += codes_->hideCursor;
        cursorShown_ = 0;
    }
    if (!known_) startAfresh(cells);
    if (scroll) scrollRows(*scroll, cells);
    // From the cursor's row on, round to it: after a scroll the cursor is on the row it cleared.
    const int first = row_ >= 0 ? row_ : 0;
    for (int k = 0; k < kRows; ++k) drawRow((first + k) % kRows, cells);
    if (screen.cursorVisible()) {
        // A hidden cursor stays where the last cell left it: moving it would only cost bytes.
        moveTo(screen.cursorRow() - 1, std::min(screen.cursorColumn(), kColumns) - 1, cells);
        if (cursorShown_ != 1) out_ += codes_->showCursor;
        cursorShown_ = 1;
    }
    std::string bytes;
    std::swap(bytes, out_);
    return bytes;
}

// The update is worked out without a scroll and with each likely one; the fewest bytes win.
std::string ScreenWriter::update(const Screen& screen) {
    const std::vector<Scroll> scrolls = known_ ? scrollCandidates(screen.cells()) : std::vector<Scroll>{};
    if (scrolls.empty()) return render(screen, std::nullopt);
    ScreenWriter best = *this;
    std::string fewest = best.render(screen, std::nullopt);
    for (const Scroll& scroll : scrolls) {
        ScreenWriter trial = *this;
        std::string bytes = trial.render(screen, scroll);
        if (bytes.size() < fewest.size()) {
            fewest = std::move(bytes);
            best = std::move(trial);
        }
    }
    *this = std::move(best);
    return fewest;
}

}  // namespace zeph
