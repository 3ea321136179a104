// What a mission's WADs hold, read from their unpacked files before the port is started: which
// maps, whether sprites or flats, a DEHACKED lump, Boom's specials or lumps, and the WAD's own
// compatibility level. Each file is read as the IWAD check reads one: a plain file only, its
// directory's count bounded, and no more of its map lumps than the file's own size.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zeph::run {

struct WadFacts {
    std::vector<std::string> maps;  // the map markers, upper case: MAP07, E2M3
    bool graphics = false;          // sprites or flats, between their markers
    bool dehacked = false;          // a DEHACKED lump
    bool boom = false;              // a special vanilla DOOM lacks, or SWITCHES, ANIMATED, UMAPINFO
    bool complevel = false;         // a COMPLVL lump: the WAD names its own rules
};

// The facts of one file; none for a file that is no WAD.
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

}  // namespace zeph::run
