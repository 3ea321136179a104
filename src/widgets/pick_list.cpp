#include "widgets/pick_list.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"

namespace zeph {

ListItems::ListItems(std::vector<std::string> lines) : lines_(std::move(lines)) {
    // Entry 0 must exist even for an empty vector, or count() would give -1.
    if (lines_.empty()) lines_.emplace_back();
    for (std::size_t i = 1; i < lines_.size(); ++i) longest_ = std::max(longest_, static_cast<int>(lines_[i].size()));
}

// A line that is empty or all blanks gives 0, which no search key can match, as only keys above 32
// are searched for.
char ListItems::firstNonBlank(int line) const {
    const std::string& text = lines_[static_cast<std::size_t>(line)];
    const std::size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? '\0' : text[at];
}

namespace {

constexpr std::uint8_t kTrack = 177, kThumb = 176, kTrackEnd = 178, kMoreAbove = 24, kMoreBelow = 25;
constexpr char kMarkLeft = '\xAF', kMarkRight = '\xAE';
constexpr int kMostShown = 14;

class PickList {
public:
    PickList(Context& ctx, const PickItems& items, int normalAttr, int highlightAttr, MarkList& marks, bool marking,
             int limit)
        : ctx_(ctx),
          items_(items),
          n_(items.count()),
          normal_(normalAttr),
          highlight_(highlightAttr),
          marks_(marks),
          marking_(marking),
          limit_(limit) {}

    void place(int top, int left);
    void startAt(int line, int firstShown);
    void drawFrame(const std::string& title);
    PickResult run();

private:
    // marking_ is tested first because marks_ may have too few entries for the lines when marking
    // is off.
    bool marked(int line) const { return marking_ && marks_[static_cast<std::size_t>(line)] != 0; }
    // Gives a row inside the box only for lines from first_ to last_, so the window has to be
    // moved before this is called.
    int rowOf(int line) const { return top_ + 1 + (line - first_); }
    void drawLine(int line, int row);
    void drawPage();
    void drawScrollBar();
    void paintRow(int attr) { paintAttribute(ctx_.screen, row_, left_ + 1, row_, right_ - 1, attr); }
    void show(int first);
    void home();
    void end();
    void up();
    void down();
    void pageUp();
    void pageDown();
    void toggle();
    void searchFirstLetter(char key);
    int findFrom(int from, int to, char key) const;
    void refuse() { edge_ = true; }
    bool moveBy(ScanCode scan);
    std::optional<PickResult> handle(const std::string& key);
    PickResult ended(PickEnd end, ScanCode scan) const;

