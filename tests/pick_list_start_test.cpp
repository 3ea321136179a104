#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "widgets/pick_list.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kF1;
using test::kUp;
using test::MenuHarness;

const std::string kEnd = extendedKey(ScanCode::End);
const std::string kPgUp = extendedKey(ScanCode::PgUp);
const std::string kPgDn = extendedKey(ScanCode::PgDn);

constexpr int kNormal = 0x4E;
constexpr int kHighlight = 15;

std::vector<std::string> numbered(int n) {
    std::vector<std::string> lines(1);
    for (int i = 1; i <= n; ++i) lines.push_back("LINE " + std::to_string(i));
    return lines;
}

// A list of n lines opened with the look's start, run with the keys; the screen when the keys ran
// out, or the result when a key ended the list.
struct StartRun {
    StartRun(int n, int startLine, int firstShown, const std::vector<std::string>& keys) : items(numbered(n)) {
        h.keys(keys);
        PickLook look{-1, -1, kNormal, kHighlight, "Mission Description"};
        look.startLine = startLine;
        look.firstShown = firstShown;
        try {
            result = flexMenu(h.ctx, items, look, marks);
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    MenuHarness h;
    ListItems items;
    MarkList marks;
    PickResult result{-1, PickEnd::Escape, ScanCode{}, -1};
};

std::vector<std::string> downs(int count) { return std::vector<std::string>(static_cast<std::size_t>(count), kDown); }

TEST(PickListStart, OpensOnTheLineAsDownWouldHaveBroughtIt) {
    struct Case {
        const char* name;
        int lines;
        int start;
        int shown;  // the line the list stands on
    };
    const Case cases[] = {
        {"the first line", 100, 1, 1},
        {"inside the first page", 100, 9, 9},
        {"the first page's last line", 100, 14, 14},
        {"the first line past the first page", 100, 15, 15},
        {"the middle", 100, 50, 50},
        {"the last line", 100, 100, 100},
        {"past the end", 100, 250, 100},
        {"before the first", 100, -3, 1},
        {"a list shorter than a page", 5, 4, 4},
        {"past the end of a short list", 5, 9, 5},
    };
    for (const Case& c : cases) {
        StartRun started(c.lines, c.start, 0, {});
        StartRun moved(c.lines, 1, 0, downs(c.shown - 1));
        EXPECT_EQ(started.h.screen.cells(), moved.h.screen.cells()) << c.name;
        StartRun chosen(c.lines, c.start, 0, {kEnterKey});
        EXPECT_EQ(chosen.result.line, c.shown) << c.name;
    }
}

TEST(PickListStart, ReopensOnThePageItEndedOn) {
    const std::vector<std::string> ways[] = {
        {kPgDn, kPgDn, kUp, kUp, kUp},  // the line in the middle of a later page
        {kEnd, kUp, kUp},
        {kEnd},
        {kPgDn, kDown, kDown, kPgUp},
        {downs(20)},
    };
    for (const std::vector<std::string>& keys : ways) {
        const StartRun left(100, 1, 0, keys);
        std::vector<std::string> leaving = keys;
        leaving.push_back(kF1);  // a key that ends the list, as the details' key will
        const StartRun ended(100, 1, 0, leaving);
        ASSERT_EQ(ended.result.end, PickEnd::ExtendedKey);
        const StartRun back(100, ended.result.line, ended.result.firstShown, {});
        EXPECT_EQ(back.h.screen.cells(), left.h.screen.cells()) << keys.size() << " keys";
    }
}

TEST(PickListStart, AGivenPageMovesOnlyAsFarAsTheLineNeeds) {
    struct Case {
        int lines, start, firstShown;
        int line, first;  // where the list then stands
    };
    const Case cases[] = {
        {100, 50, 40, 50, 40},                         // the line is on that page
        {100, 50, 45, 50, 45}, {100, 50, 60, 50, 50},  // the page starts after the line: it starts at the line
        {100, 50, 20, 50, 37},                         // the page ends before the line: it ends at the line
        {100, 95, 95, 95, 87},                         // the last page is a whole page
        {50, 40, 90, 40, 37},                          // the list is shorter now than when it ended
        {5, 3, 3, 3, 1},
    };
    for (const Case& c : cases) {
        const StartRun run(c.lines, c.start, c.firstShown, {kEnterKey});
        EXPECT_EQ(run.result.line, c.line) << c.lines << " " << c.start << " " << c.firstShown;
        EXPECT_EQ(run.result.firstShown, c.first) << c.lines << " " << c.start << " " << c.firstShown;
    }
}

TEST(PickListStart, AnEmptyListHasNoLineToStartOn) {
    const StartRun run(0, 7, 3, {kEnterKey});
    EXPECT_EQ(run.result.line, 0);
}

}  // namespace
}  // namespace zeph
