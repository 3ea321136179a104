// The scrolling pick list: a framed box of lines with a highlight bar, a scroll bar in its
// right border, first-letter search and optional marks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

// The lines a pick list shows, 1-based. A catalogue of a million lines provides them from the
// file on demand; a short list from memory.
class PickItems {
public:
    virtual ~PickItems() = default;
    virtual int count() const = 0;
    virtual std::string text(int line) const = 0;
    // The line's first non-blank character, or 0 when it has none.
    virtual char firstNonBlank(int line) const = 0;
    virtual int longest() const = 0;
};

class ListItems : public PickItems {
public:
    explicit ListItems(std::vector<std::string> lines);  // lines[0] is not used
    int count() const override { return static_cast<int>(lines_.size()) - 1; }
    std::string text(int line) const override { return lines_[static_cast<std::size_t>(line)]; }
    char firstNonBlank(int line) const override;
    int longest() const override { return longest_; }

private:
    std::vector<std::string> lines_;
    int longest_ = 0;
};

using MarkList = std::vector<std::int16_t>;  // marks[0] is not used

// Returns the chosen line, or 0; exitKey says how the list ended (0 Enter, 27 Escape, else the
// scan code of the extended key). On entry exitKey is the most lines that may be marked; marking
// is on when marks has as many entries as items and exitKey is not 0. top and left below 1 ask
// for automatic placement; the place used is written back.
int flexMenu(Context& ctx, const PickItems& items, int& top, int& left, int normalAttr, int highlightAttr,
             const std::string& title, MarkList& marks, int& exitKey);

// Flips a mark within the limit: 1 when the line became marked, else 0 (a refusal beeps).
std::int16_t toggleMark(Context& ctx, MarkList& marks, int index, int& count, int limit);

}  // namespace zeph
