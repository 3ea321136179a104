// The drawing of a map's first level for the details screen: golden drawings of a room and of
// real Freedoom maps, the aspect kept, which ink wins a shared cell, and maps that lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_support.hpp"
#include "utility/cp437.hpp"
#include "utility/map_drawing.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

using test::littleEndian;

struct Vertex {
    int x, y;
};
struct LineDef {
    unsigned from, to;
    bool twoSided = false;
};

std::string vertexesOf(const std::vector<Vertex>& vertices) {
    std::string lump;
    for (const Vertex& v : vertices)
        lump += littleEndian(static_cast<std::uint16_t>(v.x), 2) + littleEndian(static_cast<std::uint16_t>(v.y), 2);
    return lump;
}
std::string linedefsOf(const std::vector<LineDef>& lines) {
    std::string lump;
    for (const LineDef& l : lines)
        lump += littleEndian(l.from, 2) + littleEndian(l.to, 2) + std::string(6, '\0') + littleEndian(0, 2) +
            littleEndian(l.twoSided ? 1 : 0xFFFF, 2);
    return lump;
}
std::string thingOf(int x, int y, unsigned type) {
    return littleEndian(static_cast<std::uint16_t>(x), 2) + littleEndian(static_cast<std::uint16_t>(y), 2) +
        littleEndian(90, 2) + littleEndian(type, 2) + littleEndian(7, 2);
}

// The drawing as a person reads it: its glyphs, then a line of dashes, then each cell's ink as
// a letter (w a wall, s a step, X the start).
std::string rendered(const MapDrawing& drawing) {
    std::string glyphs, inks;
    for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
            const DrawnCell& cell = drawing.at(row, column);
            appendUtf8(glyphs, cp437ToUnicode(cell.glyph));
            inks += " swX"[static_cast<int>(cell.ink)];
        }
        glyphs += '\n', inks += '\n';
    }
    return glyphs + std::string(kDrawingColumns, '-') + '\n' + inks;
}

// Compares with tests/golden/NAME.txt; ZEPH_UPDATE_GOLDEN=1 writes it instead, for a person to
// read and commit.
::testing::AssertionResult matchesGolden(const MapDrawing& drawing, const std::string& name) {
    const std::string path = std::string(ZEPH_TEST_DIR) + "/golden/" + name + ".txt";
    const std::string actual = rendered(drawing);
    if (std::getenv("ZEPH_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    if (in && expected.str() == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawing differs from " << path << ":\n" << actual;
}

// The inked cells' bounds: first and last row and column.
struct Bounds {
    int top = kDrawingRows, bottom = -1, left = kDrawingColumns, right = -1;
};
Bounds inkedBounds(const MapDrawing& drawing) {
    Bounds b;
    for (int row = 0; row < kDrawingRows; ++row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
            if (drawing.at(row, column).ink == Ink::None) continue;
            b = {std::min(b.top, row), std::max(b.bottom, row), std::min(b.left, column), std::max(b.right, column)};
        }
    }
    return b;
}

const std::vector<LineDef> kRoomWalls = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

TEST(MapDrawing, ASquareRoomIsASquareOutlineWithItsStart) {
    const MapDrawing drawing = drawMap(thingOf(-100, -100, 3004) + thingOf(64, 64, 1), linedefsOf(kRoomWalls),
                                       vertexesOf({{-128, -128}, {128, -128}, {128, 128}, {-128, 128}}));
    EXPECT_TRUE(matchesGolden(drawing, "drawing_square_room"));
    // Square in dots: as many columns as dot rows, the whole height used, centred.
    const Bounds b = inkedBounds(drawing);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, kDrawingRows - 1);
    EXPECT_EQ(b.right - b.left + 1, kDrawingDotRows);
    EXPECT_EQ(b.left, (kDrawingColumns - kDrawingDotRows) / 2);
}

// A real map, its marker and lumps cut from the Freedoom IWAD the system has.
MapGeometry freedoomMap(const std::string& iwad, const std::string& marker) {
    const FileBytes wad("/usr/share/games/doom/" + iwad);
    if (!wad.isOpen()) throw std::runtime_error("the freedoom package is not installed");
    const std::optional<MapGeometry> map = mapGeometry(wad, wadDirectory(wad), marker);
    if (!map) throw std::runtime_error(marker + " is not in " + iwad);
    return *map;
}

TEST(MapDrawing, FreedoomsFirstMapsDrawAsTheirGoldenDrawings) {
    const struct {
        const char* iwad;
        const char* marker;
        const char* golden;
    } cases[] = {{"freedoom2.wad", "MAP01", "drawing_freedoom2_map01"},
                 {"freedoom1.wad", "E1M1", "drawing_freedoom1_e1m1"}};
    for (const auto& c : cases) {
        const MapDrawing drawing = drawMap(freedoomMap(c.iwad, c.marker));
        EXPECT_TRUE(matchesGolden(drawing, c.golden)) << c.marker;
        const auto& cells = drawing.cells;
        const auto count = [&](Ink ink) {
            return std::count_if(cells.begin(), cells.end(), [&](const DrawnCell& cell) { return cell.ink == ink; });
        };
        EXPECT_EQ(count(Ink::Start), 1) << c.marker;
        EXPECT_GT(count(Ink::OneSided), 0) << c.marker;
        EXPECT_GT(count(Ink::TwoSided), 0) << c.marker;
    }
}

