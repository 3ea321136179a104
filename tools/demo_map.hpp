// The demo's playable levels: two rooms joined by a line that ends the map when the player walks
// over it, nodes built by zdbsp, and a demo (ZEPHDEMO) that walks the player over it, so that a
// port's -timedemo ZEPHDEMO finishes the map unattended.
#pragma once
#include <string>

#include "level_archives.hpp"

namespace zeph::levels {

inline constexpr const char* kDemoLump = "ZEPHDEMO";

// A PWAD of the map (E1M1, MAP01 ...) for DOOM's textures, or HERETIC's, with its nodes, the
// demo and the extra lumps after them; the first room, where the player starts, of the sector
// special given. Throws when zdbsp cannot be run or fails.
std::string playableWad(const std::string& map, bool heretic, const Lumps& extra, int startSpecial = 0);

// Boom's generalized sector special of 5 damage a second: the player walks through it to the
// exit, and no vanilla port knows it.
inline constexpr int kBoomDamageSector = 32;
// Lumps that a mission adds to its map: a sprite (the health bonus's first frame, replaced)
// with a flat between their markers, and a DEHACKED patch of 42 % health and 77 bullets.
Lumps spriteAndFlatLumps();
Lumps dehackedLump();

}  // namespace zeph::levels
