// A line's details opened with Right from every picker: the golden screens of a fixture mission
// and of drawings (a room, Freedoom's first maps), the way back to the same line with nothing
// written, the panel of a line without details, hostile texts and the drawing on a terminal
// that is not UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "catalogue_lines.hpp"
#include "control/catalogue.hpp"
#include "screen_fixture.hpp"
#include "shell/help_source.hpp"
#include "shell/help_viewer.hpp"
#include "utility/cp437.hpp"
#include "utility/mission_details.hpp"
#include "utility/screen_writer.hpp"
#include "utility/text.hpp"
#include "utility/wad_maps.hpp"
#include "widgets/details_view.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

using namespace std::string_literals;

using test::crlf;
using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kLeft;
using test::kRight;
using test::MenuHarness;
using test::missionLine;

const std::string kPgDn = extendedKey(ScanCode::PgDn);
const std::string kPgUp = extendedKey(ScanCode::PgUp);
const std::string kHome = extendedKey(ScanCode::Home);
const std::string kEnd = extendedKey(ScanCode::End);
const std::string kUp = test::kUp;

// A catalogue and, unless left out, the details file beside it.
struct DetailsHarness : MenuHarness {
    DetailsHarness(const std::string& catalogue, const std::vector<std::string>& lines) : pick{catalogue, "DOOM!"} {
        dir.write(catalogue, crlf(lines));
        state.currentMenu = HelpContext::DoomLists;
    }
    void details(const std::vector<DetailsEntry>& entries) const {
        writeDetailsFile(dir.path() / detailsFileName(pick.file), entries);
    }
    // The pick, run until the keys are used up; the screen stays as they left it.
    void runOutOfKeys(const std::vector<std::string>& keys) {
        this->keys(keys);
        EXPECT_THROW(pickDescription(ctx, pick), ScriptedDevice::OutOfKeys);
    }
    bool showsText(std::string_view text) const { return screen.renderText().find(text) != std::string::npos; }
    CataloguePick pick;
};

MissionDetails fixtureMission() {
    MissionDetails d;
    d.fields = {{"Title", "Black Crypt"}, {"Author", "A. Mapper"}, {"Date", "1996"}};
    d.text =
        "Title                   : Black Crypt\r\n"
        "Author                  : A. Mapper\r\n"
        "\r\n"
        "Description:\tA gothic crypt under a\r\n"
        "\t\tflooded chapel.\r\n"
        "\r\n"
        "Build Time              : two weeks\r\n";
    std::vector<std::string> many;
    for (int k = 1; k <= 32; ++k) many.push_back((k < 10 ? "MAP0" : "MAP") + std::to_string(k));
    d.wads = {{"CRYPT.WAD", many}, {"BONUS.WAD", {"MAP33"}}, {"TUNES.WAD", {}}};
    d.patches = {"CRYPT.DEH", "CRYPT.WAD:DEHACKED"};
    d.replaces.music = true;
    d.replaces.textures = true;
    d.port = PortNeed::Boom;
    d.archiveBytes = 1234567;
    d.unpackedBytes = 4567890;
    return d;
}

std::string word(int value) { return test::littleEndian(static_cast<std::uint16_t>(value), 2); }

// A room of wide by tall units, its four one-sided walls, and the player's start inside.
MapDrawing roomDrawing(int wide = 256, int tall = 256) {
    std::string vertexes, linedefs;
    for (const auto& [x, y] : {std::pair{0, 0}, {wide, 0}, {wide, tall}, {0, tall}}) vertexes += word(x) + word(y);
    for (int k = 0; k < 4; ++k) linedefs += word(k) + word((k + 1) % 4) + std::string(6, '\0') + word(0) + word(0xFFFF);
    const std::string start = word(wide * 3 / 4) + word(tall * 3 / 4) + word(90) + word(1) + word(7);
    return drawMap(start, linedefs, vertexes);
}

MapDrawing freedoomDrawing(const std::string& iwad, const std::string& marker) {
    const FileBytes wad("/usr/share/games/doom/" + iwad);
    if (!wad.isOpen()) throw std::runtime_error("the freedoom package is not installed");
    const std::optional<MapGeometry> map = mapGeometry(wad, wadDirectory(wad), marker);
    if (!map) throw std::runtime_error(marker + " is not in " + iwad);
    return drawMap(*map);
}

