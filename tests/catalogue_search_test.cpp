#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "catalogue_lines.hpp"
#include "catalogue_reference.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_search.hpp"
#include "utility/key_decoder.hpp"

namespace zeph {
namespace {

using test::crlf;
using test::Harness;
using test::missionLine;

const GameRow& doom2() { return *gameRowNamed("DOOM2"); }

std::vector<GameCatalogue> oneCatalogue() { return {{"CAT.DAT", "A-C", "WADS-A-C\\"}}; }

// The typed words found in one line of this description, alone in its catalogue.
bool findsIn(const std::string& line, const std::string& typed) {
    Harness h;
    h.dir.write("CAT.DAT", crlf({line}));
    return !searchCatalogues(h.disk, oneCatalogue(), typed).hits.empty();
}

TEST(CatalogueSearch, EveryWordInAnyOrderCaseAndAccentsAside) {
    struct Case {
        const char* name;
        std::string description;
        std::string typed;
        bool found;
    };
    const Case cases[] = {
        {"one word", "Gothic castle on the moon", "castle", true},
        {"part of a word", "Gothic castle on the moon", "cast", true},
        {"every word, in another order", "Gothic castle on the moon", "moon gothic", true},
        {"one word missing", "Gothic castle on the moon", "moon lava", false},
        {"capitals typed", "gothic castle", "CASTLE", true},
        {"capitals written", "GOTHIC CASTLE", "castle", true},
        {"blanks around and between", "Gothic castle", "   castle    gothic  ", true},
        {"a written accent", "Ch\x83teau d'\x90t\x82", "chateau ete", true},  // Château d'Été
        {"a typed accent", "Chateau d'ete", "ch\x83teau \x90T\x82", true},
        {"capital accent to small accent", "\x90L\x90GIE", "\x82l\x82gie", true},  // ÉLÉGIE
        {"an accent is not another letter", "Chateau", "chotea\x82", false},
        {"a sign folds to no letter",
         "Price \x9C"
         "5",
         "?5", false},  // £ stays £
        {"the sign itself",
         "Price \x9C"
         "5",
         "\x9C"
         "5",
         true},
        {"words must not join across a blank", "castle moon", "castlemoon", false},
        {"nothing typed", "Gothic castle", "   ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findsIn(missionLine("M.ZIP", ' ', c.description, {"M.WAD"}), c.typed), c.found) << c.name;
    }
}

TEST(CatalogueSearch, LooksOnlyInsideTheDescriptionsColumns) {
    const std::string start = missionLine("M.ZIP", ' ', "castle" + std::string(78, '.'), {});
    const std::string end = missionLine("M.ZIP", ' ', std::string(78, '.') + "castle", {});
    const std::string across = missionLine("M.ZIP", ' ', std::string(80, '.') + "cast", {}) + "le";
    struct Case {
        const char* name;
        std::string line;
        bool found;
    };
    const Case cases[] = {
        {"at column 15", start, true},
        {"ending at column 98", end, true},
        {"running past column 98", across, false},
        {"in the archive's name only", missionLine("CASTLE.ZIP", ' ', "Moon base", {"M.WAD"}), false},
        {"in a file name only", missionLine("M.ZIP", ' ', "Moon base", {"CASTLE.WAD"}), false},
        {"in the archive's name and the description",
         missionLine("CASTLE.ZIP", ' ', "A castle on the moon", {"CASTLE.WAD"}), true},
        {"across the mark's column", "CAS         *castle", false},
        {"a line too short for a description", "CASTLE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(findsIn(c.line, "castle"), c.found) << c.name;
}

TEST(CatalogueSearch, AnEAccentTypedAsUtf8IsTheFieldsCodePage437) {
    // The field editor's text comes from the key decoder: é typed in a UTF-8 terminal is 0x82.
    KeyDecoder decoder;
    decoder.feed(
        "\xc3\xa9"
        "den");
    std::string typed, key;
    while (decoder.next(key)) typed += key;
    Harness h;
    h.dir.write("CAT.DAT",
                crlf({missionLine("A.ZIP", ' ', "Garden of EDEN", {}), missionLine("B.ZIP", ' ', "Hell", {}),
                      missionLine("C.ZIP", ' ',
                                  "\x90"
                                  "den lost",
                                  {})}));
    const SearchResult result = searchCatalogues(h.disk, oneCatalogue(), typed);
    ASSERT_EQ(result.hits.size(), 2u);
    EXPECT_EQ(result.hits[0].number, 1);
    EXPECT_EQ(result.hits[1].number, 3);
}

// A catalogue of lines of every kind: any line end, short and empty lines, lines of kilobytes,
// the words in every field and case, and an unended last line.
std::string mixedCatalogue(std::mt19937& random) {
    const char* words[] = {"castle", "CASTLE", "C\x84stle", "moon", "Moon", "lava", "imp", "t\x82mple", "base"};
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string text;
    for (int n = 0; n < 250; ++n) {
        const unsigned kind = random() % 20;
        std::string line;
        if (kind == 0) {
            line = std::string(random() % 16, 'x');
        } else if (kind == 1) {
            for (unsigned k = 0, most = 150 + random() % 600; k < most; ++k) line += words[random() % 9];
        } else {
            std::string description;
            for (unsigned k = 0, most = random() % 12; k < most; ++k)
                description += std::string(words[random() % 9]) + " ";
            const std::string archive = random() % 5 == 0 ? "CASTLE.ZIP" : "M" + std::to_string(n) + ".ZIP";
            line = missionLine(archive, random() % 4 == 0 ? '*' : ' ', description, {words[random() % 9]});
        }
        text += line + ends[random() % 3];
    }
    return text + missionLine("LAST.ZIP", ' ', "castle moon lava imp", {});
}

// What the search must find, worked out the plain way, line by line.
std::vector<std::pair<int, std::string>> expectedHits(const std::string& bytes, const std::string& typed) {
    const std::vector<std::string> words = searchWords(typed);
    std::vector<std::pair<int, std::string>> hits;
    const std::vector<test::ReferenceLine> lines = test::referenceLines(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& text = lines[n].text;
        const std::string description = text.size() > 14 ? foldedForSearch(text.substr(14, 84)) : "";
        bool all = true;
        for (const std::string& word : words) all = all && description.find(word) != std::string::npos;
        if (all) hits.emplace_back(static_cast<int>(n) + 1, text.substr(0, kMostLineBytes));
    }
    return hits;
}

TEST(CatalogueSearch, FindsWhatALineByLineReadingFindsWhateverTheBlocks) {
    std::mt19937 random(31);
    const char* searches[] = {"castle", "moon castle", "LAVA imp", "e", "t\x90mple base", "castlecastle"};
    for (int catalogue = 0; catalogue < 3; ++catalogue) {
        Harness h;
        const std::string bytes = mixedCatalogue(random);
        h.dir.write("CAT.DAT", bytes);
        for (const char* typed : searches) {
            const auto expected = expectedHits(bytes, typed);
            for (std::size_t block : {std::size_t{1}, std::size_t{5}, std::size_t{16}, std::size_t{99},
                                      std::size_t{1000}, std::size_t{4096}, SearchBounds{}.blockBytes}) {
                const SearchResult result = searchCatalogues(h.disk, oneCatalogue(), typed, {100000, block});
                std::vector<std::pair<int, std::string>> found;
                for (const SearchHit& hit : result.hits) found.emplace_back(hit.number, hit.line);
                ASSERT_EQ(found, expected) << "catalogue " << catalogue << ", \"" << typed << "\", blocks of " << block;
                EXPECT_FALSE(result.more);
            }
        }
    }
}

TEST(CatalogueSearch, FindsAcrossTheLetterGroupsAndCombos) {
    Harness h;
    h.dir.write(
        "DOOM2A-C.DAT",
        crlf({missionLine("A.ZIP", ' ', "Red castle", {"A.WAD"}), missionLine("B.ZIP", ' ', "Blue base", {"B.WAD"}),
              missionLine("C.ZIP", ' ', "Castle red", {"C.WAD"})}));
    h.dir.write("doom2v-z.dat", crlf({missionLine("Z.ZIP", ' ', "RED CASTLE", {"Z.WAD"})}));
    h.dir.write("COMBOS2.DAT", crlf({missionLine("PAIR.ZIP", ' ', "Castle pair, red", {"P1.WAD", "P2.WAD"})}));
    h.dir.write("DOOMA-C.DAT", crlf({missionLine("D1.ZIP", ' ', "Red castle of DOOM", {"D1.WAD"})}));
    // The other groups' catalogues are missing, as in a collection that lacks them.
    const SearchResult result = searchCatalogues(h.disk, gameCatalogues(doom2()), "castle red");
    ASSERT_EQ(result.hits.size(), 4u);
    struct Expected {
        std::string file, group, groupCdDir;
        int number;
        std::string archive;
    };
    const Expected expected[] = {{"DOOM2A-C.DAT", "A-C", "WADS-A-C\\", 1, "A.ZIP"},
                                 {"DOOM2A-C.DAT", "A-C", "WADS-A-C\\", 3, "C.ZIP"},
                                 {"DOOM2V-Z.DAT", "V-Z", "WADS-V-Z\\", 1, "Z.ZIP"},
                                 {"COMBOS2.DAT", "COMBOS", "COMBOS\\", 1, "PAIR.ZIP"}};
    for (std::size_t k = 0; k < 4; ++k) {
        const SearchHit& hit = result.hits[k];
        EXPECT_EQ(hit.where.file, expected[k].file) << k;
        EXPECT_EQ(hit.where.group, expected[k].group) << k;
        EXPECT_EQ(hit.where.groupCdDir, expected[k].groupCdDir) << k;
        EXPECT_EQ(hit.number, expected[k].number) << k;
        EXPECT_EQ(lineField(hit.line, kArchiveField), expected[k].archive) << k;
    }
}

TEST(CatalogueSearch, AGameOfOneCatalogueHasNoGroup) {
    const GameRow& heretic = *gameRowNamed("HERETIC");
    const std::vector<GameCatalogue> list = gameCatalogues(heretic);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].file, heretic.catalogue);
    EXPECT_EQ(list[0].group, "");
    EXPECT_EQ(list[0].groupCdDir, "");
    EXPECT_EQ(gameCatalogues(doom2()).size(), kLetterGroups.size() + 1);
}

TEST(CatalogueSearch, KeepsItsBoundAndSaysMoreWereFound) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 5; ++n) lines.push_back(missionLine("M" + std::to_string(n) + ".ZIP", ' ', "castle", {}));
    Harness h;
    h.dir.write("DOOM2A-C.DAT", crlf({lines[0], lines[1], lines[2]}));
    h.dir.write("DOOM2D-F.DAT", crlf({lines[3], lines[4]}));
    struct Case {
        std::size_t most;
        std::size_t kept;
        bool more;
    };
    for (const Case c : {Case{3, 3, true}, Case{4, 4, true}, Case{5, 5, false}, Case{6, 5, false}}) {
        const SearchResult result = searchCatalogues(h.disk, gameCatalogues(doom2()), "castle", {c.most, 64});
        EXPECT_EQ(result.hits.size(), c.kept) << c.most;
        EXPECT_EQ(result.more, c.more) << c.most;
    }
}

TEST(CatalogueSearch, AHitMarksItsOwnCatalogueAtItsLine) {
    Harness h;
    const std::string other = crlf({missionLine("X.ZIP", ' ', "Lava lake", {"X.WAD"})});
    h.dir.write("DOOM2A-C.DAT", other);
    h.dir.write("DOOM2M-O.DAT",
                crlf({missionLine("M1.ZIP", ' ', "Lava pit", {"M1.WAD"}),
                      missionLine("M2.ZIP", ' ', "Moon of lava", {"M2.WAD"})}));
    const SearchResult result = searchCatalogues(h.disk, gameCatalogues(doom2()), "moon lava");
    ASSERT_EQ(result.hits.size(), 1u);
    const SearchHit& hit = result.hits[0];
    CatalogueIndex index(h.disk, hit.where.file);
    ASSERT_TRUE(stillReads(index, hit));
    markCatalogueLine(h.disk, hit.where.file, index, hit.number);
    EXPECT_EQ(h.dir.read("DOOM2M-O.DAT"),
              crlf({missionLine("M1.ZIP", ' ', "Lava pit", {"M1.WAD"}),
                    missionLine("M2.ZIP", '*', "Moon of lava", {"M2.WAD"})}));
    EXPECT_EQ(h.dir.read("DOOM2A-C.DAT"), other);
}

TEST(CatalogueSearch, AHitNoLongerReadsWhenItsCatalogueWasReplaced) {
    Harness h;
    const std::string moon = missionLine("M2.ZIP", ' ', "Moon", {"M2.WAD"});
    h.dir.write("CAT.DAT", crlf({missionLine("M1.ZIP", ' ', "Base", {}), moon}));
    const SearchHit hit = searchCatalogues(h.disk, oneCatalogue(), "moon").hits.at(0);
    struct Case {
        const char* name;
        std::string now;
        bool reads;
    };
    const Case cases[] = {
        {"as it was", crlf({missionLine("M1.ZIP", ' ', "Base", {}), moon}), true},
        {"a line before it",
         crlf({missionLine("M0.ZIP", ' ', "New", {}), missionLine("M1.ZIP", ' ', "Base", {}), moon}), false},
        {"shorter", crlf({moon}), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        h.dir.write("CAT.DAT", c.now);
        EXPECT_EQ(stillReads(CatalogueIndex(h.disk, "CAT.DAT"), hit), c.reads) << c.name;
    }
}

TEST(CatalogueSearch, AFolderInACataloguesPlaceIsPassedOverAsMissing) {
    Harness h;
    std::filesystem::create_directory(h.dir.path() / "DOOM2A-C.DAT");
    h.dir.write("DOOM2D-F.DAT", crlf({missionLine("D.ZIP", ' ', "Castle", {})}));
    const SearchResult result = searchCatalogues(h.disk, gameCatalogues(doom2()), "castle");
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].where.file, "DOOM2D-F.DAT");
}

TEST(CatalogueSearch, FindsNoLinePastTheMostAnIndexHolds) {
    const std::uint64_t most = CatalogueLoad{}.mostLines;
    const std::string found = missionLine("NEAR.ZIP", ' ', "castle", {});
    std::string bytes(most - 1, '\n');
    bytes += found + "\n" + missionLine("FAR.ZIP", ' ', "castle", {}) + "\n";
    Harness h;
    h.dir.write("CAT.DAT", bytes);
    const SearchResult result = searchCatalogues(h.disk, oneCatalogue(), "castle");
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].number, static_cast<int>(most));
    EXPECT_EQ(result.hits[0].line, found);
}

}  // namespace
}  // namespace zeph
