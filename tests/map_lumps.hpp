// Map lumps made up for the tests of what a mission's WADs hold: linedefs and sectors of given
// specials, in DOOM's own record layout, and a map of them.
#pragma once
#include <string>
#include <vector>

#include "level_archives.hpp"
#include "zip_bytes.hpp"

namespace zeph::test {

// 14-byte linedefs, each of the special given.
inline std::string linedefsWith(const std::vector<unsigned>& specials) {
    std::string lump;
    for (const unsigned special : specials)
        lump += std::string(6, '\0') + littleEndian(special, 2) + std::string(6, '\0');
    return lump;
}
// 26-byte sectors, each of the special given.
inline std::string sectorsWith(const std::vector<unsigned>& specials) {
    std::string lump;
    for (const unsigned special : specials)
        lump += std::string(22, '\0') + littleEndian(special, 2) + std::string(2, '\0');
    return lump;
}
// A map's lumps under its marker: things, the linedefs and the sectors.
inline levels::Lumps mapLumps(const std::string& marker, const std::vector<unsigned>& linedefs = {1},
                              const std::vector<unsigned>& sectors = {0}) {
    return {{marker, ""},
            {"THINGS", std::string(10, 't')},
            {"LINEDEFS", linedefsWith(linedefs)},
            {"SECTORS", sectorsWith(sectors)}};
}
inline levels::Lumps operator+(levels::Lumps a, const levels::Lumps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace zeph::test
