// The description picker and the reading of the chosen catalogue line into the launch request.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shell/context.hpp"

namespace zeph {

// What the picker does with the chosen line's text before it marks the line: reads it into its
// value and checks it. A throw leaves the line unmarked.
using LineTake = std::function<void(const std::string& text)>;

// The line chosen: its number from 1 in the catalogue it was marked in (0 when the list was left
// by Escape).
struct ChosenLine {
    int number = 0;
    bool listEmpty = false;
};

// A catalogue to pick a line of, the words the picker ends "THESE DESCRIPTIONS ARE FOR" with,
// and what its lines are, for the panel of an empty one.
struct CataloguePick {
    std::string file;
    std::string title;
    std::string lines = "missions";
    // The game whose catalogues Ctrl+F searches from this list; none for a list without search.
    const GameRow* searched = nullptr;
};

// Shows the catalogue in the pick list; a choice marks the line played in the file, once take
// has passed it. Escape gives line 0 and leaves the file as it was. A catalogue without lines
// gets a panel that says so instead, until a key, and line 0 with listEmpty set. With a game to
// search, Ctrl+F (from the list, or from an empty letter group's panel) may choose a line of
// another of its catalogues instead: take reads it and the mark goes there.
ChosenLine pickDescription(Context& ctx, const CataloguePick& pick, const LineTake& take = {});

// Whether the catalogue is there and holds a line to pick.
bool hasLines(const Context& ctx, const std::string& catalogue);

// Raise "bad file name" (52) for a picked line whose names may not reach a command line.
using LineCheck = void (*)(const Context& ctx, const PickedLine& line);
void checkMissionLine(const Context& ctx, const PickedLine& line);
void checkSolutionLine(const Context& ctx, const PickedLine& line);

enum class Entry { Chosen, Escaped, ListEmpty };
// pickDescription, with the chosen line read once into the launch request's line and checked
// before it is marked; names 5 to 10 only for DOOM and DOOM2.
Entry readChosenEntry(Context& ctx, const CataloguePick& pick, LineCheck check = checkMissionLine);

// pickDescription of an add-on catalogue: the chosen line, checked; none after Escape.
std::optional<PickedAddOn> pickAddOn(Context& ctx, const CataloguePick& pick);

}  // namespace zeph
