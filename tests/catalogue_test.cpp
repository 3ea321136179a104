#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

#include "catalogue_lines.hpp"
#include "catalogue_reference.hpp"
#include "control/catalogue.hpp"
#include "screen_fixture.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/dos_error.hpp"

namespace zeph {
namespace {

// The game of a short name, as the pick would have handed it down; none for another name.
const GameRow* rowNamed(const std::string& shortName) {
    for (int number = 1; number <= kGames; ++number) {
        if (gameRow(number).shortName == shortName) return &gameRow(number);
    }
    // Callers store the pointer as the launch's game, so a misspelt name in a case would leave no
    // game there.
    return nullptr;
}

using test::crlf;
using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kF1;
using test::MenuHarness;
using test::missionLine;

// A line exists only once its ending has been read: in the case with a tail, the tail adds nothing
// to the count of 2. CR LF is one ending, while two endings in a row make an empty line that does
// count.
TEST(CatalogueIndex, CountsLineEndsOfEveryKindButNotAnUnendedLastLine) {
    struct Case {
        const char* name;
        std::string text;
        int count;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\nc\r\n", 3},
        {"LF alone", "a\nb\n", 2},
        {"CR alone", "a\rb\r", 2},
        {"mixed", "a\r\nb\nc\rd\r\n", 4},
        {"last line without an ending", "a\r\nb\r\ntail", 2},
        {"empty lines count", "\r\n\r\n", 2},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write("CAT.DAT", c.text);
        // The file was written as CAT.DAT and is asked for in lower case, so the disk must find
        // names whatever their case.
        CatalogueIndex index(h.disk, "cat.dat");
        EXPECT_EQ(index.count(), c.count) << c.name;
    }
}

TEST(CatalogueIndex, DescriptionsAreTrimmedAndCutAndMarksRead) {
    MenuHarness h;
    // 84 characters fill the description's columns completely; the index shows 70 of them at most.
    const std::string longText(84, 'L');
    h.dir.write("CAT.DAT",
                crlf({missionLine("ONE.ZIP", ' ', "  First mission   ", {"ONE.WAD"}),
                      missionLine("TWO.ZIP", '*', longText, {"TWO.WAD"}), "SHORT.ZIP"}) +
                    "\n" + missionLine("3.ZIP", ' ', "third", {}));
    CatalogueIndex index(h.disk, "CAT.DAT");
    // The lone LF after the CR LF of SHORT.ZIP ends an empty fourth line. The line of 3.ZIP has no
    // ending and is not counted.
    ASSERT_EQ(index.count(), 4);
    // Blanks in front stay and those behind go, while firstNonBlank looks past the ones in front.
    EXPECT_EQ(index.description(1), "  First mission");
    EXPECT_EQ(index.firstNonBlank(1), 'F');
    EXPECT_EQ(index.description(2), std::string(70, 'L'));
    // SHORT.ZIP is 9 characters long and ends before the description starts in column 15, so the
    // description is empty and its first character is the null character.
    EXPECT_EQ(index.description(3), "");
    EXPECT_EQ(index.firstNonBlank(3), '\0');
    EXPECT_FALSE(index.played(1));
    EXPECT_TRUE(index.played(2));
    EXPECT_EQ(index.longestDescription(), 70);
    EXPECT_EQ(index.line(3), "SHORT.ZIP");
}

TEST(CatalogueIndex, ChunkBoundariesDoNotSplitLines) {
    MenuHarness h;
    // Lines of 241 bytes; a line end falls across the 1 MiB read boundary somewhere.
    std::vector<std::string> lines;
    lines.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        lines.push_back(missionLine("M" + std::to_string(i) + ".ZIP", i % 7 ? ' ' : '*',
                                    "Mission number " + std::to_string(i), {"A.WAD"}));
    const std::string text = crlf(lines);
    ASSERT_GT(text.size(), 1u << 20);
    h.dir.write("BIG.DAT", text);
    CatalogueIndex index(h.disk, "BIG.DAT");
    ASSERT_EQ(index.count(), 10000);
    for (int i = 1; i <= 10000; ++i) {
        EXPECT_EQ(index.line(i), lines[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_EQ(index.played(i), (i - 1) % 7 == 0) << i;
    }
}

// Every shape of line end across every block and part boundary: the index of a reading in
// pieces of a few bytes on several threads is the one a single plain pass gives.
TEST(CatalogueIndex, ReadingInPartsAndBlocksGivesTheSameIndex) {
    const std::string a = missionLine("A.ZIP", '*', "  alpha  ", {"A.WAD"});
    const std::string b = missionLine("B.ZIP", ' ', std::string(84, 'B'), {"B.WAD"});
    std::string garbage;
    // 7919 is odd, so 256 steps in a row give each byte value once. The garbage therefore holds
    // CR, LF and zero bytes at many places.
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
    struct Case {
        const char* name;
        std::string text;
    };
    // Some cases aim at one rule. The unended b has a description of 70 characters, yet the
    // longest must stay 7, that of a. The line of 100 kB spans many blocks and must still be kept
    // to its first kilobyte.
    const Case cases[] = {
        {"CR LF", crlf({a, b, a, "", b})},
        {"LF alone", a + "\n" + b + "\n\n" + a + "\n"},
        {"CR alone", a + "\r" + b + "\r\r" + a + "\r"},
        {"mixed and CR CR LF", a + "\r\r\n" + b + "\n\r" + a + "\r\n\n" + b},
        {"short lines", "X\r\nYY\rZZZ\n\r\n*\r\n            *\r\n"},
        {"a final line without an end", crlf({a, b}) + std::string(500, 'T')},
        {"whose description is not the longest", crlf({a, a, a}) + b},
        {"a line of 100 kB", crlf({a, std::string(100000, 'W'), b})},
        {"binary garbage", garbage},
        {"empty", ""},
    };
    // Each pair is the number of parts and the bytes in a block. Blocks of one byte separate every
    // CR from its LF; 7, 13 and 97 make the boundaries drift through the lines; the first pair
    // reads these files in one piece.
    const CatalogueLoad loads[] = {{1, 1 << 20}, {3, 1}, {4, 7}, {5, 13}, {2, 97}, {8, 4096}};
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write("CAT.DAT", c.text);
        for (const CatalogueLoad& load : loads) {
            const CatalogueIndex index(h.disk, "CAT.DAT", load);
            // The result is the text of the first difference, so comparing it with an empty string
            // makes a failure say which line and field went wrong.
            EXPECT_EQ(test::differenceFromReference(index, c.text), "")
                << c.name << ", " << load.parts << " parts of blocks of " << load.blockBytes;
        }
    }
}

// Another program may shorten a catalogue while its list is shown: what is gone reads as empty,
// and a line that is gone is not marked, the file left as that program left it.
TEST(CatalogueIndex, ACatalogueShortenedWhileShownIsNeitherACrashNorMarked) {
    MenuHarness h;
    std::vector<std::string> lines;
    lines.reserve(2000);
    for (int i = 0; i < 2000; ++i) lines.push_back(missionLine("M" + std::to_string(i) + ".ZIP", ' ', "mission", {}));
    h.dir.write("CAT.DAT", crlf(lines));
    CatalogueIndex index(h.disk, "CAT.DAT", {4, 4096});
    ASSERT_EQ(index.count(), 2000);
    ASSERT_EQ(::truncate((h.dir.path() / "CAT.DAT").c_str(), 1000), 0);
    EXPECT_EQ(index.description(1500), "");
    EXPECT_EQ(index.line(1500), "");
    markCatalogueLine(h.disk, "CAT.DAT", index, 1500);
    EXPECT_EQ(h.dir.read("CAT.DAT"), crlf(lines).substr(0, 1000));
    EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"CAT.DAT"}));
}

