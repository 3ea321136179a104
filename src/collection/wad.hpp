// A WAD file's header and directory, read as its bytes stream past and never trusted beyond them,
// and what its lump names say it holds.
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
    bool hexenMaps = false;   // BEHAVIOR lumps or 16-byte LINEDEFS: HEXEN's map format
    bool doomLines = false;   // 14-byte LINEDEFS: DOOM's map format, which HEXEN's maps never are
    bool textMaps = false;    // TEXTMAP lumps: maps in text form, for newer ports only
    bool dehacked = false;    // a DEHACKED lump: a patch inside the WAD
    std::uint64_t lumps = 0;
};

// Takes a WAD's bytes in pieces, keeping only its header and directory.
class WadScanner {
public:
    void feed(std::string_view piece);
    // The contents once every byte has passed, or nothing with the reason when the header or
    // directory lies about the bytes.
    std::optional<WadContents> finish(std::string& why) const;

private:
    std::uint64_t seen_ = 0;
    std::string header_;
    std::uint64_t directoryAt_ = 0, directoryBytes_ = 0;
    bool directoryKnown_ = false, tooLarge_ = false;
    std::string directory_;
};

// The same for a WAD held whole.
std::optional<WadContents> readWad(std::string_view bytes, std::string& why);

}  // namespace zeph::collection