MissionDetails drawnMission(const std::string& title, const MapDrawing& drawing, const std::string& map) {
    MissionDetails d;
    d.fields = {{"Title", title}};
    d.wads = {{"LEVEL.WAD", {map}}};
    d.drawing = drawing;
    d.text = "The level's text.\r\n";
    d.archiveBytes = 2048;
    d.unpackedBytes = 8192;
    return d;
}

TEST(DetailsScreen, GoldenScreens) {
    const struct {
        const char* golden;
        MissionDetails details;
        std::vector<std::string> keys;
    } cases[] = {
        {"details_mission", fixtureMission(), {kRight}},
        {"details_square_room", drawnMission("Square Room", roomDrawing(), "MAP01"), {kRight}},
        {"details_square_room_scrolled", drawnMission("Square Room", roomDrawing(), "MAP01"), {kRight, kPgDn}},
        // Only the rows that hold ink: the facts come up under a wide map.
        {"details_wide_room", drawnMission("Wide Room", roomDrawing(4096, 512), "MAP01"), {kRight}},
        {"details_freedoom2_map01",
         drawnMission("Entryway", freedoomDrawing("freedoom2.wad", "MAP01"), "MAP01"),
         {kRight}},
        {"details_freedoom1_e1m1", drawnMission("Hangar", freedoomDrawing("freedoom1.wad", "E1M1"), "E1M1"), {kRight}},
    };
    for (const auto& c : cases) {
        DetailsHarness h("DOOMA-C.DAT", {missionLine("CRYPT.ZIP", ' ', "BLACK CRYPT - Gothic map", {"CRYPT.WAD"})});
        h.details({{"CRYPT.ZIP", c.details}});
        h.runOutOfKeys(c.keys);
        EXPECT_TRUE(test::matchesGolden(h.screen, c.golden));
    }
}

TEST(DetailsScreen, TheDrawingIsInItsInksOnBlack) {
    DetailsHarness h("DOOMA-C.DAT", {missionLine("ROOM.ZIP", ' ', "ROOM", {"ROOM.WAD"})});
    h.details({{"ROOM.ZIP", drawnMission("Room", roomDrawing(), "MAP01")}});
    h.runOutOfKeys({kRight});
    const MapDrawing drawing = roomDrawing();
    for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
            const DrawnCell& cell = drawing.at(row, column);
            ASSERT_EQ(h.screen.charAt(row + 2, column + 2), cell.glyph) << row << "," << column;
            ASSERT_EQ(h.screen.attrAt(row + 2, column + 2), packColour(inkColour(cell.ink), 0)) << row << "," << column;
        }
    }
    EXPECT_EQ(h.screen.attrAt(24, 3), 78) << "the facts are in the panel colours";
}

std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) {
        const std::string n = std::to_string(k);
        lines.push_back(missionLine("M" + n + ".ZIP", ' ', "MISSION " + n + " - a map", {"M" + n + ".WAD"}));
    }
    return lines;
}

std::vector<DetailsEntry> numberedDetails(int count) {
    std::vector<DetailsEntry> entries;
    for (int k = 1; k <= count; ++k) {
        MissionDetails d;
        d.fields = {{"Title", "Mission number " + std::to_string(k)}};
        d.text = std::string(3000, 'x');
        entries.push_back({"M" + std::to_string(k) + ".ZIP", d});
    }
    return entries;
}

// Whichever way the details are left, the list is back at the line and page it was on, the
// screen is the one before Right, and no file was written; Enter then picks that line.
TEST(DetailsScreen, LeftOrEscapeGoesBackToTheSameLineAndWritesNothing) {
    const std::vector<std::string> lines = numberedLines(40);
    const std::vector<std::string> toLine = {kPgDn, kPgDn, kDown, kUp, kUp};  // line 26, page from 15
    DetailsHarness before("DOOMA-C.DAT", lines);
    before.runOutOfKeys(toLine);
    const std::vector<std::vector<std::string>> ways = {
        {kRight, kLeft}, {kRight, kEscapeKey}, {kRight, kPgDn, kDown, kEnd, kLeft}, {kRight, kRight, kHome, kLeft}};
    for (const auto& way : ways) {
        DetailsHarness h("DOOMA-C.DAT", lines);
        h.details(numberedDetails(40));
        const auto files = test::TempDir::snapshot(h.dir);
        std::vector<std::string> keys = toLine;
        keys.insert(keys.end(), way.begin(), way.end());
        h.runOutOfKeys(keys);
        EXPECT_EQ(h.screen.renderText(), before.screen.renderText()) << way.size();
        EXPECT_EQ(h.screen.cells(), before.screen.cells()) << way.size();
        EXPECT_EQ(test::TempDir::snapshot(h.dir), files) << "looking wrote nothing";
    }
}