// A file of nothing but line ends is refused once its parts have found more lines than an index
// holds, whatever their number and however the file is split; one line fewer is a catalogue.
TEST(CatalogueIndex, MoreLinesThanAnIndexHoldsAreRefusedEarly) {
    MenuHarness h;
    h.dir.write("EMPTY.DAT", std::string(100000, '\n'));
    // Exactly as many lines as the limit of 1000 given below, which must still be accepted.
    h.dir.write("ENOUGH.DAT", std::string(1000, '\n'));
    // The third value is the most lines an index may hold. With several parts no single one sees
    // the whole count, so the limit has to work on their sum.
    for (const CatalogueLoad& load :
         {CatalogueLoad{1, 4096, 1000}, CatalogueLoad{4, 4096, 1000}, CatalogueLoad{8, 97, 1000}}) {
        try {
            const CatalogueIndex index(h.disk, "EMPTY.DAT", load);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << index.count() << " lines taken in " << load.parts << " parts";
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), static_cast<int>(DosError::TooManyFiles));
            EXPECT_NE(std::string(failure.what()).find("more than 1000 lines"), std::string::npos) << failure.what();
        }
        EXPECT_EQ(CatalogueIndex(h.disk, "ENOUGH.DAT", load).count(), 1000);
    }
    // A line of gigabytes reads as its first kilobyte.
    ASSERT_EQ(::truncate((h.dir.path() / "ENOUGH.DAT").c_str(), 0), 0);
    h.dir.write("LONG.DAT", "X.ZIP\r\n");
    // Lengthening a file this way fills it with zero bytes, usually without taking up the disk
    // space. The zeros contain no line end, so they make one huge second line.
    ASSERT_EQ(::truncate((h.dir.path() / "LONG.DAT").c_str(), std::int64_t{3} << 30), 0);
    {
        // The block closes the stream, so the line ending is in the file before the index reads
        // it.
        std::ofstream append(h.dir.path() / "LONG.DAT", std::ios::binary | std::ios::app);
        append << "\r\n";
    }
    const CatalogueIndex index(h.disk, "LONG.DAT", {1, 1 << 20, 1000});
    ASSERT_EQ(index.count(), 2);
    EXPECT_EQ(index.length(2), (std::uint64_t{3} << 30) - 7);
    EXPECT_EQ(index.line(2).size(), kMostLineBytes);
}

