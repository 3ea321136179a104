// What a WAD's maps are and what they need, read the one way both programs read it: zeph-run from
// the unpacked files it gives a port, the builder from the bytes it holds inside an archive. The
// directory's count is bounded and lies wholly inside the source, and no more of the map lumps is
// read than the source's own size.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/byte_source.hpp"

namespace zeph {

struct Lump {
    std::string name;  // upper case
    std::uint64_t offset = 0, size = 0;
};
struct WadDirectory {
    bool iwad = false;  // the header says IWAD, not PWAD
    std::vector<Lump> lumps;
};
// The directory; no lumps for a source that is no WAD, or whose directory is too long or lies.
WadDirectory wadDirectory(const ByteSource& wad);

// MAP01 to MAP99, and E1M1 to E9M9.
bool isMapMarker(std::string_view name);

struct WadFacts {
    std::vector<std::string> maps;  // the map markers, upper case, in order: MAP07, E2M3
    bool graphics = false;          // sprites or flats, between their markers
    bool dehacked = false;          // a DEHACKED lump
    bool boom = false;              // a special vanilla DOOM lacks, or SWITCHES, ANIMATED, UMAPINFO
    bool complevel = false;         // a COMPLVL lump: the WAD names its own rules
    // What it replaces besides maps.
    bool sprites = false, flats = false;
    bool textures = false;  // TEXTURE1, TEXTURE2 or PNAMES, or patches between their markers
    bool music = false;     // D_ lumps
    bool sounds = false;    // DS or DP lumps
};

// The facts of one WAD; none for a source that is no WAD.
WadFacts scanWad(const ByteSource& wad);
// The same for a plain file, opened without waiting.
WadFacts scanWad(const std::filesystem::path& path);

// Whether vanilla DOOM II defines a linedef special: 1 to 141 but for two gaps, which Boom fills.
bool isVanillaLinedefSpecial(unsigned special);
// The highest sector special vanilla DOOM knows; Boom's start above it.
inline constexpr unsigned kLastVanillaSectorSpecial = 17;

struct ScannedWad {
    std::filesystem::path file;
    WadFacts facts;
};
// The files given to the port, in order, each with its facts, and what any of them holds (every
// map together).
struct MissionScan {
    std::vector<ScannedWad> wads;
    WadFacts all;
};
MissionScan scanWads(const std::vector<std::filesystem::path>& files);

// The lumps a drawing of a DOOM-format map is made from, each bounded by kMostMapLumpBytes.
struct MapGeometry {
    std::string things, linedefs, vertexes;
};
inline constexpr std::uint64_t kMostMapLumpBytes = 1 << 22;
// The geometry of the DOOM-format map under marker (its lumps up to the next marker); none when
// the WAD has no such map, when the map is in HEXEN's format (a BEHAVIOR lump), or when a lump
// lies past the source's end or beyond the bound.
std::optional<MapGeometry> mapGeometry(const ByteSource& wad, const WadDirectory& directory, std::string_view marker);

}  // namespace zeph