TEST(DetailsScreen, EnterAfterTheDetailsPicksTheLineTheyWereOf) {
    const std::vector<std::string> lines = numberedLines(40);
    DetailsHarness h("DOOMA-C.DAT", lines);
    h.details(numberedDetails(40));
    h.keys({kPgDn, kDown, kRight, kLeft, kEnterKey});
    EXPECT_EQ(pickDescription(h.ctx, h.pick).number, 15);
    std::vector<std::string> marked = lines;
    marked[14][12] = '*';
    EXPECT_EQ(h.dir.read("DOOMA-C.DAT"), crlf(marked)) << "only the picked line is marked";
}

// A row of the text's columns, in code page 437, trailing blanks left out.
std::string insideRow(const Screen& screen, int row) { return trimRight(screen.rowBytes(row).substr(2, 76)); }

TEST(DetailsScreen, KeysScrollTheTextAndStopAtItsEnds) {
    MissionDetails d;
    for (int k = 1; k <= 100; ++k) d.text += "line " + std::to_string(k) + "\r\n";
    const int textTop = 2 + static_cast<int>(detailFacts(d, "").size()) + 1;  // below the facts and a blank
    const struct {
        std::vector<std::string> keys;
        int row;
        std::string shown;
    } cases[] = {
        {{kRight}, textTop, "line 1"},
        {{kRight, kUp, kPgUp, kHome}, textTop, "line 1"},
        {{kRight, kDown, kDown}, textTop - 2, "line 1"},
        {{kRight, kPgDn}, 2, "line " + std::to_string(kDetailsPageRows - (textTop - 2) + 1)},
        {{kRight, kEnd}, 24, "line 100"},
        {{kRight, kEnd, kPgDn, kDown}, 24, "line 100"},
        {{kRight, kEnd, kUp}, 24, "line 99"},
        {{kRight, kEnd, kHome}, 2, "Title:    M"},
    };
    for (const auto& c : cases) {
        DetailsHarness h("DOOMA-C.DAT", {missionLine("M.ZIP", ' ', "M", {"M.WAD"})});
        h.details({{"M.ZIP", d}});
        h.runOutOfKeys(c.keys);
        EXPECT_EQ(insideRow(h.screen, c.row), c.shown) << c.keys.size() << " keys, row " << c.row;
    }
}

// The music, sound and solution lists open their lines' details the same way; their records
// have text and no drawing.
TEST(DetailsScreen, TheAddOnAndSolutionListsShowTheirLinesDetails) {
    const struct {
        const char* catalogue;
        std::string line;
        bool addOn;
    } cases[] = {
        {"MUSIC1.DAT", test::addOnLine("TUNES.ZIP", ' ', "LOUD TUNES", "MUSIC", "TUNES.WAD"), true},
        {"SOUNDS2.DAT", test::addOnLine("BANG.ZIP", ' ', "BANGS", "SOUNDS", "BANG.WAD"), true},
        {"SOLVES.DAT", missionLine("HINTS.ZIP", ' ', "HINTS - how to win", {"HINTS.TXT"}), false},
    };
    for (const auto& c : cases) {
        DetailsHarness h(c.catalogue, {c.line});
        MissionDetails d;
        d.text = std::string("The text of ") + c.catalogue + "\r\n";
        h.details({{test::padded(c.line, 12), d}});
        const auto files = test::TempDir::snapshot(h.dir);
        h.keys({kRight});
        if (c.addOn) {
            EXPECT_THROW(pickAddOn(h.ctx, h.pick), ScriptedDevice::OutOfKeys);
        } else {
            EXPECT_THROW(readChosenEntry(h.ctx, h.pick, checkSolutionLine), ScriptedDevice::OutOfKeys);
        }
        EXPECT_TRUE(h.showsText(std::string("The text of ") + c.catalogue)) << h.screen.renderText();
        h.keys({kLeft, kEscapeKey});
        if (c.addOn) {
            EXPECT_FALSE(pickAddOn(h.ctx, h.pick).has_value());
        } else {
            EXPECT_EQ(readChosenEntry(h.ctx, h.pick, checkSolutionLine), Entry::Escaped);
        }
        EXPECT_EQ(test::TempDir::snapshot(h.dir), files) << c.catalogue;
    }
}