struct MarkCase {
    const char* name;
    std::string before;
    // Counted from 1, as the index counts.
    int line;
    std::string after;
};

TEST(MarkCatalogueLine, ChangesOnlyColumn13OfTheChosenLine) {
    const std::string a = missionLine("A.ZIP", ' ', "alpha", {"A.WAD"});
    const std::string b = missionLine("B.ZIP", ' ', "bravo", {"B.WAD"});
    std::string bMarked = b;
    bMarked[12] = '*';
    // A line too short for a mark is filled with blanks up to column 12: X.ZIP gets 7 of them and
    // then the asterisk, an empty line gets 12. Such a file grows, so the lines after it move, and
    // they must arrive unchanged with their own endings.
    const MarkCase cases[] = {
        {"second line", crlf({a, b, a}), 2, crlf({a, bMarked, a})},
        {"already marked", crlf({a, bMarked}), 2, crlf({a, bMarked})},
        {"LF endings kept", a + "\n" + b + "\n", 2, a + "\n" + bMarked + "\n"},
        {"mixed endings kept", a + "\r" + b + "\r\n" + a + "\n", 2, a + "\r" + bMarked + "\r\n" + a + "\n"},
        {"unended last line kept", crlf({a, b}) + "tail without end", 1,
         crlf({std::string(a).replace(12, 1, "*"), b}) + "tail without end"},
        {"short line padded", "X.ZIP\r\n" + crlf({b}), 1, "X.ZIP       *\r\n" + crlf({b})},
        {"empty line padded", "\r\n" + crlf({b}), 1, "            *\r\n" + crlf({b})},
    };
    for (const MarkCase& c : cases) {
        MenuHarness h;
        h.dir.write("CAT.DAT", c.before);
        {
            // The block ends the index before the file is read back and the directory listed.
            CatalogueIndex index(h.disk, "CAT.DAT");
            markCatalogueLine(h.disk, "CAT.DAT", index, c.line);
        }
        EXPECT_EQ(h.dir.read("CAT.DAT"), c.after) << c.name;
        EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"CAT.DAT"})) << c.name << ": no TEMP.DAT left";
    }
}

