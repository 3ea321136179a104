#include "run/wad_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "run/wad_file.hpp"
#include "utility/little_endian.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kLinedefBytes = 14, kLinedefSpecialAt = 6;
constexpr std::size_t kSectorBytes = 26, kSectorSpecialAt = 22;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// MAP01 to MAP99, and E1M1 to E9M9.
bool isMapMarker(std::string_view name) {
    if (name.size() == 5 && name.substr(0, 3) == "MAP" && isDigit(name[3]) && isDigit(name[4]))
        return name.substr(3) != "00";
    return name.size() == 4 && name[0] == 'E' && name[2] == 'M' && name[1] >= '1' && name[1] <= '9' && name[3] >= '1' &&
        name[3] <= '9';
}

bool isGraphicsStart(std::string_view name) {
    return name == "S_START" || name == "SS_START" || name == "F_START" || name == "FF_START";
}

bool isBoomLump(std::string_view name) { return name == "SWITCHES" || name == "ANIMATED" || name == "UMAPINFO"; }

// Whether a map lump's records hold a special of Boom's; a lump of records of width bytes, the
// special at its offset. A lump past the end of the file, or past what is left of budget, is not
// read: every lump of an honest WAD is in it once.
bool holdsBoomSpecial(const WadFile& wad, const Lump& lump, std::uint64_t& budget, std::size_t width, std::size_t at) {
    if (lump.size == 0 || lump.size > budget || lump.offset + lump.size > wad.size) return false;
    budget -= lump.size;
    std::string records(lump.size, '\0');
    if (!readAt(wad.file, lump.offset, records)) return false;
    for (std::size_t k = 0; k + width <= records.size(); k += width) {
        const auto special = static_cast<unsigned>(littleEndian(records, k + at, 2));
        if (width == kLinedefBytes ? special != 0 && !isVanillaLinedefSpecial(special)
                                   : special > kLastVanillaSectorSpecial)
            return true;
    }
    return false;
}

bool isBoomMapLump(const WadFile& wad, const Lump& lump, std::uint64_t& budget) {
    if (lump.name == "LINEDEFS") return holdsBoomSpecial(wad, lump, budget, kLinedefBytes, kLinedefSpecialAt);
    if (lump.name == "SECTORS") return holdsBoomSpecial(wad, lump, budget, kSectorBytes, kSectorSpecialAt);
    return false;
}

void noteLump(WadFacts& facts, const WadFile& wad, const Lump& lump, std::uint64_t& budget) {
    if (isMapMarker(lump.name)) facts.maps.push_back(lump.name);
    facts.graphics = facts.graphics || isGraphicsStart(lump.name);
    facts.dehacked = facts.dehacked || lump.name == "DEHACKED";
    facts.complevel = facts.complevel || lump.name == "COMPLVL";
    facts.boom = facts.boom || isBoomLump(lump.name) || isBoomMapLump(wad, lump, budget);
}

}  // namespace

bool isVanillaLinedefSpecial(unsigned special) {
    return special >= 1 && special <= 141 && special != 78 && special != 85;
}

WadFacts scanWad(const fs::path& path) {
    const WadFile wad = openWadFile(path);
    WadFacts facts;
    std::uint64_t budget = wad.size;
    for (const Lump& lump : wadDirectory(wad).lumps) noteLump(facts, wad, lump, budget);
    return facts;
}

MissionScan scanWads(const std::vector<fs::path>& files) {
    MissionScan scan;
    for (const fs::path& file : files) {
        ScannedWad wad{file, scanWad(file)};
        WadFacts& all = scan.all;
        all.maps.insert(all.maps.end(), wad.facts.maps.begin(), wad.facts.maps.end());
        all.graphics = all.graphics || wad.facts.graphics;
        all.dehacked = all.dehacked || wad.facts.dehacked;
        all.boom = all.boom || wad.facts.boom;
        all.complevel = all.complevel || wad.facts.complevel;
        scan.wads.push_back(std::move(wad));
    }
    return scan;
}

}  // namespace zeph::run
