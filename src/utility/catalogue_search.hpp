// A search of a game's mission catalogues for the words a player typed: every word, in any
// order, case and accents aside, inside a line's description (columns 15 to 98). Each catalogue
// is read once, from its first byte to its last, through one buffer: a search of millions of
// lines holds no more than that buffer and the lines it found.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utility/catalogue_file.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_disk.hpp"

namespace zeph {

// One of a game's mission catalogues, with what a pick from it needs besides its line.
struct GameCatalogue {
    std::string file;        // DOOM2A-C.DAT
    std::string group;       // A-C, COMBOS; empty for a game of one catalogue
    std::string groupCdDir;  // the launch's group folder: WADS-A-C\, COMBOS\; empty for a game of one
};
// DOOM's and DOOM2's letter groups in the menu's order, then COMBOS; another game's one catalogue.
std::vector<GameCatalogue> gameCatalogues(const GameRow& game);

// A text as the search compares it: ASCII's and code page 437's letters as their small base
// letters (E, e, É and é all as e), every other byte as it is.
std::string foldedForSearch(std::string_view text);
// The words of a typed text (code page 437, as the field editor gives it), blanks between, folded.
std::vector<std::string> searchWords(std::string_view typed);

struct SearchHit {
    GameCatalogue where;
    int number = 0;    // its line in that catalogue, from 1, counted as CatalogueIndex counts
    std::string line;  // as CatalogueIndex::line reads it: without its end, at most kMostLineBytes
};

struct SearchResult {
    std::vector<SearchHit> hits;  // by catalogue in the order given, then by line
    // More lines matched than the search keeps: it stopped at the first line past its bound.
    bool more = false;
};

struct SearchBounds {
    std::size_t mostHits = 1000;
    std::size_t blockBytes = std::size_t{256} << 10;
};

// The lines whose descriptions hold every word typed; none when nothing but blanks was typed. A
// catalogue that is not there is passed over (a collection may lack a group); one that cannot be
// read throws the DOS error, as its picker would. Lines past the most a catalogue's index holds
// are never found: no pick could be made of them.
SearchResult searchCatalogues(const DosDisk& disk, const std::vector<GameCatalogue>& catalogues, std::string_view typed,
                              const SearchBounds& bounds = {});

// Whether the index's line of the hit still reads as the hit: after a rebuild has replaced the
// catalogue, the same number may be another line, which a pick must not mark.
bool stillReads(const CatalogueIndex& index, const SearchHit& hit);

}  // namespace zeph