// A mark never undoes anything: what a rebuild wrote while the list was shown stays, and of two
// zephs marking one catalogue, both marks stay.
TEST(MarkCatalogueLine, MarksTheCatalogueAsItIsNowNotAsItWasShown) {
    const std::string a = missionLine("A.ZIP", ' ', "alpha", {"A.WAD"});
    const std::string b = missionLine("B.ZIP", ' ', "bravo", {"B.WAD"});
    const std::string c = missionLine("C.ZIP", ' ', "charlie", {"C.WAD"});
    const std::string bRetitled = missionLine("B.ZIP", ' ', "bravo, a new title", {"B.WAD"});
    const std::string bOtherFiles = missionLine("B.ZIP", ' ', "bravo", {"B2.WAD"});
    // Takes its own copy of the line, so a, b and c stay unmarked for the other cases.
    auto marked = [](std::string line) { return line.replace(12, 1, "*"); };
    struct Case {
        const char* what;
        std::string rebuilt, after;
    };
    const Case cases[] = {
        {"lines added before it", crlf({c, a, b}), crlf({c, a, marked(b)})},
        {"its title changed", crlf({a, bRetitled, c}), crlf({a, marked(bRetitled), c})},
        {"it is gone", crlf({a, c}), crlf({a, c})},
        {"its files changed: another line", crlf({bOtherFiles, a}), crlf({bOtherFiles, a})},
        {"LF endings", a + "\n" + c + "\n" + b + "\n", a + "\n" + c + "\n" + marked(b) + "\n"},
    };
    for (const Case& k : cases) {
        MenuHarness h;
        h.dir.write("CAT.DAT", crlf({a, b}));
        CatalogueIndex index(h.disk, "CAT.DAT");
        h.dir.write("NEW.DAT", k.rebuilt);
        // Renaming puts a new file in the old one's place, as a rebuild would, while the index was
        // built from the file before it.
        std::filesystem::rename(h.dir.path() / "NEW.DAT", h.dir.path() / "CAT.DAT");
        markCatalogueLine(h.disk, "CAT.DAT", index, 2);
        EXPECT_EQ(h.dir.read("CAT.DAT"), k.after) << k.what;
        EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"CAT.DAT"})) << k.what;
    }
    MenuHarness h;
    h.dir.write("CAT.DAT", crlf({a, b, c}));
    // Both indexes are built before either marks, so the second has not seen the first one's mark.
    // Writing back the lines as it saw them would erase that mark.
    CatalogueIndex first(h.disk, "CAT.DAT"), second(h.disk, "CAT.DAT");
    markCatalogueLine(h.disk, "CAT.DAT", first, 1);
    markCatalogueLine(h.disk, "CAT.DAT", second, 3);
    EXPECT_EQ(h.dir.read("CAT.DAT"), crlf({marked(a), b, marked(c)})) << "two zephs: both marks stay";
}

TEST(MarkCatalogueLine, AStaleOrPlantedTempFileIsNeverWrittenThrough) {
    MenuHarness h;
    const std::string a = missionLine("A.ZIP", ' ', "alpha", {"A.WAD"});
    h.dir.write("CAT.DAT", crlf({a}));
    h.dir.write("precious.txt", "keep me");
    // Marking uses a temporary file of this name. Opening it as it stands would follow the link
    // and overwrite precious.txt, so the link itself has to go first.
    ASSERT_EQ(::symlink((h.dir.path() / "precious.txt").c_str(), (h.dir.path() / "TEMP.DAT").c_str()), 0);
    CatalogueIndex index(h.disk, "CAT.DAT");
    markCatalogueLine(h.disk, "CAT.DAT", index, 1);
    EXPECT_EQ(h.dir.read("precious.txt"), "keep me");
    EXPECT_EQ(h.dir.read("CAT.DAT")[12], '*');
    // The link is gone as well: only the catalogue and the untouched file remain.
    EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"CAT.DAT", "precious.txt"}));
}

TEST(MarkCatalogueLine, AFailedWriteLeavesTheCatalogueAsItWas) {
    MenuHarness h;
    const std::string original = crlf({missionLine("A.ZIP", ' ', "alpha", {"A.WAD"})});
    h.dir.write("CAT.DAT", original);
    // A folder that is not empty stands where the temporary file must go. Its name in lower case
    // still collides, because the disk does not tell cases apart.
    std::filesystem::create_directories(h.dir.path() / "temp.dat" / "blocked");  // cannot be removed
    CatalogueIndex index(h.disk, "CAT.DAT");
    EXPECT_THROW(markCatalogueLine(h.disk, "CAT.DAT", index, 1), DosFailure);
    // The new text must be complete elsewhere before the catalogue is replaced, so a failure on
    // the way leaves every byte as it was.
    EXPECT_EQ(h.dir.read("CAT.DAT"), original);
}

struct PickerHarness : MenuHarness {
    // The base is built before this body runs, so its directory and state are ready for the
    // catalogue and the menu number. Keys are queued by each test before it calls the picker,
    // which reads them from the harness.
    PickerHarness(const std::string& catalogue, const std::string& text) : pick{catalogue, "DOOM!"} {
        dir.write(catalogue, text);
        state.currentMenu = static_cast<HelpContext>(5);
    }
    CataloguePick pick;
};