// No file, a file of an older kind, a damaged one, one without this line, or something else
// at its name: the panel says there are none, and a key goes back.
TEST(DetailsScreen, ALineWithoutDetailsGetsAPanelThatSaysSo) {
    const std::string line = missionLine("CRYPT.ZIP", ' ', "BLACK CRYPT", {"CRYPT.WAD"});
    const std::function<void(DetailsHarness&)> setups[] = {
        [](DetailsHarness&) {},
        [](DetailsHarness& h) { h.dir.write("DOOMA-C.ZDT", "ZEPHDTL\x1A but cut short"); },
        [](DetailsHarness& h) { h.dir.write("DOOMA-C.ZDT", std::string(5000, '\xFF')); },
        [](DetailsHarness& h) {
            h.details({{"OTHER.ZIP", fixtureMission()}});
        },
        [](DetailsHarness& h) { std::filesystem::create_directory(h.dir.path() / "DOOMA-C.ZDT"); },
    };
    for (const std::string& back : {kLeft, kEscapeKey}) {
        for (std::size_t k = 0; k < std::size(setups); ++k) {
            DetailsHarness h("DOOMA-C.DAT", {line});
            setups[k](h);
            const auto files = test::TempDir::snapshot(h.dir);
            h.runOutOfKeys({kRight});
            EXPECT_TRUE(h.showsText("There are no details of this line in the collection.")) << k;
            EXPECT_FALSE(h.showsText("Title:")) << k;
            h.runOutOfKeys({kRight, back});
            EXPECT_TRUE(h.showsText("[ Mission Description ]")) << k;
            EXPECT_FALSE(h.showsText("There are no details")) << k;
            EXPECT_EQ(test::TempDir::snapshot(h.dir), files) << k;
        }
    }
}

