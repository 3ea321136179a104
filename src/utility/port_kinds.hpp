// The kinds of source port a DOOM, DOOM II or HERETIC mission plays in, one row each: the
// programs of the kind, and what each needs told or does for itself. A port is known by the
// program its name resolves to, never by a piece of its name.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "utility/collection_layout.hpp"

namespace zeph {

// How a port takes its save folder: -savedir, or -save (which wants the folder made first).
enum class SaveOption { Savedir, Save };

struct PortKind {
    std::string_view name{};                     // for messages: dsda-doom
    std::array<std::string_view, 2> programs{};  // DOOM's and HERETIC's program of the kind, or none
    SaveOption saves = SaveOption::Savedir;
    bool mergesGraphics = true;      // takes a WAD of sprites or flats with -file; else -merge
    bool loadsDehackedLumps = true;  // else -dehlump
    bool playsBoomMaps = true;
    bool searchedForBoomOnly = false;  // looked for only when a Boom map asks for it
    bool takesComplevel = false;       // -complevel, for a vanilla map's own rules
    std::string_view dataOption{};     // its own data folder, or none
    std::string_view shotOption{};     // its screenshots' folder, or none
};

// The kind of the program a port's name resolves to (its file name); a program of no known kind
// is given only what every port takes.
const PortKind& portKindOf(std::string_view program);
// The names searched for, in order: Debian's alternative first (resolved to its program), then
// each kind's program; a Boom map adds the kinds and the alternative found only for it.
std::vector<std::string_view> portSearchNames(PortFamily family, bool boomMap);

}  // namespace zeph
