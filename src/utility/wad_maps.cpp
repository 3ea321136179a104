#include "utility/wad_maps.hpp"

#include <algorithm>
#include <array>

#include "utility/little_endian.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kMostLumps = 1 << 16;
constexpr std::uint64_t kEntryBytes = 16;
constexpr std::size_t kLinedefBytes = 14, kLinedefSpecialAt = 6;
constexpr std::size_t kSectorBytes = 26, kSectorSpecialAt = 22;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWith(std::string_view name, std::string_view head) { return name.substr(0, head.size()) == head; }

bool isBoomLump(std::string_view name) { return name == "SWITCHES" || name == "ANIMATED" || name == "UMAPINFO"; }

// Whether a map lump's records hold a special of Boom's; a lump of records of width bytes, the
// special at its offset. A lump past the end of the source, or past what is left of budget, is
// not read: every lump of an honest WAD is in it once.
bool holdsBoomSpecial(const ByteSource& wad, const Lump& lump, std::uint64_t& budget, std::size_t width,
                      std::size_t at) {
    if (lump.size == 0 || lump.size > budget || lump.offset + lump.size > wad.size()) return false;
    budget -= lump.size;
    std::string records(lump.size, '\0');
    if (!wad.readAt(lump.offset, records)) return false;
    for (std::size_t k = 0; k + width <= records.size(); k += width) {
        const auto special = static_cast<unsigned>(littleEndian(records, k + at, 2));
        if (width == kLinedefBytes ? special != 0 && !isVanillaLinedefSpecial(special)
                                   : special > kLastVanillaSectorSpecial)
            return true;
    }
    return false;
}

bool isBoomMapLump(const ByteSource& wad, const Lump& lump, std::uint64_t& budget) {
    if (lump.name == "LINEDEFS") return holdsBoomSpecial(wad, lump, budget, kLinedefBytes, kLinedefSpecialAt);
    if (lump.name == "SECTORS") return holdsBoomSpecial(wad, lump, budget, kSectorBytes, kSectorSpecialAt);
    return false;
}

// Sprites, flats and patches replaced, told by their markers as DeuTex and the ports name them.
void noteReplacements(WadFacts& facts, std::string_view name) {
    facts.sprites = facts.sprites || name == "S_START" || name == "SS_START";
    facts.flats = facts.flats || name == "F_START" || name == "FF_START";
    facts.textures = facts.textures || name == "TEXTURE1" || name == "TEXTURE2" || name == "PNAMES" ||
        name == "P_START" || name == "PP_START";
    facts.music = facts.music || (startsWith(name, "D_") && name.size() > 2);
    facts.sounds = facts.sounds || ((startsWith(name, "DS") || startsWith(name, "DP")) && name.size() > 2);
    facts.graphics = facts.sprites || facts.flats;
}

void noteLump(WadFacts& facts, const ByteSource& wad, const Lump& lump, std::uint64_t& budget) {
    if (isMapMarker(lump.name)) facts.maps.push_back(lump.name);
    noteReplacements(facts, lump.name);
    facts.dehacked = facts.dehacked || lump.name == "DEHACKED";
    facts.complevel = facts.complevel || lump.name == "COMPLVL";
    facts.boom = facts.boom || isBoomLump(lump.name) || isBoomMapLump(wad, lump, budget);
}

void addFacts(WadFacts& all, const WadFacts& one) {
    all.maps.insert(all.maps.end(), one.maps.begin(), one.maps.end());
    const auto either = [](bool& into, bool also) { into = into || also; };
    either(all.graphics, one.graphics);
    either(all.dehacked, one.dehacked);
    either(all.boom, one.boom);
    either(all.complevel, one.complevel);
    either(all.sprites, one.sprites);
    either(all.flats, one.flats);
    either(all.textures, one.textures);
    either(all.music, one.music);
    either(all.sounds, one.sounds);
}

// The lump's bytes, when it lies inside the source and within the bound.
std::optional<std::string> lumpBytes(const ByteSource& wad, const Lump& lump) {
    if (lump.size == 0) return std::string();
    if (lump.size > kMostMapLumpBytes || lump.offset > wad.size() || lump.size > wad.size() - lump.offset)
        return std::nullopt;
    std::string bytes(lump.size, '\0');
    if (!wad.readAt(lump.offset, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

WadDirectory wadDirectory(const ByteSource& wad) {
    std::string header(12, '\0');
    if (!wad.readAt(0, header)) return {};
    const bool iwad = header.compare(0, 4, "IWAD") == 0;
    if (!iwad && header.compare(0, 4, "PWAD") != 0) return {};
    const std::uint64_t count = littleEndian(header, 4, 4), offset = littleEndian(header, 8, 4);
    if (count > kMostLumps || offset + count * kEntryBytes > wad.size()) return {};
    std::string directory(count * kEntryBytes, '\0');
    if (!wad.readAt(offset, directory)) return {};
    WadDirectory out{iwad, {}};
    out.lumps.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view entry(directory.data() + k * kEntryBytes, kEntryBytes);
        const std::string_view name = entry.substr(8, 8);
        out.lumps.push_back(
            {upperAscii(name.substr(0, name.find('\0'))), littleEndian(entry, 0, 4), littleEndian(entry, 4, 4)});
    }
    return out;
}

bool isMapMarker(std::string_view name) {
    if (name.size() == 5 && name.substr(0, 3) == "MAP" && isDigit(name[3]) && isDigit(name[4]))
        return name.substr(3) != "00";
    return name.size() == 4 && name[0] == 'E' && name[2] == 'M' && name[1] >= '1' && name[1] <= '9' && name[3] >= '1' &&
        name[3] <= '9';
}

bool isVanillaLinedefSpecial(unsigned special) {
    return special >= 1 && special <= 141 && special != 78 && special != 85;
}

WadFacts scanWad(const ByteSource& wad) {
    WadFacts facts;
    std::uint64_t budget = wad.size();
    for (const Lump& lump : wadDirectory(wad).lumps) noteLump(facts, wad, lump, budget);
    return facts;
}

WadFacts scanWad(const fs::path& path) { return scanWad(FileBytes(path)); }

MissionScan scanWads(const std::vector<fs::path>& files) {
    MissionScan scan;
    for (const fs::path& file : files) {
        ScannedWad wad{file, scanWad(file)};
        addFacts(scan.all, wad.facts);
        scan.wads.push_back(std::move(wad));
    }
    return scan;
}

std::optional<MapGeometry> mapGeometry(const ByteSource& wad, const WadDirectory& directory, std::string_view marker) {
    const auto& lumps = directory.lumps;
    auto at = std::find_if(lumps.begin(), lumps.end(), [&](const Lump& lump) { return lump.name == marker; });
    if (at == lumps.end()) return std::nullopt;
    MapGeometry map;
    const std::array<std::pair<std::string_view, std::string*>, 3> wanted{
        {{"THINGS", &map.things}, {"LINEDEFS", &map.linedefs}, {"VERTEXES", &map.vertexes}}};
    for (++at; at != lumps.end() && !isMapMarker(at->name); ++at) {
        // HEXEN's map format: its lines are laid out otherwise.
        if (at->name == "BEHAVIOR") return std::nullopt;
        for (const auto& [name, into] : wanted) {
            if (at->name != name || !into->empty()) continue;
            std::optional<std::string> bytes = lumpBytes(wad, *at);
            if (!bytes) return std::nullopt;
            *into = std::move(*bytes);
        }
    }
    return map;
}

}  // namespace zeph
