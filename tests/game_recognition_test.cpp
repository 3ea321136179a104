// Which game an archive is for, decided from the Game line of its text, its files' names and what
// its WADs' maps are: a line for several games decides nothing, the maps outweigh the text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collection/game_recognition.hpp"

namespace zeph {
namespace {

using collection::Game;

TEST(GameRecognition, AGameLineNamesTheDoomsItMentionsAndOtherGamesOnlyAlone) {
    struct Case {
        const char* field;
        bool doom, doom2, hexen, strife, heretic;
    };
    const Case cases[] = {
        {"Doom", true, false, false, false, false},
        {"Doom 2", false, true, false, false, false},
        {"Doom II", false, true, false, false, false},
        {"DOOM2", false, true, false, false, false},
        {"Doom / Doom 2", true, true, false, false, false},
        {"Doom or Doom II", true, true, false, false, false},
        {"Ultimate Doom", true, false, false, false, false},
        {"Heretic", false, false, false, false, true},
        {"Doom (all), Heretic", true, false, false, false, false},
        {"Doom and Heretic", true, false, false, false, false},
        {"Hexen", false, false, true, false, false},
        {"Hexen (or Doom)", false, false, true, false, false},
        {"Doom, Hexen", true, false, false, false, false},
        {"Strife", false, false, false, true, false},
        {"Strife; Hexen", false, false, false, false, false},
        {"", false, false, false, false, false},
        {" , / ", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const collection::NamedGames named = collection::gamesNamed(c.field);
        EXPECT_EQ(named.doom, c.doom) << c.field;
        EXPECT_EQ(named.doom2, c.doom2) << c.field;
        EXPECT_EQ(named.hexen, c.hexen) << c.field;
        EXPECT_EQ(named.strife, c.strife) << c.field;
        EXPECT_EQ(named.heretic, c.heretic) << c.field;
    }
}

TEST(GameRecognition, TheGamesWithoutWadsAreKnownByTheirFilesOrExtensions) {
    struct Case {
        const char* name;
        std::optional<Game> game;
    };
    const Case cases[] = {
        {"GAMEMAPS.WL6", Game::Wolf},
        {"MAPHEAD.WL1", Game::Wolf},
        {"VSWAP.SOD", Game::Spear},
        {"MYLEVELS.RTL", Game::Triad},
        {"BATTLE.RTC", Game::Triad},
        {"CASTLE.HOG", Game::Descent},
        {"CASTLE.MSN", Game::Descent},
        {"MAPS.WAD", std::nullopt},
        {"GAMEMAPS.WL3", std::nullopt},
        // The rows' unused slots are empty: a name without an extension matches none of them.
        {"README", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collection::gameOfFile(c.name, collection::extensionOf(c.name)), c.game) << c.name;
    }
}

// A stand-in for the candidates that the lists of Sorted point at.
const collection::Candidate kMap{nullptr, collection::Role::WadFile, "MAP.WAD"};
const collection::Candidate kFile{nullptr, collection::Role::GameFile, "GAMEMAPS.WL6"};

TEST(GameRecognition, HexenIsToldByItsMapsAndByATextThatNoDoomMapGainsays) {
    struct Case {
        const char* what;
        bool hexenMaps, doomLines, doomMaps, namedHexen;
        bool ours;
    };
    const Case cases[] = {
        {"HEXEN's map format", true, false, false, false, false},
        {"HEXEN's map format beside DOOM's lines", true, true, true, false, false},
        {"a text of HEXEN alone", false, false, false, true, false},
        {"a text of HEXEN alone, DOOM's lines", false, true, false, true, true},
        {"a text of HEXEN alone, ExMy maps", false, false, true, true, true},
        {"DOOM's maps, nothing named", false, true, true, false, true},
    };
    for (const Case& c : cases) {
        collection::Sorted sorted;
        sorted.hexen = c.hexenMaps;
        sorted.doomLines = c.doomLines;
        if (c.doomMaps) sorted.doomMaps.push_back(&kMap);
        collection::NamedGames named;
        named.hexen = c.namedHexen;
        EXPECT_EQ(collection::otherGame(sorted, false, named).empty(), c.ours) << c.what;
    }
}

TEST(GameRecognition, StrifeTextMapsAndDescentTwoAreOtherGames) {
    collection::Sorted sorted;
    collection::NamedGames strife;
    strife.strife = true;
    EXPECT_NE(collection::otherGame(sorted, false, strife).find("STRIFE"), std::string::npos);
    EXPECT_NE(collection::otherGame(sorted, true, {}).find("DESCENT II"), std::string::npos);
    sorted.textMaps = true;
    EXPECT_NE(collection::otherGame(sorted, false, {}).find("TEXTMAP"), std::string::npos);
    EXPECT_EQ(collection::otherGame(collection::Sorted{}, false, {}), "");
}

std::vector<Game> gamesOf(const std::vector<collection::Level>& levels) {
    std::vector<Game> games;
    games.reserve(levels.size());
    for (const collection::Level& l : levels) games.push_back(l.game);
    return games;
}

TEST(GameRecognition, EachGameWithMapsGivesALevelAndTheWadGamesComeFirst) {
    collection::Sorted both;
    both.doomMaps = {&kMap};
    both.doom2Maps = {&kMap};
    both.gameFiles[Game::Wolf] = {&kFile};
    EXPECT_EQ(gamesOf(collection::levelsOf(both, false)), (std::vector<Game>{Game::Doom, Game::Doom2}));
    EXPECT_EQ(gamesOf(collection::levelsOf(both, true)), (std::vector<Game>{Game::Heretic, Game::Doom2}));

    collection::Sorted files;
    files.gameFiles[Game::Descent] = {&kFile};
    files.gameFiles[Game::Spear] = {&kFile};
    // One line for the first of the games without WADs, in the order Wolf, Spear, Triad, Descent.
    EXPECT_EQ(gamesOf(collection::levelsOf(files, false)), std::vector<Game>{Game::Spear});
    EXPECT_TRUE(collection::levelsOf(collection::Sorted{}, true).empty());
}

}  // namespace
}  // namespace zeph