    Context& ctx_;
    const PickItems& items_;
    const int n_;
    const int normal_, highlight_;
    MarkList& marks_;
    const bool marking_;
    const int limit_;
    int markCount_ = 0;
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0, interior_ = 0;
    // row_ is the screen row of current_ and is not derived on use: whatever changes current_ or
    // first_ must set it again, or paintRow() colours the wrong row.
    int first_ = 1, last_ = 0, current_ = 1, row_ = 0;
    bool edge_ = false;
};

void PickList::place(int top, int left) {
    // Marks already set when the list opens count towards the limit. The sum is added to
    // markCount_, so place() may run only once for a list.
    if (marking_) {
        for (int i = 1; i < static_cast<int>(marks_.size()); ++i)
            markCount_ += marks_[static_cast<std::size_t>(i)] != 0;
    }
    const PickPlace place = pickListPlace(items_, top, left);
    top_ = place.top;
    left_ = place.left;
    bottom_ = place.bottom;
    right_ = place.right;
    interior_ = bottom_ - top_ - 1;
    first_ = 1;
    last_ = std::min(n_, interior_);
}

void PickList::startAt(int line, int firstShown) {
    if (n_ == 0) return;
    current_ = std::clamp(line, 1, n_);
    const int lowest = std::max(1, current_ - interior_ + 1);
    const int highest = std::max(1, std::min(current_, n_ - interior_ + 1));
    show(std::clamp(firstShown > 0 ? firstShown : lowest, lowest, highest));
}

void PickList::drawFrame(const std::string& title) {
    drawBox(ctx_.screen, top_, left_, bottom_, right_, 1, normal_);
    drawScrollBar();
    if (!title.empty()) {
        const int column = left_ + (right_ - left_) / 2 - static_cast<int>(title.size()) / 2 - 2;
        printAt(ctx_.screen, "[ " + title + " ]", top_, column, normal_);
    }
    drawPage();
    row_ = rowOf(current_);
    if (n_ > 0) paintRow(highlight_);
}

void PickList::drawLine(int line, int row) {
    std::string text = "  " + items_.text(line);
    const std::size_t width = static_cast<std::size_t>(std::max(right_ - left_ - 2, 0));
    // Padding up to the right border wipes what a longer line left in this row.
    if (text.size() < width) text.resize(width, ' ');
    printAt(ctx_.screen, text, row, left_ + 2, normal_);
    if (marked(line)) {
        ctx_.screen.put(row, left_ + 2, static_cast<std::uint8_t>(kMarkLeft), static_cast<std::uint8_t>(normal_));
        ctx_.screen.put(row, right_ - 2, static_cast<std::uint8_t>(kMarkRight), static_cast<std::uint8_t>(normal_));
    }
}

void PickList::drawPage() {
    for (int line = first_; line <= last_; ++line) drawLine(line, rowOf(line));
}

void PickList::drawScrollBar() {
    if (interior_ <= 0) return;
    std::string bar(static_cast<std::size_t>(interior_), static_cast<char>(kTrack));
    if (interior_ >= 5) {
        bar.front() = static_cast<char>(first_ > 1 ? kMoreAbove : kTrackEnd);
        bar.back() = static_cast<char>(last_ < n_ ? kMoreBelow : kTrackEnd);
        // The thumb's place comes from a single-precision quotient, multiplied in wider precision
        // and rounded half to even: 14 x (5 / 28) is then just above 2.5 and gives 3.
        const float quotient = static_cast<float>(current_) / static_cast<float>(std::max(n_, 1));
        const double product = interior_ * static_cast<double>(quotient);
        int position = static_cast<int>(std::nearbyint(product));
        if (position < 2) position = 2;
        if (position == interior_) position = interior_ - 1;
        bar[static_cast<std::size_t>(position - 1)] = static_cast<char>(kThumb);
    } else if (current_ >= 1 && current_ <= interior_) {
        bar[static_cast<std::size_t>(current_ - 1)] = static_cast<char>(kThumb);
    }
    printDown(ctx_.screen, bar, top_ + 1, right_, highlight_);
}

// Moves the window without drawing it or setting row_. The lower bound matters for lists shorter
// than the box: 3 lines in 14 rows would make end() ask for first line -10.
void PickList::show(int first) {
    first_ = std::max(1, first);
    last_ = std::min(n_, first_ + interior_ - 1);
}

void PickList::home() {
    show(1);
    drawPage();
    current_ = 1;
    row_ = top_ + 1;
}

void PickList::end() {
    show(n_ - interior_ + 1);
    drawPage();
    current_ = n_;
    row_ = rowOf(n_);
}

void PickList::up() {
    if (current_ <= 1) return refuse();
    if (current_ == first_) {
        // The rows are scrolled and just the line that comes in is printed. handle() has already
        // taken the highlight off the bar's row, so no highlighted row is scrolled along.
        scrollDown(ctx_.screen, top_ + 1, left_ + 1, bottom_ - 1, right_ - 1, normal_, 1);
        --first_;
        --last_;
        printAt(ctx_.screen, "  " + items_.text(current_ - 1), top_ + 1, left_ + 2, normal_);
        if (marked(current_ - 1)) drawLine(current_ - 1, top_ + 1);
    }
    --current_;
    row_ = rowOf(current_);
}

void PickList::down() {
    if (current_ >= n_) return refuse();
    if (current_ == last_) {
        scrollUp(ctx_.screen, top_ + 1, left_ + 1, bottom_ - 1, right_ - 1, normal_, 1);
        ++first_;
        ++last_;
        printAt(ctx_.screen, "  " + items_.text(current_ + 1), bottom_ - 1, left_ + 2, normal_);
        if (marked(current_ + 1)) drawLine(current_ + 1, bottom_ - 1);
    }
    ++current_;
    row_ = rowOf(current_);
}

void PickList::pageUp() {
    if (current_ > first_) {
        current_ = first_;
    } else if (current_ > 1) {
        show(first_ - interior_);
        drawPage();
        current_ = first_;
    } else {
        return refuse();
    }
    row_ = rowOf(current_);
}

void PickList::pageDown() {
    if (current_ < last_) {
        current_ = last_;
    } else if (current_ < n_) {
        show(std::min(n_, last_ + interior_) - interior_ + 1);
        drawPage();
        current_ = last_;
    } else {
        return refuse();
    }
    row_ = rowOf(current_);
}

void PickList::toggle() {
    if (!marking_ || n_ == 0) return;
    // The marks are put in the normal colour; run() paints the whole bar again after the key.
    if (toggleMark(ctx_, marks_, current_, markCount_, limit_) == 1) {
        ctx_.screen.put(row_, left_ + 2, static_cast<std::uint8_t>(kMarkLeft), static_cast<std::uint8_t>(normal_));
        ctx_.screen.put(row_, right_ - 2, static_cast<std::uint8_t>(kMarkRight), static_cast<std::uint8_t>(normal_));
    } else {
        // Reached after unmarking and after a refused mark. Starting one cell further left than
        // drawLine(), the text is long enough to cover both mark cells: with left 10 and longest
        // 20, right is 37, the marks are at 12 and 35, and 25 characters fill 11 to 35.
        std::string text = "   " + items_.text(current_);
        text.resize(static_cast<std::size_t>(std::max(items_.longest() + 5, static_cast<int>(text.size()))), ' ');
        printAt(ctx_.screen, text, row_, left_ + 1, highlight_);
    }
}

// Returns 0 for no match, which is free because lines start at 1; a range with from above to gives
// 0 too.
int PickList::findFrom(int from, int to, char key) const {
    for (int line = from; line <= to; ++line) {
        if (items_.firstNonBlank(line) == key) return line;
    }
    return 0;
}

void PickList::searchFirstLetter(char key) {
    const char upper = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
    // Lines below the bar come before those above it, and the key as typed before its capital. The
    // current line is left out, so a letter found there alone is refused. A capital typed by the
    // user finds only capitals.
    int found = findFrom(current_ + 1, n_, key);
    if (found == 0) found = findFrom(current_ + 1, n_, upper);
    if (found == 0) found = findFrom(1, current_ - 1, key);
    if (found == 0) found = findFrom(1, current_ - 1, upper);
    if (found == 0) {
        refuse();
    } else {
        paintRow(normal_);
        current_ = found;
        if (found + interior_ > n_) {
            show(n_ - interior_ + 1);
        } else if (found < first_ || found > last_) {
            show(found);
        }
        row_ = rowOf(current_);
    }
    drawPage();
}

PickResult PickList::ended(PickEnd end, ScanCode scan) const {
    // An empty list has no line to return, and Escape returns none.
    const int line = (n_ > 0 && end != PickEnd::Escape) ? current_ : 0;
    return {line, end, scan, first_};
}

// handle() ends the list on scan codes outside 70 to 84 before calling this, so a movement key
// beyond that range would need endsTheList() changed as well.
bool PickList::moveBy(ScanCode scan) {
    switch (scan) {
    case ScanCode::Home: home(); return true;
    case ScanCode::End: end(); return true;
    case ScanCode::Up: up(); return true;
    case ScanCode::Down: down(); return true;
    case ScanCode::PgUp: pageUp(); return true;
    case ScanCode::PgDn: pageDown(); return true;
    default: return false;
    }
}

// Keys 70 to 84 that move nothing are ignored, but Right, which opens the line's details; other
// extended keys end the list.
bool endsTheList(int scan) { return scan == static_cast<int>(ScanCode::Right) || scan < 70 || scan > 84; }

std::optional<PickResult> PickList::handle(const std::string& key) {
    if (key.size() >= 2 && key[0] == '\0') {
        const int scan = keyCode(key);
        paintRow(normal_);
        if (scan == 0) return ended(PickEnd::Enter, ScanCode{});
        if (endsTheList(scan)) return ended(PickEnd::ExtendedKey, static_cast<ScanCode>(scan));
        moveBy(static_cast<ScanCode>(scan));
        return std::nullopt;
    }
    switch (keyFirst(key)) {
    case kEnter: return ended(PickEnd::Enter, ScanCode{});
    case kEscape: return ended(PickEnd::Escape, ScanCode{});
    case kCtrlF: return ended(PickEnd::Find, ScanCode{});
    case kTab:
    case kSpace: toggle(); break;
    default: break;
    }
    if (key.size() == 1 && keyFirst(key) > 32) searchFirstLetter(key[0]);
    return std::nullopt;
}

PickResult PickList::run() {
    for (;;) {
        if (const std::optional<PickResult> result = handle(readKey(ctx_))) return *result;
        if (edge_) {
            edge_ = false;
            beep(ctx_.device, 1000, 1);
            // Keys that piled up during the beep are dropped, so a held arrow key does not cause a
            // row of further beeps.
            while (!pollKey(ctx_).empty()) {}
        }
        if (n_ > 0) paintRow(highlight_);
        drawScrollBar();
    }
}

}  // namespace

PickPlace pickListPlace(const PickItems& items, int top, int left) {
    const int n = items.count();
    PickPlace p{top, left, 0, 0};
    // Automatic placement centres short lists around row 12: 5 lines give top 10 and bottom 16.
    // From 14 lines on the box is fixed at rows 6 to 21, which leaves 14 rows inside.
    if (top < 1) {
        p.top = n < kMostShown ? 12 - n / 2 : 6;
        p.bottom = n < kMostShown ? p.top + n + 1 : 21;
    } else {
        p.bottom = n <= kMostShown ? top + n + 1 : top + 15;
    }
    // A box reaching below row 23 is moved, not cut: top 20 with 14 lines would end at 35, so it
    // becomes 8 to 23, again with 14 rows inside.
    if (p.bottom > 23) {
        p.bottom = 23;
        p.top = 8;
    }
    const int width = items.longest() + 2;
    if (left < 1) {
        // Left and right always add up to 81, which centres the box on 80 columns: longest 20
        // gives width 22 and columns 27 to 54.
        p.left = 38 - width / 2;
        p.right = 43 + width / 2;
    } else {
        p.right = left + width + 5;
    }
    return p;
}

// count must equal the number of marks set in marks before the call, and is kept in step here. The
// limit is checked only when a mark is added, so removing one works at the limit too.
std::int16_t toggleMark(Context& ctx, MarkList& marks, int index, int& count, int limit) {
    std::int16_t& mark = marks[static_cast<std::size_t>(index)];
    if (mark != 0) {
        mark = static_cast<std::int16_t>(1 - mark);
        --count;
        return 0;
    }
    if (count < limit) {
        ++count;
        mark = 1;
        return 1;
    }
    beep(ctx.device, 200, 1);
    return 0;
}

PickResult flexMenu(Context& ctx, const PickItems& items, const PickLook& look, MarkList& marks, int markLimit) {
    const bool marking = static_cast<int>(marks.size()) == items.count() + 1 && markLimit != 0;
    PickList list(ctx, items, look.normalAttr, look.highlightAttr, marks, marking, markLimit);
    list.place(look.top, look.left);
    list.startAt(look.startLine, look.firstShown);
    list.drawFrame(look.title);
    return list.run();
}

}  // namespace zeph
