#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "widgets/pick_list.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kF1;
using test::kUp;
using test::MenuHarness;

const std::string kHome = extendedKey(ScanCode::Home);
const std::string kEnd = extendedKey(ScanCode::End);
const std::string kPgUp = extendedKey(ScanCode::PgUp);
const std::string kPgDn = extendedKey(ScanCode::PgDn);

// DOS attributes with the background in the high half: yellow on red for normal lines and, below,
// white on black for the highlighted one. They have to differ for highlightedRow to work.
constexpr int kNormal = 0x4E;
constexpr int kHighlight = 15;

std::vector<std::string> numbered(int n, int width = 20) {
    std::vector<std::string> lines(1);
    for (int i = 1; i <= n; ++i) {
        std::string line = "LINE " + std::to_string(i);
        line.resize(static_cast<std::size_t>(width), '.');
        lines.push_back(line);
    }
    return lines;
}

// Runs a pick list with the keys; stops when it returns or when the keys run out.
struct PickRun {
    explicit PickRun(std::vector<std::string> lines, const std::vector<std::string>& keys, int topIn = -1,
                     int leftIn = -1, std::string title = "Mission Description")
        : items(std::move(lines)) {
        const PickPlace place = pickListPlace(items, topIn, leftIn);
        top = place.top;
        left = place.left;
        h.keys(keys);
        marks.assign(static_cast<std::size_t>(items.count()) + 1, 0);
        try {
            const PickResult r = flexMenu(h.ctx, items, {topIn, leftIn, kNormal, kHighlight, std::move(title)}, marks);
            result = r.line;
            exitKey = r.end == PickEnd::Enter ? 0 : r.end == PickEnd::Escape ? kEscape : static_cast<int>(r.scan);
            returned = true;
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    // The scroll bar column from the box's first interior row down.
    std::string scrollBar(int right, int rows) const {
        std::string bar;
        for (int r = top + 1; r <= top + rows; ++r) bar += static_cast<char>(h.screen.charAt(r, right));
        return bar;
    }
    int highlightedRow() const {
        for (int r = 1; r <= 25; ++r) {
            if (h.screen.attrAt(r, left + 3) == kHighlight) return r;
        }
        return 0;
    }
    MenuHarness h;
    ListItems items;
    MarkList marks;
    int top, left;
    int exitKey = 0;  // 0 Enter, 27 Escape, else the scan code
    int result = -1;
    bool returned = false;
};

TEST(PickList, PlacesTheBoxByTheListsLength) {
    struct Case {
        int lines;
        int topIn, leftIn;
        int top, bottom, left, right;
    };
    // clang-format off
    const Case cases[] = {
        {.lines = 14,  .topIn = -1, .leftIn = -1, .top = 6,  .bottom = 21, .left = 27, .right = 54},
        {.lines = 13,  .topIn = -1, .leftIn = -1, .top = 6,  .bottom = 20, .left = 27, .right = 54},
        {.lines = 1,   .topIn = -1, .leftIn = -1, .top = 12, .bottom = 14, .left = 27, .right = 54},
        {.lines = 100, .topIn = -1, .leftIn = -1, .top = 6,  .bottom = 21, .left = 27, .right = 54},
        {.lines = 0,   .topIn = -1, .leftIn = 0,  .top = 12, .bottom = 13, .left = 37, .right = 44},
        {.lines = 5,   .topIn = 3,  .leftIn = 5,  .top = 3,  .bottom = 9,  .left = 5,  .right = 32},
        {.lines = 20,  .topIn = 10, .leftIn = 2,  .top = 8,  .bottom = 23, .left = 2,  .right = 29},
    };
    // clang-format on
    for (const Case& c : cases) {
        PickRun run(numbered(c.lines), {}, c.topIn, c.leftIn);
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(run.top, c.top);
        EXPECT_EQ(run.left, c.left);
        const Screen& s = run.h.screen;
        EXPECT_EQ(s.charAt(c.bottom, c.left), 200);
        EXPECT_EQ(s.charAt(c.bottom, c.right), 188);
        EXPECT_EQ(s.attrAt(c.bottom, c.left), kNormal);
    }
}

// The 19 letters give 38 - 9 = 29 for the bracket, with the halving rounded down. The three widths
// show that the box plays no part in this.
TEST(PickList, TitleBracketStandsAt38LessHalfTheTitle) {
    for (int width : {10, 40, 70}) {
        PickRun run(numbered(3, width), {}, -1, -1, std::string(19, 'T'));
        EXPECT_EQ(run.h.screen.charAt(run.top, 29), '[') << width;
        EXPECT_EQ(run.h.screen.charAt(run.top, 31), 'T') << width;
    }
}

TEST(PickList, LinesArePaddedAndTheFirstIsHighlighted) {
    PickRun run(numbered(3), {});
    const Screen& s = run.h.screen;
    EXPECT_EQ(s.charAt(11, 27), 201) << "three lines: the box is on rows 11 to 15";
    // The 28 columns are the left border, three blanks, 20 characters of text, three blanks and
    // the scroll bar, which takes the place of the right border.
    EXPECT_EQ(s.rowBytes(13).substr(26, 28), "\xBA   LINE 2..............   \xB1");
    EXPECT_EQ(s.attrAt(12, 28), kHighlight);
    EXPECT_EQ(s.attrAt(12, 53), kHighlight);
    EXPECT_EQ(s.attrAt(12, 54), kHighlight) << "the scroll bar";
    EXPECT_EQ(s.attrAt(13, 28), kNormal);
}

TEST(PickList, ScrollBarEndsAndThumb) {
    struct Case {
        int lines;
        std::vector<std::string> keys;
        std::string bar;
    };
    std::vector<std::string> down49(49, kDown);
    std::vector<std::string> down4(4, kDown);
    const std::string track(11, '\xB1');
    // Puts the thumb on the given row of the bar, counted from 1.
    auto with = [](std::string bar, std::size_t at) {
        bar[at - 1] = '\xB0';
        return bar;
    };
    const Case cases[] = {
        {100, {}, with("\xB2" + std::string(12, '\xB1') + "\x19", 2)},
        {100, down49, with("\x18" + std::string(12, '\xB1') + "\x19", 7)},
        {100, {kEnd}, with("\x18" + std::string(12, '\xB1') + "\xB2", 13)},
        {28, down4, with("\xB2" + std::string(12, '\xB1') + "\x19", 3)},  // 14 x (5/28) is just above 2.5
        {3, {kDown}, with(std::string(3, '\xB1'), 2)},                    // a short bar: thumb at the line
    };
    for (const Case& c : cases) {
        PickRun run(numbered(c.lines), c.keys);
        const int rows = std::min(c.lines, 14);
        EXPECT_EQ(run.scrollBar(54, rows), c.bar) << c.lines << " lines, " << c.keys.size() << " keys";
    }
}

TEST(PickList, MovingPastTheShownLinesScrollsByOne) {
    std::vector<std::string> keys(14, kDown);
    PickRun run(numbered(100), keys);
    EXPECT_EQ(run.highlightedRow(), 20) << "the highlight stays on the bottom row";
    EXPECT_EQ(run.h.screen.rowBytes(20).substr(30, 7), "LINE 15");
    EXPECT_EQ(run.h.screen.rowBytes(7).substr(30, 7), "LINE 2.");
    EXPECT_TRUE(run.h.device.tones().empty());
}

TEST(PickList, UpOnTheFirstLineBeepsAndChangesNothing) {
    PickRun before(numbered(30), {});
    PickRun after(numbered(30), {kUp});
    // The list does not wrap from its first line. Comparing all cells with an untouched run shows
    // that nothing at all was repainted differently.
    EXPECT_EQ(after.h.screen.cells(), before.h.screen.cells());
    ASSERT_EQ(after.h.device.tones().size(), 1u);
    EXPECT_EQ(after.h.device.tones()[0].first, 1000);
}

TEST(PickList, KeysTypedDuringABeepAreDropped) {
    MenuHarness h;
    ListItems items(numbered(30));
    MarkList marks;
    h.keys({kUp, kEnterKey});
    // The two Downs arrive while the refused Up is beeping. If they were kept they would move the
    // highlight or stay on the device, and the two checks below rule out both.
    h.device.typeDuringNextTone({kDown, kDown});
    EXPECT_EQ(flexMenu(h.ctx, items, {-1, -1, kNormal, kHighlight, ""}, marks).line, 1)
        << "the Downs typed while Up was refused are dropped";
    EXPECT_EQ(h.device.keysLeft(), 0u);
}

TEST(PickList, PagingFirstMovesToTheEdgeThenByAPage) {
    struct Case {
        std::vector<std::string> keys;
        int current;
        int firstShown;
    };
    const Case cases[] = {
        {{kDown, kDown, kDown, kDown, kPgDn}, 14, 1},
        {{kPgDn, kPgDn}, 28, 15},
        {{kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn}, 100, 87},
        {{kEnd, kPgUp}, 87, 87},
        {{kEnd, kPgUp, kPgUp}, 73, 73},
        {{kPgDn, kPgDn, kHome}, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys = c.keys;
        keys.push_back(kEnterKey);
        PickRun run(numbered(100), keys);
        EXPECT_EQ(run.result, c.current) << c.keys.size();
        EXPECT_EQ(run.h.screen.rowBytes(7).substr(30, 8),
                  ("LINE " + std::to_string(c.firstShown) + "...").substr(0, 8));
    }
    PickRun atEnd(numbered(100), {kEnd, kPgDn});
    EXPECT_EQ(atEnd.h.device.tones().size(), 1u) << "PgDn on the last line beeps";
}

TEST(PickList, FirstLetterSearchPasses) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> keys;
        int result;
        bool beep;
    };
    const std::vector<std::string> fruit = {"", "apple", "Cherry", "Avocado"};
    const Case cases[] = {
        {fruit, {kDown, "a", kEnterKey}, 3, false},         // after Cherry, upper-cased: Avocado
        {fruit, {kDown, kDown, "a", kEnterKey}, 1, false},  // after Avocado nothing: from the top, apple
        {fruit, {"c", kEnterKey}, 2, false},
        {fruit, {"z", kEnterKey}, 1, true},
        {{"", "  banana", "blueberry"}, {"b", kEnterKey}, 2, false},  // leading blanks are passed over
    };
    for (const Case& c : cases) {
        PickRun run(c.lines, c.keys);
        EXPECT_EQ(run.result, c.result) << c.keys[c.keys.size() - 2];
        EXPECT_EQ(run.h.device.tones().size(), c.beep ? 1u : 0u);
    }
    std::vector<std::string> many = numbered(100);
    many[90] = "ZEBRA";
    PickRun far(many, {"Z"});
    EXPECT_EQ(far.highlightedRow(), 7 + 90 - 87) << "near the end the last page is shown";
}

TEST(PickList, EndConditions) {
    struct Case {
        std::vector<std::string> keys;
        int result;
        int exitKey;
        bool highlight;
    };
    const Case cases[] = {
        {{kDown, kEnterKey}, 2, 0, true},
        {{kDown, kEscapeKey}, 0, 27, true},
        {{kDown, kF1}, 2, 59, false},
        {{extendedKey(ScanCode::AltQ)}, 1, 16, false},
        {{kDown, kDown, extendedKey(ScanCode::Right)}, 3, 77, false},
        {{extendedKey(ScanCode::Left), extendedKey(ScanCode::Delete), "\t", " ", kEnterKey}, 1, 0, true},
    };
    for (const Case& c : cases) {
        PickRun run(numbered(5), c.keys);
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.exitKey, c.exitKey);
        EXPECT_EQ(run.highlightedRow() != 0, c.highlight) << c.exitKey;
    }
    PickRun empty({""}, {kEnterKey});
    EXPECT_EQ(empty.result, 0) << "Enter on an empty list is no choice";
}

