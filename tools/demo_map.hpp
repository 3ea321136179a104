// The demo's playable levels: two rooms joined by a line that ends the map when the player walks
// over it, nodes built by zdbsp, and a demo (ZEPHDEMO) that walks the player over it, so that a
// port's -timedemo ZEPHDEMO finishes the map unattended.
#pragma once
#include <string>

#include "level_archives.hpp"

namespace zeph::levels {

inline constexpr const char* kDemoLump = "ZEPHDEMO";

// A PWAD of the map (E1M1, MAP01 ...) for DOOM's textures, or HERETIC's, with its nodes, the
// demo and the extra lumps after them. Throws when zdbsp cannot be run or fails.
std::string playableWad(const std::string& map, bool heretic, const Lumps& extra);

}  // namespace zeph::levels
