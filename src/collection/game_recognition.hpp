// Which game an archive's levels are for: what its WADs' maps are and which files it holds, the
// games its text's Game line names, and the folders it is in; and the games zeph does not run.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collection/level_archive.hpp"
#include "collection/wad.hpp"
#include "utility/collection_layout.hpp"

namespace zeph::collection {

// Numbered as the game table's rows (gameRow).
enum class Game { Doom = 1, Doom2, Triad, Descent, Wolf, Spear, Heretic };

const GameRow& rowOf(Game game);

// A member's extension, upper-cased, without the dot: what tells a WAD, a patch, a text and a
// game's own file.
std::string extensionOf(const std::string& name);

enum class Role { WadFile, GameFile, Patch, Text };

// A member that may go into a line or the CD archive.
struct Candidate {
    const ArchiveMember* member;
    Role role;
    std::string upperName;  // its own name, without folders
};

// "Doom 2", "Doom II", "DOOM2" are DOOM II; "Doom / Doom 2" both. A game that zeph does not run,
// or HERETIC, counts only when the line names it alone: a line for several games decides nothing.
struct NamedGames {
    bool doom = false, doom2 = false, hexen = false, strife = false, heretic = false;
};

NamedGames gamesNamed(const std::string& field);

// The games without WADs, known by the files (or the extensions) their rows name.
std::optional<Game> gameOfFile(const std::string& name, const std::string& ext);

// Any folder of the archive's whole path: a source folder called heretic, or one above it.
bool pathMentionsHeretic(const std::filesystem::path& archive);

// What the WADs and files say, sorted by what they are for.
struct Sorted {
    std::vector<const Candidate*> doomMaps, doom2Maps, support, music, sounds, patches, texts;
    std::set<const Candidate*> withDehacked;  // WADs that hold their own patch
    std::map<Game, std::vector<const Candidate*>> gameFiles;
    bool iwad = false, hexen = false, doomLines = false, textMaps = false, doomMusic = false, doom2Music = false;
};

// wads holds each WAD candidate's contents, by its member's index.
Sorted sortCandidates(const std::vector<Candidate>& candidates, const std::map<std::uint64_t, WadContents>& wads);

// Why an archive of another game is left out; empty when it is one of ours. descent2: it holds
// a DESCENT II mission file.
std::string otherGame(const Sorted& s, bool descent2, const NamedGames& named);

struct Level {
    Game game;
    std::vector<const Candidate*> maps;
};

// The mission lines an archive gives: one per game it has maps for.
std::vector<Level> levelsOf(const Sorted& s, bool heretic);

}  // namespace zeph::collection
