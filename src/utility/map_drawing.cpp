#include "utility/map_drawing.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "utility/little_endian.hpp"

namespace zeph {
namespace {

constexpr std::size_t kThingBytes = 10, kLineBytes = 14, kVertexBytes = 4;
constexpr unsigned kPlayerOneStart = 1;
constexpr unsigned kNoSide = 0xFFFF;

struct Point {
    std::int64_t x = 0, y = 0;
};

struct Line {
    Point from, to;
    Ink ink = Ink::None;
};

std::int64_t signed16(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(littleEndian(bytes, at, 2)));
}

std::size_t records(std::string_view lump, std::size_t width) {
    return std::min(lump.size() / width, kMostDrawnRecords);
}

Point vertexAt(std::string_view vertexes, std::size_t k) {
    return {signed16(vertexes, k * kVertexBytes), signed16(vertexes, k * kVertexBytes + 2)};
}

// The lines whose both vertices are in the map, in map units.
std::vector<Line> drawableLines(std::string_view linedefs, std::string_view vertexes) {
    const std::size_t vertices = records(vertexes, kVertexBytes);
    std::vector<Line> lines;
    lines.reserve(records(linedefs, kLineBytes));
    for (std::size_t k = 0; k < records(linedefs, kLineBytes); ++k) {
        const std::size_t at = k * kLineBytes;
        const std::uint64_t from = littleEndian(linedefs, at, 2), to = littleEndian(linedefs, at + 2, 2);
        if (from >= vertices || to >= vertices) continue;
        const bool twoSided = littleEndian(linedefs, at + 12, 2) != kNoSide;
        lines.push_back({vertexAt(vertexes, from), vertexAt(vertexes, to), twoSided ? Ink::TwoSided : Ink::OneSided});
    }
    return lines;
}

// Map units to dots: one scale for both axes (a dot is square), the map centred, north up.
struct Fit {
    Point low, high;
    std::int64_t times = 0, per = 1, left = 0, top = 0;

    Point dot(Point p) const {
        return {left + ((p.x - low.x) * times + per / 2) / per, top + ((high.y - p.y) * times + per / 2) / per};
    }
};

Fit fitOf(const std::vector<Line>& lines) {
    Fit fit{lines.front().from, lines.front().from};
    for (const Line& line : lines) {
        for (const Point& p : {line.from, line.to}) {
            fit.low = {std::min(fit.low.x, p.x), std::min(fit.low.y, p.y)};
            fit.high = {std::max(fit.high.x, p.x), std::max(fit.high.y, p.y)};
        }
    }
    const std::int64_t wide = fit.high.x - fit.low.x, tall = fit.high.y - fit.low.y;
    const std::int64_t columns = kDrawingColumns - 1, rows = kDrawingDotRows - 1;
    // The tighter of the two fits; a map of one point has no extent to scale.
    if (wide * rows >= tall * columns && wide > 0) {
        fit.times = columns, fit.per = wide;
    } else if (tall > 0) {
        fit.times = rows, fit.per = tall;
    }
    fit.left = (columns - (wide * fit.times + fit.per / 2) / fit.per) / 2;
    fit.top = (rows - (tall * fit.times + fit.per / 2) / fit.per) / 2;
    return fit;
}

class Dots {
public:
    void mark(Point p, Ink ink) {
        if (p.x < 0 || p.y < 0 || p.x >= kDrawingColumns || p.y >= kDrawingDotRows) return;
        Ink& at = dots_[static_cast<std::size_t>(p.y) * kDrawingColumns + static_cast<std::size_t>(p.x)];
        at = std::max(at, ink);
    }
    Ink at(int row, int column) const {
        return dots_[static_cast<std::size_t>(row) * kDrawingColumns + static_cast<std::size_t>(column)];
    }

private:
    std::array<Ink, static_cast<std::size_t>(kDrawingColumns) * kDrawingDotRows> dots_{};
};

// Bresenham's walk, each end clamped to the area first: at most the area's width plus height
// steps, whatever the ends were.
void drawLine(Dots& dots, Point a, Point b, Ink ink) {
    const auto clamp = [](Point p) {
        return Point{std::clamp<std::int64_t>(p.x, 0, kDrawingColumns - 1),
                     std::clamp<std::int64_t>(p.y, 0, kDrawingDotRows - 1)};
    };
    a = clamp(a), b = clamp(b);
    const std::int64_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const std::int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    std::int64_t error = dx + dy;
    for (int steps = 0; steps <= kDrawingColumns + kDrawingDotRows; ++steps) {
        dots.mark(a, ink);
        if (a.x == b.x && a.y == b.y) return;
        const std::int64_t twice = 2 * error;
        if (twice >= dy) error += dy, a.x += sx;
        if (twice <= dx) error += dx, a.y += sy;
    }
}

void markStart(Dots& dots, const Fit& fit, std::string_view things) {
    for (std::size_t k = 0; k < records(things, kThingBytes); ++k) {
        const std::size_t at = k * kThingBytes;
        if (littleEndian(things, at + 6, 2) != kPlayerOneStart) continue;
        // A start outside the area is not drawn rather than drawn at its edge.
        dots.mark(fit.dot({signed16(things, at), signed16(things, at + 2)}), Ink::Start);
        return;
    }
}

DrawnCell cellOf(Ink upper, Ink lower) {
    if (upper == Ink::Start || lower == Ink::Start) return {kStartGlyph, Ink::Start};
    const bool top = upper != Ink::None, bottom = lower != Ink::None;
    const unsigned char glyph = top && bottom ? kFullBlock : top ? kUpperHalf : bottom ? kLowerHalf : ' ';
    return {glyph, std::max(upper, lower)};
}

}  // namespace

bool MapDrawing::blank() const {
    return std::all_of(cells.begin(), cells.end(), [](const DrawnCell& cell) { return cell.ink == Ink::None; });
}

MapDrawing drawMap(std::string_view things, std::string_view linedefs, std::string_view vertexes) {
    MapDrawing drawing;
    const std::vector<Line> lines = drawableLines(linedefs, vertexes);
    if (lines.empty()) return drawing;
    const Fit fit = fitOf(lines);
    Dots dots;
    for (const Line& line : lines) drawLine(dots, fit.dot(line.from), fit.dot(line.to), line.ink);
    markStart(dots, fit, things);
    for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column)
            drawing.cells[static_cast<std::size_t>(row) * kDrawingColumns + static_cast<std::size_t>(column)] =
                cellOf(dots.at(2 * row, column), dots.at(2 * row + 1, column));
    }
    return drawing;
}

std::uint8_t inkColour(Ink ink) {
    switch (ink) {
    case Ink::OneSided: return 12;  // light red
    case Ink::TwoSided: return 6;   // brown
    case Ink::Start: return 15;     // white
    case Ink::None: break;
    }
    return 0;
}

}  // namespace zeph