TEST(PickDescription, ShowsTheCatalogueAndMarksTheChosenLine) {
    const std::string a = missionLine("A.ZIP", ' ', "Alpha base", {"A.WAD"});
    const std::string b = missionLine("B.ZIP", '*', "Bravo moon", {"B.WAD"});
    const std::string c = missionLine("C.ZIP", ' ', "Charlie station", {"C.WAD"});
    PickerHarness h("DOOMA-C.DAT", crlf({a, b, c}));
    h.keys({kDown, kDown, kEnterKey});
    EXPECT_EQ(pickDescription(h.ctx, h.pick).number, 3);
    std::string cMarked = c;
    cMarked[12] = '*';
    EXPECT_EQ(h.dir.read("DOOMA-C.DAT"), crlf({a, b, cMarked}));
    EXPECT_TRUE(test::matchesGolden(h.screen, "picker"));
    // A screen attribute is the background times 16 plus the foreground: 15 is white on 0, black,
    // and 78 is 4 * 16 + 14, yellow on red. Row 14 shows the chosen third line, row 13 the one
    // above it.
    EXPECT_EQ(h.screen.attrAt(14, 40), 15) << "the highlight is white on black";
    EXPECT_EQ(h.screen.attrAt(13, 40), 78) << "the list is in the panel colours";
}

// After the help the list opens again on its first line, as it always has.
TEST(PickDescription, AfterTheHelpTheListStartsAgainOnLineOne) {
    const std::string a = missionLine("A.ZIP", ' ', "Alpha base", {"A.WAD"});
    const std::string b = missionLine("B.ZIP", ' ', "Bravo moon", {"B.WAD"});
    PickerHarness h("DOOMA-C.DAT", crlf({a, b}));
    h.dir.write("ZEPH.HLP", "");
    h.keys({kDown, kF1, kEscapeKey, kEnterKey});
    EXPECT_EQ(pickDescription(h.ctx, h.pick).number, 1);
}

TEST(PickDescription, EscapeLeavesTheFileUntouched) {
    const std::string text = crlf({missionLine("A.ZIP", ' ', "Alpha", {"A.WAD"})});
    PickerHarness h("WOLF.DAT", text);
    h.keys({kEscapeKey});
    // Number 0 means that nothing was chosen; real lines start at 1.
    EXPECT_EQ(pickDescription(h.ctx, h.pick).number, 0);
    EXPECT_EQ(h.dir.read("WOLF.DAT"), text);
    EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"WOLF.DAT"}));
}

// Every kind of catalogue refuses a line that would hand DOS a program, a device or one of the
// collection's own files, before anything is marked or written.
TEST(PickDescription, ARefusedLineIsNeitherMarkedNorLaunched) {
    struct Case {
        const char* what;
        const char* catalogue;
        std::string line;
        void (*pick)(Context& ctx, const CataloguePick& pick);
    };
    const auto mission = [](Context& ctx, const CataloguePick& pick) { readChosenEntry(ctx, pick); };
    const auto addOn = [](Context& ctx, const CataloguePick& pick) { pickAddOn(ctx, pick); };
    const auto solution = [](Context& ctx, const CataloguePick& pick) {
        readChosenEntry(ctx, pick, checkSolutionLine);
    };
    const Case cases[] = {
        {"a program beside DOOM2", "DOOM2A-C.DAT", missionLine("A.ZIP", ' ', "Alpha", {"A.WAD", "DOOM2.COM"}), mission},
        {"our cleanup in a combination", "COMBOS2.DAT", missionLine("B.ZIP", ' ', "Bravo", {"B.WAD", "CLEANUP.BAT"}),
         mission},
        {"a device as the archive", "HERETIC.DAT", missionLine("MSCD001.ZIP", ' ', "Charlie", {"C.WAD"}), mission},
        {"a program as music", "MUSIC1.DAT", addOnLine("TUNES.ZIP", ' ', "Tunes", "MUSIC\\DOOM", "DOOM.EXE"), addOn},
        {"our settings as a sound", "SOUNDS2.DAT", addOnLine("BOOM.ZIP", ' ', "Boom", "SOUNDS", "DRIVES.DAT"), addOn},
        {"our PLAYIT.BAT from a solution", "SOLVES.DAT", missionLine("HINTS.ZIP", ' ', "Hints", {"PLAYIT.BAT"}),
         solution},
        {"a plain solution that is a program", "SOLVES.DAT", missionLine("PKUNZIP.EXE", ' ', "Hints", {}), solution},
    };
    for (const Case& c : cases) {
        const std::string text = crlf({c.line});
        PickerHarness h(c.catalogue, text);
        h.keys({kEnterKey});
        try {
            c.pick(h.ctx, h.pick);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 52) << c.what;
        }
        EXPECT_EQ(h.dir.read(c.catalogue), text) << c.what << ": nothing marked";
        EXPECT_EQ(h.dir.names(), (std::vector<std::string>{c.catalogue})) << c.what << ": nothing written";
    }
}