TEST(TextRows, LineEndsWrapsAndTabs) {
    const struct {
        const char* what;
        std::string text;
        int width;
        std::vector<TextRow> rows;
    } cases[] = {
        {"empty", "", 10, {}},
        {"each kind of line end", "ab\r\ncd\ne\rf", 10, {{0, 2}, {4, 2}, {7, 1}, {9, 1}}},
        {"empty lines stay", "\r\n\n\r", 10, {{0, 0}, {2, 0}, {3, 0}}},
        {"CR LF split by nothing else", "a\r\r\nb", 10, {{0, 1}, {2, 0}, {4, 1}}},
        {"wrapped at the width", "abcdefghij", 4, {{0, 4}, {4, 4}, {8, 2}}},
        {"a full row before its end adds no blank row", "abcd\nef", 4, {{0, 4}, {5, 2}}},
        {"a tab takes the row to its stop", "a\tbcdefghij", 10, {{0, 4}, {4, 7}}},
        {"a tab past the width starts a row", "abcdefghi\tx", 10, {{0, 9}, {9, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(textRows(c.text, c.width), c.rows) << c.what;
}

// Plain ANSI codes of a terminal, UTF-8 or not, without a line set.
TerminalCodes plainCodes(bool utf8) {
    TerminalCodes c;
    c.moveTo = [](int r, int col) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H"; };
    c.foreground = [](int n) { return "\033[" + std::to_string(n < 8 ? 30 + n : 90 + n - 8) + "m"; };
    c.background = [](int n) { return "\033[" + std::to_string(40 + n) + "m"; };
    c.reset = "\033[m";
    c.clear = "\033[H\033[2J";
    c.utf8 = utf8;
    return c;
}

// Control bytes, a terminal's own sequences and bytes above 127 in a text reach the terminal
// only as the glyphs the PC shows for them.
TEST(DetailsScreen, AHostileTextIsShownAsGlyphsAndNeverReachesTheTerminalRaw) {
    MissionDetails d;
    d.text =
        "A\x1B]0;owned\x07 B\x1B[6n C\x9B"
        "2J D\0E\x0E\x7F\r\n"s;
    d.fields = {{"Title", "\x1B[31mRED"}, {"Author", "\x1B[2J\0\x08"s}};
    d.wads = {{"\x1B[H.WAD", {"\x1B[1m"}}};
    DetailsHarness h("DOOMA-C.DAT", {missionLine("X.ZIP", ' ', "X", {"X.WAD"})});
    h.details({{"X.ZIP", d}});
    h.runOutOfKeys({kRight});
    EXPECT_TRUE(h.showsText("A←]0;owned• B←[6n C¢2J D E♫⌂")) << h.screen.renderText();
    EXPECT_TRUE(h.showsText("[ ←[31mRED ]"));
    EXPECT_TRUE(h.showsText("Author:   ←[2J ◘"));
    ScreenWriter writer(plainCodes(true), ColourMode::Sixteen);
    const std::string bytes = writer.update(h.screen);
    for (const std::string raw : {"\x1B]", "\x07", "\x1B[6n", "\x1B[31m", "\x1B[1m", "\x1B[H.", "\x0E", "\x08"})
        EXPECT_EQ(bytes.find(raw), std::string::npos) << "raw " << raw.substr(1);
}

// A text as big as a record holds, in one line or in empty lines, opens and scrolls to its end.
TEST(DetailsScreen, TheBiggestTextsOpenAndReachTheirEnd) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one line", std::string(kMostDetailsText - 3, 'w') + "END"},
        {"empty lines", std::string(kMostDetailsText - 3, '\n') + "END"},
        {"tabs", std::string(kMostDetailsText - 3, '\t') + "END"},
    };
    for (const auto& c : cases) {
        MissionDetails d;
        d.text = c.text;
        DetailsHarness h("DOOMA-C.DAT", {missionLine("BIG.ZIP", ' ', "BIG", {"BIG.WAD"})});
        h.details({{"BIG.ZIP", d}});
        h.runOutOfKeys({kRight, kEnd});
        const std::string last = insideRow(h.screen, 24);
        EXPECT_EQ(last.substr(last.size() - 3), "END") << c.what;
        EXPECT_LE(textRows(c.text).size(), c.text.size()) << c.what;
    }
}

// A terminal that is not UTF-8 draws a room as # at its corners, ' along its top and . along
// its bottom.
TEST(DetailsScreen, ADrawingFallsBackToAsciiOnATerminalThatIsNotUtf8) {
    DetailsHarness h("DOOMA-C.DAT", {missionLine("ROOM.ZIP", ' ', "ROOM", {"ROOM.WAD"})});
    h.details({{"ROOM.ZIP", drawnMission("Room", roomDrawing(), "MAP01")}});
    h.runOutOfKeys({kRight});
    ScreenWriter writer(plainCodes(false), ColourMode::Sixteen);
    const std::string bytes = writer.update(h.screen);
    EXPECT_NE(bytes.find("#" + std::string(42, '\'') + "#"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("#" + std::string(42, '.') + "#"), std::string::npos) << bytes;
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
}

// Every picker's help page, the solutions' among them, names the keys for the details and the
// search.
TEST(PickerHelp, NamesRightAndCtrlF) {
    std::ifstream in(std::string(ZEPH_TEST_DIR) + "/../demo/help.txt", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const HelpBuild build = buildHelpFile(source);
    ASSERT_EQ(build.error, "");
    for (const HelpContext picker : {HelpContext::DoomLists, HelpContext::SolutionsList, HelpContext::WolfLists,
                                     HelpContext::DescentList, HelpContext::TriadList}) {
        State state;
        state.currentMenu = picker;
        std::string page;
        for (const std::string& line : helpPageLines(build.file, helpPageFor(state))) page += trimRight(line) + " ";
        EXPECT_NE(page.find("Right shows the details"), std::string::npos) << page;
        EXPECT_NE(page.find("Escape or Left goes back"), std::string::npos) << page;
        EXPECT_NE(page.find("Ctrl+F searches"), std::string::npos) << page;
    }
}

}  // namespace
}  // namespace zeph
