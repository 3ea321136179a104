#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "catalogue_lines.hpp"
#include "control/catalogue.hpp"
#include "control/main_control.hpp"
#include "control/mission_search.hpp"
#include "screen_fixture.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::crlf;
using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::MenuHarness;
using test::missionLine;

const std::string kFind(1, kCtrlF);
const std::string kEndKey = extendedKey(ScanCode::End);

// Ctrl+F, the words one key each, and Return.
std::vector<std::string> search(const std::string& words) {
    std::vector<std::string> keys = {kFind};
    for (char c : words) keys.emplace_back(1, c);
    keys.push_back(kEnterKey);
    return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kCrypt = missionLine("CRYPT.ZIP", ' ', "BLACK CRYPT - Single GOTHIC map", {"CRYPT.WAD"});
const std::string kBase = missionLine("BASE.ZIP", ' ', "ALPHA BASE - Techbase", {"BASE.WAD"});
const std::string kCanyon = missionLine("CANYON.ZIP", '*', "CANYON RUN - Outdoor map", {"CANYON.WAD"});
const std::string kDusk = missionLine("DUSK.ZIP", ' ', "DUSKFALL - Gothic town at sunset", {"DUSK.WAD"});
const std::string kPack = missionLine("PACK.ZIP", ' ', "PACK - Two gothic maps", {"P1.WAD", "P2.WAD"});

// DOOM's catalogues with gothic lines in three of them; the picker opened on A-C as the chain
// would open it.
struct SearchHarness : MenuHarness {
    SearchHarness() {
        dir.write("DOOMA-C.DAT", crlf({kBase, kCrypt, kCanyon}));
        dir.write("DOOMD-F.DAT", crlf({kDusk}));
        dir.write("COMBOS1.DAT", crlf({kPack}));
        dir.write("DOOM2A-C.DAT", crlf({missionLine("OTHER.ZIP", ' ', "Gothic in DOOM2", {"O.WAD"})}));
        state.currentMenu = HelpContext::DoomLists;
        state.launch.game = &gameRow(1);
        state.launch.groupCdDir = "WADS-A-C\\";
    }
    CataloguePick pick{.file = "DOOMA-C.DAT", .title = "DOOM!", .searched = &gameRow(1)};
    Entry entry = Entry::Escaped;
    // readChosenEntry with the keys; false when they ran out first.
    bool run(const std::vector<std::string>& keys, Context* in = nullptr) {
        this->keys(keys);
        try {
            entry = readChosenEntry(in != nullptr ? *in : ctx, pick);
            return true;
        } catch (const ScriptedDevice::OutOfKeys&) {
            return false;
        }
    }
    std::map<std::string, std::string> files() const { return test::TempDir::snapshot(dir); }
};

std::string marked(std::string line) {
    line[kMarkColumn - 1] = '*';
    return line;
}

TEST(MissionSearch, APickFromTheHitsMarksOnlyThatLineInItsOwnCatalogue) {
    struct Case {
        int downs;
        std::string catalogue, archive, folder, after;
    };
    const Case cases[] = {
        {0, "DOOMA-C.DAT", "CRYPT.ZIP", "WADS-A-C\\", crlf({kBase, marked(kCrypt), kCanyon})},
        {1, "DOOMD-F.DAT", "DUSK.ZIP", "WADS-D-F\\", crlf({marked(kDusk)})},
        {2, "COMBOS1.DAT", "PACK.ZIP", "COMBOS\\", crlf({marked(kPack)})},
    };
    for (const Case& c : cases) {
        SearchHarness h;
        auto expected = h.files();
        expected[c.catalogue] = c.after;
        const std::vector<std::string> downs(static_cast<std::size_t>(c.downs), kDown);
        ASSERT_TRUE(h.run(search("gothic") + downs + std::vector<std::string>{kEnterKey})) << c.archive;
        EXPECT_EQ(h.entry, Entry::Chosen) << c.archive;
        EXPECT_EQ(h.files(), expected) << c.archive << ": the mark in its catalogue and nothing else written";
        EXPECT_EQ(h.state.launch.line.archive, c.archive);
        EXPECT_EQ(h.state.launch.groupCdDir, c.folder) << c.archive;
    }
    SearchHarness two;
    ASSERT_TRUE(two.run(search("gothic") + std::vector<std::string>{kDown, kDown, kEnterKey}));
    EXPECT_EQ(two.state.launch.line.files[2], "P2.WAD") << "the line is read as its picker reads it";
}

// From the main menu to the batch files: the mission's archive is unpacked from its own
// group's folder, whatever group the search started in.
TEST(MissionSearch, TheLaunchUnpacksTheHitFromItsGroupsFolder) {
    SearchHarness h;
    h.state.launch = {};
    h.keys(std::vector<std::string>{kDown, kDown, kEnterKey, kDown, kEnterKey} + search("dusk") +
           std::vector<std::string>{kEnterKey, "n", "n"});
    EXPECT_THROW(mainControl(h.ctx), ProgramEnd);
    const std::string playit = h.dir.read("PLAYIT.BAT");
    EXPECT_NE(playit.find("\\DOOM\\WADS-D-F\\DUSK. DUSK.WAD"), std::string::npos) << playit;
    EXPECT_EQ(playit.find("WADS-A-C"), std::string::npos) << playit;
    EXPECT_EQ(h.dir.read("DOOMD-F.DAT"), crlf({marked(kDusk)}));
    EXPECT_EQ(h.dir.read("DOOMA-C.DAT"), crlf({kBase, kCrypt, kCanyon}));
}

// Wherever the search is left, the list comes back as it was left, on the same line, and
// nothing has been written.
TEST(MissionSearch, GoingBackAtAnyStepWritesNothingAndKeepsTheLine) {
    struct Case {
        const char* step;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Escape in the field", {kFind, "g", "o", kEscapeKey}},
        {"Return with only blanks", {kFind, " ", " ", kEnterKey}},
        {"Escape in the lines found", search("gothic") + std::vector<std::string>{kDown, kEscapeKey}},
        {"nothing found", search("gothic nowhere") + std::vector<std::string>{"x"}},
        {"a word of another game", search("doom2") + std::vector<std::string>{"x"}},
    };
    SearchHarness before;
    before.run({kDown, kDown});
    for (const Case& c : cases) {
        SearchHarness h;
        const auto files = h.files();
        ASSERT_FALSE(h.run(std::vector<std::string>{kDown, kDown} + c.keys)) << c.step << ": the list again";
        EXPECT_EQ(h.screen.cells(), before.screen.cells()) << c.step << ": the list as it was, on line 3";
        EXPECT_EQ(h.files(), files) << c.step;
        SearchHarness picked;
        ASSERT_TRUE(picked.run(std::vector<std::string>{kDown, kDown} + c.keys + std::vector<std::string>{kEnterKey}))
            << c.step;
        EXPECT_EQ(picked.state.launch.line.archive, "CANYON.ZIP") << c.step;
        EXPECT_EQ(picked.state.launch.groupCdDir, "WADS-A-C\\") << c.step;
    }
    SearchHarness nothing;
    nothing.run(std::vector<std::string>{kDown, kDown} + search("gothic nowhere"));
    EXPECT_NE(nothing.screen.renderText().find("[ Nothing Found ]"), std::string::npos);
    EXPECT_NE(nothing.screen.renderText().find("No description holds every word of:"), std::string::npos);
}

// A device that lets the test change the collection once the lines found are on screen.
class ChangingDevice : public ScriptedDevice {
public:
    std::function<void()> change;
    std::string waitKey(const Screen& screen) override {
        if (change && screen.renderText().find(" Found ]") != std::string::npos) std::exchange(change, {})();
        return ScriptedDevice::waitKey(screen);
    }
};

// The search has been run on the catalogues as they were; when its line is no longer where the
// search found it, the pick says so and marks nothing.
TEST(MissionSearch, ALineARebuildHasMovedIsNotMarked) {
    struct Case {
        const char* rebuild;
        std::function<void(const test::TempDir& dir)> change;
    };
    const Case cases[] = {
        {"a line before it",
         [](const test::TempDir& d) {
             d.write("DOOMD-F.DAT", crlf({kBase, kDusk}));
         }},
        {"another line in its place", [](const test::TempDir& d) { d.write("DOOMD-F.DAT", crlf({kBase})); }},
        {"the catalogue gone", [](const test::TempDir& d) { std::filesystem::remove(d.path() / "DOOMD-F.DAT"); }},
    };
    for (const Case& c : cases) {
        // Rebuilt while the lines found are shown; the keys after Return, then the screen.
        auto pickAfterRebuild = [&](SearchHarness& h, const std::vector<std::string>& after) {
            ChangingDevice device;
            Context ctx{h.state, h.screen, device, h.disk};
            device.change = [&] { c.change(h.dir); };
            for (const std::string& key : search("dusk") + std::vector<std::string>{kEnterKey} + after)
                device.queue(key);
            return h.run({}, &ctx);
        };
        SearchHarness h;
        auto expected = h.files();
        expected.erase("DOOMD-F.DAT");
        EXPECT_FALSE(pickAfterRebuild(h, {})) << c.rebuild;
        EXPECT_NE(h.screen.renderText().find("[ Line Moved ]"), std::string::npos) << c.rebuild;
        auto after = h.files();
        const std::string rebuilt = after["DOOMD-F.DAT"];
        after.erase("DOOMD-F.DAT");
        EXPECT_EQ(after, expected) << c.rebuild;
        EXPECT_EQ(rebuilt.find('*'), std::string::npos) << c.rebuild << ": nothing marked";

        SearchHarness back;
        EXPECT_FALSE(pickAfterRebuild(back, {"x"})) << c.rebuild;
        EXPECT_NE(back.screen.renderText().find("[ Mission Description ]"), std::string::npos)
            << c.rebuild << ": back in the list";
        EXPECT_EQ(back.screen.renderText().find("Line Moved"), std::string::npos) << c.rebuild;
    }
}

TEST(MissionSearch, CtrlFFromAnEmptyGroupsPanel) {
    SearchHarness h;
    h.dir.write("DOOM1-9.DAT", "");
    h.pick.file = "DOOM1-9.DAT";
    ASSERT_TRUE(h.run(search("crypt") + std::vector<std::string>{kEnterKey}));
    EXPECT_EQ(h.entry, Entry::Chosen);
    EXPECT_EQ(h.dir.read("DOOMA-C.DAT"), crlf({kBase, marked(kCrypt), kCanyon}));
    EXPECT_EQ(h.state.launch.groupCdDir, "WADS-A-C\\");

    SearchHarness back;
    back.dir.write("DOOM1-9.DAT", "");
    back.pick.file = "DOOM1-9.DAT";
    const auto files = back.files();
    ASSERT_FALSE(back.run({kFind, "c", kEscapeKey}));
    EXPECT_NE(back.screen.rowBytes(13).find("Hit Ctrl+F to search every list"), std::string::npos) << "the panel again";
    ASSERT_TRUE(back.run({kFind, kEscapeKey, "x"}));
    EXPECT_EQ(back.entry, Entry::ListEmpty);
    EXPECT_EQ(back.files(), files);

    // A list of its game's only catalogue, and one with no game to search, take Ctrl+F as any key.
    for (const GameRow* game : {&gameRow(5), static_cast<const GameRow*>(nullptr)}) {
        SearchHarness other;
        other.dir.write("WOLF.DAT", "");
        other.pick = {.file = "WOLF.DAT", .title = "WOLFENSTEIN!", .searched = game};
        ASSERT_TRUE(other.run({kFind}));
        EXPECT_EQ(other.entry, Entry::ListEmpty);
        EXPECT_NE(other.screen.rowBytes(13).find("Hit any key to go back."), std::string::npos);
    }
}

TEST(MissionSearch, TheLinesFoundShowTheirGroups) {
    SearchHarness h;
    h.run(search("gothic"));
    EXPECT_TRUE(test::matchesGolden(h.screen, "mission_search_found"));
    EXPECT_NE(h.screen.rowText(12).find("A-C     BLACK CRYPT - Single GOTHIC map"), std::string::npos);
    EXPECT_NE(h.screen.rowText(13).find("D-F     DUSKFALL - Gothic town at sunset"), std::string::npos);
    EXPECT_NE(h.screen.rowText(14).find("COMBOS  PACK - Two gothic maps"), std::string::npos);
}

// More lines than the search keeps: the list says so on a last line that picks nothing.
TEST(MissionSearch, ALastLineSaysMoreWereFound) {
    SearchHarness h;
    std::vector<std::string> many;
    many.reserve(1001);
    for (int k = 0; k < 1001; ++k) many.push_back(missionLine("M.ZIP", ' ', "Many gothic maps", {"M.WAD"}));
    h.dir.write("DOOMG-I.DAT", crlf(many));
    const auto files = h.files();
    EXPECT_FALSE(h.run(search("gothic") + std::vector<std::string>{kEndKey, kEnterKey}));
    EXPECT_NE(h.screen.renderText().find("1000+ Found"), std::string::npos);
    EXPECT_NE(h.screen.rowText(20).find("More were found than these 1000: add a word to find fewer."),
              std::string::npos)
        << h.screen.renderText();
    EXPECT_EQ(h.files(), files) << "Return on it chose nothing";
}

// However long a description and its group, the line stays within the list's widest.
TEST(FoundLines, TheGroupBesideTheDescriptionWithinTheBox) {
    const std::string longest(84, 'w');
    auto hit = [](const std::string& group, const std::string& description) {
        return SearchHit{{"X.DAT", group, {}}, 1, missionLine("X.ZIP", ' ', description, {"X.WAD"})};
    };
    struct Case {
        const char* what;
        SearchResult result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a group's line cut",
         {{hit("COMBOS", longest), hit("A-C", "short")}, false},
         {"", "COMBOS  " + std::string(64, 'w'), "A-C     short"}},
        {"one catalogue's whole shown description", {{hit("", longest)}, false}, {"", std::string(70, 'w')}},
        {"more found",
         {{hit("1-9", "one")}, true},
         {"", "1-9  one", "More were found than these 1: add a word to find fewer."}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = foundLines(c.result);
        EXPECT_EQ(lines, c.lines) << c.what;
        const ListItems items(lines);
        const PickPlace place = pickListPlace(items, -1, -1);
        EXPECT_GE(place.left, 1) << c.what;
        EXPECT_LE(place.right, 80) << c.what;
    }
}

// Ctrl+F ends a pick list as a key its caller sees, on the line and page it stood on; "/" stays
// a first letter.
TEST(PickListFind, CtrlFEndsTheListOnItsLine) {
    MenuHarness h;
    std::vector<std::string> lines(1);
    for (int k = 1; k <= 40; ++k) lines.push_back((k == 30 ? "/" : "L") + std::to_string(k));
    const ListItems items(lines);
    MarkList marks;
    h.keys({extendedKey(ScanCode::PgDn), extendedKey(ScanCode::PgDn), kDown, kFind});
    const PickResult r = flexMenu(h.ctx, items, {-1, -1, 0x4E, 15, "List"}, marks);
    EXPECT_EQ(r.end, PickEnd::Find);
    EXPECT_EQ(r.line, 29);
    EXPECT_EQ(r.firstShown, 16);
    h.keys({"/", kFind});
    const PickResult slash = flexMenu(h.ctx, items, {-1, -1, 0x4E, 15, "List"}, marks);
    EXPECT_EQ(slash.end, PickEnd::Find);
    EXPECT_EQ(slash.line, 30);
}

}  // namespace
}  // namespace zeph