TEST(PickList, MarksWithinTheLimit) {
    MenuHarness h;
    ListItems items(numbered(4));
    MarkList marks = {0, 1, 1, 0, 0};
    h.keys({kDown, kDown, " ", kUp, " ", kEnterKey});
    const int result = flexMenu(h.ctx, items, {-1, -1, kNormal, kHighlight, ""}, marks, 2).line;
    EXPECT_EQ(result, 2);
    EXPECT_EQ(marks, (MarkList{0, 1, 0, 0, 0})) << "line 3 was refused, line 2 unmarked";
    ASSERT_EQ(h.device.tones().size(), 1u);
    EXPECT_EQ(h.device.tones()[0].first, 200);
    // The marks stand on both sides of the text, in columns 29 and 52, within the blanks that pad
    // the line.
    EXPECT_EQ(h.screen.charAt(11, 29), 0xAF) << "line 1 still shows its marks";
    EXPECT_EQ(h.screen.charAt(11, 52), 0xAE);
    EXPECT_EQ(h.screen.charAt(12, 29), ' ') << "line 2's marks are cleared";
}

TEST(PickList, MarksAreLeftAloneWithoutALimit) {
    MenuHarness h;
    ListItems items(numbered(3));
    MarkList marks = {0, 1, 0, 0};
    h.keys({" ", kEnterKey});
    flexMenu(h.ctx, items, {-1, -1, kNormal, kHighlight, ""}, marks, 0);
    EXPECT_EQ(marks, (MarkList{0, 1, 0, 0}));
    EXPECT_EQ(h.screen.charAt(12, 29), ' ') << "marks are not shown when marking is off";
}

}  // namespace
}  // namespace zeph
