// A map of any bytes, as its three lumps and as a WAD: the drawing holds only its own glyphs and
// inks and at most one start, whatever the lumps say, and reading the WAD stays in its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "utility/map_drawing.hpp"
#include "utility/wad_maps.hpp"

namespace {

void requireSound(const zeph::MapDrawing& drawing) {
    int starts = 0;
    for (const zeph::DrawnCell& cell : drawing.cells) {
        const bool blank = cell.glyph == ' ';
        if (static_cast<int>(cell.ink) > zeph::kLastInk || blank != (cell.ink == zeph::Ink::None)) std::abort();
        if (!blank && cell.glyph != zeph::kUpperHalf && cell.glyph != zeph::kLowerHalf &&
            cell.glyph != zeph::kFullBlock && cell.glyph != zeph::kStartGlyph)
            std::abort();
        starts += cell.ink == zeph::Ink::Start ? 1 : 0;
    }
    if (starts > 1) std::abort();
}

// The first two bytes give the THINGS lump's length, the next two the LINEDEFS'; the rest is
// VERTEXES.
void drawAsLumps(std::string_view bytes) {
    if (bytes.size() < 4) return;
    const std::size_t things = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
    const std::size_t lines = static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8;
    std::string_view rest = bytes.substr(4);
    const std::string_view thingLump = rest.substr(0, std::min(things, rest.size()));
    rest.remove_prefix(thingLump.size());
    const std::string_view lineLump = rest.substr(0, std::min(lines, rest.size()));
    rest.remove_prefix(lineLump.size());
    requireSound(zeph::drawMap(thingLump, lineLump, rest));
}

void drawAsWad(std::string_view bytes) {
    const zeph::MemoryBytes wad(bytes);
    const zeph::WadFacts facts = zeph::scanWad(wad);
    if (facts.maps.empty()) return;
    const std::optional<zeph::MapGeometry> map = zeph::mapGeometry(wad, zeph::wadDirectory(wad), facts.maps.front());
    if (!map) return;
    for (const std::string* lump : {&map->things, &map->linedefs, &map->vertexes}) {
        if (lump->size() > bytes.size()) std::abort();
    }
    requireSound(zeph::drawMap(*map));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    drawAsLumps(bytes);
    drawAsWad(bytes);
    return 0;
}
