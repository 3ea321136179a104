#include "collection/game_recognition.hpp"

#include <algorithm>
#include <string_view>

#include "utility/text.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// The folder word that files a map of ExMy WADs under HERETIC rather than DOOM: the game's name.
bool mentionsHeretic(const std::string& text) {
    return upperAscii(text).find(rowOf(Game::Heretic).shortName) != std::string::npos;
}

// The games a Game line names, one part each: "Doom (all), Heretic" is two parts, DOOM and
// HERETIC, with blanks, dashes and what is in brackets left out.
std::vector<std::string> gameParts(const std::string& field) {
    std::vector<std::string> parts(1);
    int depth = 0;
    const std::string upper = upperAscii(field) + ",";
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const char c = upper[i];
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (depth > 0 || c == ')') continue;
        const std::size_t joiner = upper.compare(i, 5, " AND ") == 0 ? 4 : upper.compare(i, 4, " OR ") == 0 ? 3 : 0;
        if (joiner > 0 || std::string_view(",/&+;").find(c) != std::string_view::npos) {
            if (!parts.back().empty()) parts.emplace_back();
            i += joiner;
        } else if (std::string_view(" \t-_").find(c) == std::string_view::npos) {
            parts.back() += c;
        }
    }
    if (parts.back().empty()) parts.pop_back();
    return parts;
}

// Where a WAD of maps or of what maps use goes among the sorted candidates.
void sortWad(const Candidate& c, const WadContents& wad, Sorted& s) {
    if (wad.dehacked) s.withDehacked.insert(&c);
    s.hexen = s.hexen || wad.hexenMaps;
    s.doomLines = s.doomLines || wad.doomLines;
    s.textMaps = s.textMaps || wad.textMaps;
    if (wad.iwad) {
        s.iwad = true;
    } else if (wad.doom2Maps) {
        s.doom2Maps.push_back(&c);
    } else if (wad.doomMaps) {
        s.doomMaps.push_back(&c);
    } else if (wad.lumps > 0) {
        // Textures, sprites, music or sounds for the maps beside it.
        s.support.push_back(&c);
        if (wad.music) s.music.push_back(&c);
        if (wad.sounds && !wad.music) s.sounds.push_back(&c);
        s.doomMusic = s.doomMusic || wad.doomMusic;
        s.doom2Music = s.doom2Music || wad.doom2Music;
    }
}

}  // namespace

const GameRow& rowOf(Game game) { return gameRow(static_cast<int>(game)); }

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : upperAscii(name.substr(dot + 1));
}

NamedGames gamesNamed(const std::string& field) {
    const std::vector<std::string> parts = gameParts(field);
    const auto alone = [&](std::string_view game) {
        return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
            return part.find(game) != std::string::npos;
        });
    };
    NamedGames named;
    named.hexen = alone("HEXEN");
    named.strife = alone("STRIFE");
    named.heretic = alone(rowOf(Game::Heretic).shortName);
    for (const std::string& word : parts) {
        for (std::size_t at = word.find("DOOM"); at != std::string::npos; at = word.find("DOOM", at + 4)) {
            const std::string after = word.substr(at + 4, 2);
            if (after.rfind('2', 0) == 0 || after == "II") {
                named.doom2 = true;
            } else {
                named.doom = true;
            }
        }
    }
    return named;
}

std::optional<Game> gameOfFile(const std::string& name, const std::string& ext) {
    for (Game game : {Game::Wolf, Game::Spear, Game::Triad, Game::Descent}) {
        const GameRow& row = rowOf(game);
        const auto named = [&](std::string_view listed) {
            return !listed.empty() && (listed == name || listed == ext);
        };
        if (std::any_of(row.mapFiles.begin(), row.mapFiles.end(), named) ||
            std::any_of(row.mapExtensions.begin(), row.mapExtensions.end(), named)) {
            return game;
        }
    }
    return std::nullopt;
}

bool pathMentionsHeretic(const fs::path& archive) {
    for (const fs::path& part : fs::absolute(archive).lexically_normal().parent_path()) {
        if (mentionsHeretic(part.string())) return true;
    }
    return false;
}

Sorted sortCandidates(const std::vector<Candidate>& candidates, const std::map<std::uint64_t, WadContents>& wads) {
    Sorted s;
    for (const Candidate& c : candidates) {
        if (c.role == Role::Patch) s.patches.push_back(&c);
        if (c.role == Role::Text) s.texts.push_back(&c);
        if (c.role == Role::GameFile) s.gameFiles[*gameOfFile(c.upperName, extensionOf(c.upperName))].push_back(&c);
        if (c.role == Role::WadFile) sortWad(c, wads.at(c.member->index), s);
    }
    return s;
}

std::string otherGame(const Sorted& s, bool descent2, const NamedGames& named) {
    if (s.hexen) return "is a HEXEN level (its maps are in HEXEN's format), a game zeph does not run";
    // DOOM's lines or DOOM's ExMy maps say the text is wrong: HEXEN has neither.
    if (named.hexen && !s.doomLines && s.doomMaps.empty()) return "is a HEXEN level, a game zeph does not run";
    if (named.strife) return "is a STRIFE level, a game zeph does not run";
    if (s.textMaps) return "holds maps in text form (TEXTMAP), which no DOS game reads";
    if (descent2) return "is a DESCENT II mission (.MN2), a game zeph does not run";
    return {};
}

std::vector<Level> levelsOf(const Sorted& s, bool heretic) {
    std::vector<Level> levels;
    if (!s.doomMaps.empty()) levels.push_back({heretic ? Game::Heretic : Game::Doom, s.doomMaps});
    if (!s.doom2Maps.empty()) levels.push_back({Game::Doom2, s.doom2Maps});
    if (!levels.empty()) return levels;
    for (Game game : {Game::Wolf, Game::Spear, Game::Triad, Game::Descent}) {
        const auto it = s.gameFiles.find(game);
        if (it != s.gameFiles.end()) return {{game, it->second}};
    }
    return {};
}

}  // namespace zeph::collection