TEST(MapDrawing, TheAspectIsKeptForWideAndTallMaps) {
    // 4:1 wide fills the columns; 1:4 tall fills the dot rows; each keeps its proportion.
    const auto rectangle = [](int wide, int tall) {
        return drawMap("", linedefsOf(kRoomWalls), vertexesOf({{0, 0}, {wide, 0}, {wide, tall}, {0, tall}}));
    };
    const Bounds wide = inkedBounds(rectangle(4000, 1000));
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, kDrawingColumns - 1);
    EXPECT_NEAR((wide.bottom - wide.top + 1) * 2, kDrawingColumns / 4.0, 2);
    const Bounds tall = inkedBounds(rectangle(1000, 4000));
    EXPECT_EQ(tall.top, 0);
    EXPECT_EQ(tall.bottom, kDrawingRows - 1);
    EXPECT_NEAR(tall.right - tall.left + 1, kDrawingDotRows / 4.0, 1);
}

TEST(MapDrawing, AWallWinsACellSharedWithAStepAndTheStartWinsBoth) {
    // A wall along the top dot row and a step along the second: both dots of the first cell row.
    const std::string vertexes = vertexesOf({{0, 430}, {770, 430}, {0, 420}, {770, 420}, {0, 0}, {770, 0}});
    const MapDrawing drawing = drawMap(thingOf(0, 430, 1), linedefsOf({{0, 1}, {2, 3, true}, {4, 5, true}}), vertexes);
    EXPECT_EQ(drawing.at(0, 0), (DrawnCell{kStartGlyph, Ink::Start}));
    EXPECT_EQ(drawing.at(0, 40), (DrawnCell{kFullBlock, Ink::OneSided}));
    EXPECT_EQ(drawing.at(kDrawingRows - 1, 40), (DrawnCell{kLowerHalf, Ink::TwoSided}));
    // The same dots drawn by a wall and then by a step stay the wall's.
    const MapDrawing overlapping = drawMap("", linedefsOf({{0, 1}, {0, 1, true}, {4, 5, true}}), vertexes);
    EXPECT_EQ(overlapping.at(0, 40), (DrawnCell{kUpperHalf, Ink::OneSided}));
    EXPECT_EQ(inkColour(Ink::OneSided), 12);
    EXPECT_NE(inkColour(Ink::TwoSided), inkColour(Ink::OneSided));
}

TEST(MapDrawing, MapsThatLieDrawWhatTheyCan) {
    const std::string room = vertexesOf({{-128, -128}, {128, -128}, {128, 128}, {-128, 128}});
    const MapDrawing whole = drawMap("", linedefsOf(kRoomWalls), room);
    std::string manyLines;
    for (unsigned k = 0; k < 65536; ++k) manyLines += linedefsOf({{k % 4, (k * 7 + 1) % 4}});
    const struct {
        const char* what;
        std::string things, linedefs, vertexes;
        bool blank;
    } cases[] = {
        {"no lumps at all", "", "", "", true},
        {"lines naming vertices past the end", "", linedefsOf({{4, 0}, {0, 65535}, {9, 9}}), room, true},
        {"the room with a cut-off last record", "", linedefsOf(kRoomWalls) + "\x01\x02", room + "\x05", false},
        {"every vertex the same", thingOf(5, 5, 1), linedefsOf(kRoomWalls),
         vertexesOf({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), false},
        {"the widest map there is", "", linedefsOf(kRoomWalls),
         vertexesOf({{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}}), false},
        {"65,536 lines", "", manyLines, room, false},
        {"a start outside the lines", thingOf(30000, 30000, 1), linedefsOf(kRoomWalls), room, false},
    };
    for (const auto& c : cases) {
        const MapDrawing drawing = drawMap(c.things, c.linedefs, c.vertexes);
        EXPECT_EQ(drawing.blank(), c.blank) << c.what;
        const auto& cells = drawing.cells;
        EXPECT_EQ(
            std::count_if(cells.begin(), cells.end(), [](const DrawnCell& cell) { return cell.ink == Ink::Start; }),
            std::string_view(c.what) == "every vertex the same" ? 1 : 0)
            << c.what;
    }
    // Bad lines among good ones leave the good ones drawn as they were; a point is drawn in the middle.
    EXPECT_EQ(drawMap("", linedefsOf(kRoomWalls) + linedefsOf({{7, 0}, {0, 40000}}), room), whole);
    EXPECT_EQ(drawMap("", linedefsOf(kRoomWalls), vertexesOf({{5, 5}, {5, 5}, {5, 5}, {5, 5}})).at(10, 38).glyph,
              kLowerHalf);
}

}  // namespace
}  // namespace zeph