// An empty list has its panel instead of a pick list: whatever the key, it only goes back.
TEST(PickDescription, OnAnEmptyListAnyKeyGoesBackWithNothingChosen) {
    const std::string keys[] = {kEnterKey, extendedKey(ScanCode::AltQ), kF1, extendedKey(ScanCode::End), "x",
                                kEscapeKey};
    for (const std::string& key : keys) {
        PickerHarness h("SOLVES.DAT", "");
        h.keys({key, kEnterKey});
        const ChosenLine chosen = pickDescription(h.ctx, h.pick);
        EXPECT_EQ(chosen.number, 0);
        EXPECT_TRUE(chosen.listEmpty);
        EXPECT_EQ(h.device.keysLeft(), 1u) << "one key, whichever, leaves the panel";
        EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"SOLVES.DAT"}));
        EXPECT_EQ(h.dir.read("SOLVES.DAT"), "");
    }
}

TEST(ReadChosenEntry, SplitsTheLineIntoTheLaunchRequest) {
    const std::vector<std::string> ten = {"F1.WAD", "F2.WAD", "F3.WAD", "F4.WAD", "F5.WAD",
                                          "F6.WAD", "F7.WAD", "F8.WAD", "F9.WAD", "F10.WAD"};
    struct Case {
        std::string game;
        std::string line;
        std::string archive;
        std::string stem;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"DOOM", missionLine("MISSION.ZIP", ' ', "d", ten), "MISSION.ZIP", "MISSION.", ten},
        {"HERETIC",
         missionLine("HMAP.ZIP", ' ', "h", ten),
         "HMAP.ZIP",
         "HMAP.",
         {"F1.WAD", "F2.WAD", "F3.WAD", "F4.WAD", "", "", "", "", "", ""}},
        {"DOOM2",
         missionLine("ONE.ZIP", ' ', "o", {"ONLY.WAD"}),
         "ONE.ZIP",
         "ONE.",
         {"ONLY.WAD", "", "", "", "", "", "", "", "", ""}},
        {"TRIAD",
         missionLine("AB", ' ', "short", {"AB.RTL"}),
         "AB",
         "",
         {"AB.RTL", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        PickerHarness h("CAT.DAT", crlf({missionLine("X.ZIP", ' ', "first", {"X.WAD"}), c.line}));
        h.state.launch.game = rowNamed(c.game);
        h.keys({kDown, kEnterKey});
        readChosenEntry(h.ctx, h.pick);
        EXPECT_EQ(h.state.launch.line.archive, c.archive) << c.game;
        EXPECT_EQ(h.state.launch.line.stem, c.stem) << c.game;
        for (std::size_t k = 1; k <= 10; ++k)
            EXPECT_EQ(h.state.launch.line.files[k], c.names[k - 1]) << c.game << " " << k;
    }
}

TEST(ReadChosenAddOn, ReadsStemFolderAndFile) {
    PickerHarness h("MUSIC1.DAT",
                    crlf({test::addOnLine("TUNES.ZIP", ' ', "Loud tunes", "MUSIC\\DOOM", "TUNES.WAD"),
                          test::addOnLine("DUMMY.ZIP", ' ', "None", "MUSIC", "")}));
    h.keys({kEnterKey});
    h.state.launch.line.music = pickAddOn(h.ctx, h.pick).value();
    EXPECT_EQ(h.state.launch.line.music.stem, "TUNES.");
    EXPECT_EQ(h.state.launch.line.music.folder, "MUSIC\\DOOM");
    EXPECT_EQ(h.state.launch.line.music.file, "TUNES.WAD");
    h.keys({kDown, kEnterKey});
    h.state.launch.line.sound = pickAddOn(h.ctx, h.pick).value();
    EXPECT_EQ(h.state.launch.line.sound.stem, "DUMMY.");
    EXPECT_EQ(h.state.launch.line.sound.folder, "MUSIC");
    EXPECT_EQ(h.state.launch.line.sound.file, "");
    EXPECT_EQ(h.state.launch.line.music.file, "TUNES.WAD") << "the music stays";
}

}  // namespace
}  // namespace zeph
