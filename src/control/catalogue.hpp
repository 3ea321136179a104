// The description picker and the reading of the chosen catalogue line into the launch request.
#pragma once
#include <string>

#include "shell/context.hpp"

namespace zeph {

// Raises "bad file name" (52) for a chosen line whose names may not reach a command line.
using LineCheck = void (*)(Context& ctx, const std::string& line);

// The line chosen in a catalogue: its number from 1 (0 when the list was left by Escape) and its
// text as it was read, before it was marked.
struct ChosenLine {
    int number = 0;
    std::string text;
    bool listEmpty = false;
};

// A catalogue to pick a line of, the words the picker ends "THESE DESCRIPTIONS ARE FOR" with,
// and what its lines are, for the panel of an empty one.
struct CataloguePick {
    std::string file;
    std::string title;
    std::string lines = "missions";
};

// Shows the catalogue in the pick list; a choice marks the line played in the file, once check
// has passed it. Escape gives line 0 and leaves the file as it was. A catalogue without lines
// gets a panel that says so instead, until a key, and line 0 with listEmpty set.
ChosenLine pickDescription(Context& ctx, const CataloguePick& pick, LineCheck check = nullptr);

// Whether the catalogue is there and holds a line to pick.
bool hasLines(const Context& ctx, const std::string& catalogue);

void checkMissionLine(Context& ctx, const std::string& line);
void checkSolutionLine(Context& ctx, const std::string& line);
void checkAddOnLine(Context& ctx, const std::string& line);

enum class Entry { Chosen, Escaped, ListEmpty };
// pickDescription, then the chosen line's archive name, stem and file names.
Entry readChosenEntry(Context& ctx, const CataloguePick& pick, LineCheck check = checkMissionLine);

// The archive name, stem and file names of a mission or solution line; names 5 to 10 only for
// DOOM and DOOM2.
void takeMissionFields(State& state, const std::string& line);

enum class AddOnKind { Music, Sound };
// The chosen line of an add-on catalogue: its stem, folder and file.
void takeAddOnFields(State& state, AddOnKind kind, const std::string& line);

// A name less its last three characters: MISSION.ZIP gives MISSION. (empty when shorter).
std::string archiveStemOf(const std::string& archiveName);

}  // namespace zeph
