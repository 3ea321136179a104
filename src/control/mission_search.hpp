// Ctrl+F in a game's description picker: words typed in a field, every catalogue of the game
// searched for them, and the lines found in one list, each picked as from its own catalogue.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "control/catalogue.hpp"
#include "utility/catalogue_search.hpp"
#include "widgets/pick_list.hpp"

namespace zeph {

struct MissionFind {
    const GameRow& game;
    const LineTake& take;  // the picker's: reads the chosen line into its value and checks it
    PickLook look;         // the picker's list, whose colours the list of lines found takes
    std::string& words;    // the words typed last, offered again
};

// Asks for words, searches every catalogue of the game and lists the lines found. The hit chosen
// is read by take, marked in its own catalogue, and its group's CD folder becomes the launch
// request's; it is returned. None when the user goes back (Escape, nothing found, a line that a
// rebuild has moved): the screen is as it was and nothing is written.
std::optional<SearchHit> findMission(Context& ctx, const MissionFind& find);

// The list's lines for a search's hits (element 0 unused): each hit's letter group beside its
// description, cut to keep the list's box on the screen, and a last line when more were found.
std::vector<std::string> foundLines(const SearchResult& result);

}  // namespace zeph
