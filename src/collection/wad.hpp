// A WAD file's header and directory, read from its bytes and never trusted beyond them, and what
// its lump names say it holds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeph::collection {

struct WadContents {
    bool iwad = false;
    bool doomMaps = false;    // ExMy markers: DOOM or HERETIC
    bool doom2Maps = false;   // MAPxx markers
    bool doomMusic = false;   // D_ExMy tracks
    bool doom2Music = false;  // DOOM II's track names
    bool music = false;       // any D_ lump
    bool sounds = false;      // DS or DP lumps
};

// The contents, or nothing with the reason when the header or directory lies about the bytes.
std::optional<WadContents> readWad(std::string_view bytes, std::string& why);

}  // namespace zeph::collection
