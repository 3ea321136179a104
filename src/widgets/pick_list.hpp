// The scrolling pick list: a framed box of lines with a highlight bar, a scroll bar in its
// right border, first-letter search and optional marks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/context.hpp"
#include "utility/keys.hpp"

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

// Where a pick list stands and how it looks. A top or left below 1 asks for automatic placement.
struct PickLook {
    int top = -1;
    int left = -1;
    int normalAttr = 0;
    int highlightAttr = 0;
    std::string title;
    // The line highlighted when the list opens, within the list's lines, on the page Down would
    // have brought from line 1; or, given the first line of a page the list ended on before, on
    // that page, moved only as far as the line needs to be shown.
    int startLine = 1;
    int firstShown = 0;
};

// How a pick list ended: Enter (an extended key without a scan code counts as Enter), Escape,
// another extended key, named by scan, or Ctrl+F (Find).
enum class PickEnd { Enter, Escape, ExtendedKey, Find };

struct PickResult {
    int line;  // the highlighted line; 0 after Escape or when the list is empty
    PickEnd end;
    ScanCode scan;       // with PickEnd::ExtendedKey
    int firstShown = 1;  // the page's first line: a later list opens on the same page with it
};

// The box a list of these items is drawn in, borders included.
struct PickPlace {
    int top, left, bottom, right;
};
PickPlace pickListPlace(const PickItems& items, int top, int left);

// Runs the list until Enter, Escape, Ctrl+F or an extended key that does not move it. Marking is on when
// marks has an entry for each item and markLimit, the most lines that may be marked, is not 0.
PickResult flexMenu(Context& ctx, const PickItems& items, const PickLook& look, MarkList& marks, int markLimit = 0);

// Flips a mark within the limit: 1 when the line became marked, else 0 (a refusal beeps).
std::int16_t toggleMark(Context& ctx, MarkList& marks, int index, int& count, int limit);

}  // namespace zeph
