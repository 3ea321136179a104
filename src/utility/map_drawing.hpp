// A drawing of a DOOM-format map for the screen's drawing area: its LINEDEFS between their
// VERTEXES, scaled to fit with the aspect kept, in code page 437's half blocks (two dots a cell,
// one above the other; a terminal cell is about twice as tall as wide, so a dot is about square),
// and the player's start marked. The map's bytes are hostile: a line naming a vertex past the end
// is left out, counts are bounded, every line is clipped to the area and takes a bounded number
// of steps, so any map draws what it can in bounded time.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "utility/wad_maps.hpp"

namespace zeph {

inline constexpr int kDrawingColumns = 78;
inline constexpr int kDrawingRows = 22;
inline constexpr int kDrawingDotRows = kDrawingRows * 2;
// No more lines, vertices or things than this are read of a map.
inline constexpr std::size_t kMostDrawnRecords = 1 << 16;

// What a cell shows, in the order a cell shared by two of them is given to the later one: a
// one-sided line (a wall) wins over a two-sided one, and the start over both.
enum class Ink : std::uint8_t { None = 0, TwoSided = 1, OneSided = 2, Start = 3 };
inline constexpr std::uint8_t kLastInk = 3;

inline constexpr unsigned char kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFullBlock = 0xDB, kStartGlyph = 'X';

struct DrawnCell {
    unsigned char glyph = ' ';  // code page 437: blank, a half block, the full block or the start
    Ink ink = Ink::None;
    bool operator==(const DrawnCell&) const = default;
};

struct MapDrawing {
    std::array<DrawnCell, static_cast<std::size_t>(kDrawingColumns) * kDrawingRows> cells{};
    const DrawnCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * kDrawingColumns + static_cast<std::size_t>(column)];
    }
    bool blank() const;
    bool operator==(const MapDrawing&) const = default;
};

// The drawing of a map's lumps: 10-byte THINGS, 14-byte LINEDEFS and 4-byte VERTEXES, as DOOM
// stores them. A map with no line that can be drawn is blank.
MapDrawing drawMap(std::string_view things, std::string_view linedefs, std::string_view vertexes);
inline MapDrawing drawMap(const MapGeometry& map) { return drawMap(map.things, map.linedefs, map.vertexes); }

// The foreground colour (0 to 15) of an ink on a black ground, as DOOM's own automap shows them:
// walls red, steps brown, the player white.
std::uint8_t inkColour(Ink ink);

}  // namespace zeph
