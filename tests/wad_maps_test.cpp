// The one reading of a WAD both programs share, over bytes held in memory as the builder holds
// them: the same facts as from the file, what a WAD replaces besides maps, and one map's lumps
// cut for its drawing.
#include <gtest/gtest.h>

#include "map_lumps.hpp"
#include "test_support.hpp"
#include "utility/mission_details.hpp"
#include "utility/wad_maps.hpp"

namespace zeph {
namespace {

using levels::Lumps;
using levels::wadOf;
using test::mapLumps;
using test::operator+;

TEST(WadMaps, BytesInMemoryReadAsTheFileDoes) {
    test::TempDir dir;
    const std::string bytes = wadOf("PWAD", mapLumps("MAP03", {1, 242}) + mapLumps("MAP04") + Lumps{{"DEHACKED", "x"}});
    dir.write("m.wad", bytes);
    const WadFacts fromMemory = scanWad(MemoryBytes(bytes)), fromFile = scanWad(dir.path() / "m.wad");
    EXPECT_EQ(fromMemory.maps, (std::vector<std::string>{"MAP03", "MAP04"}));
    EXPECT_EQ(fromMemory.maps, fromFile.maps);
    EXPECT_TRUE(fromMemory.boom && fromFile.boom);
    EXPECT_TRUE(fromMemory.dehacked && fromFile.dehacked);
    // A source cut short of its directory is no WAD, and no read goes past its end.
    EXPECT_TRUE(scanWad(MemoryBytes(std::string_view(bytes).substr(0, bytes.size() - 1))).maps.empty());
    std::string into(4, '\0');
    EXPECT_FALSE(MemoryBytes(bytes).readAt(bytes.size() - 3, into));
    EXPECT_FALSE(MemoryBytes(bytes).readAt(~0ULL, into));
}

TEST(WadMaps, WhatAWadReplacesBesidesMaps) {
    const struct {
        const char* what;
        Lumps lumps;
        Replaced expected;
    } cases[] = {
        {"sprites", {{"S_START", ""}, {"TROOA1", "x"}, {"S_END", ""}}, {true}},
        {"flats, DeuTex's way", {{"FF_START", ""}, {"FLOOR0_1", "x"}, {"FF_END", ""}}, {false, true}},
        {"a texture table", {{"TEXTURE1", "x"}}, {false, false, true}},
        {"patch names", {{"PNAMES", "x"}}, {false, false, true}},
        {"patches", {{"P_START", ""}, {"WALL00_1", "x"}, {"P_END", ""}}, {false, false, true}},
        {"music", {{"D_RUNNIN", "MUS"}}, {false, false, false, true}},
        {"sounds", {{"DSPISTOL", "x"}, {"DPPOSIT1", "x"}}, {false, false, false, false, true}},
        {"maps alone", mapLumps("E1M1"), {}},
        {"names too short to be any", {{"D_", ""}, {"DS", ""}}, {}},
    };
    for (const auto& c : cases) {
        const WadFacts facts = scanWad(MemoryBytes(wadOf("PWAD", c.lumps)));
        const Replaced got{facts.sprites, facts.flats, facts.textures, facts.music, facts.sounds};
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(facts.graphics, c.expected.sprites || c.expected.flats) << c.what;
    }
}

TEST(WadMaps, OneMapsGeometryIsCutUpToTheNextMarker) {
    const Lumps first = {{"MAP01", ""}, {"THINGS", "t1"}, {"LINEDEFS", "l1"}};
    const Lumps second = {{"MAP02", ""}, {"THINGS", "t2"}, {"LINEDEFS", "l2"}, {"SIDEDEFS", "s"}, {"VERTEXES", "v2"}};
    const std::string bytes = wadOf("PWAD", first + second + Lumps{{"MAP03", ""}, {"THINGS", "t3"}});
    const MemoryBytes wad(bytes);
    const WadDirectory directory = wadDirectory(wad);
    const std::optional<MapGeometry> map = mapGeometry(wad, directory, "MAP02");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->things, "t2");
    EXPECT_EQ(map->linedefs, "l2");
    EXPECT_EQ(map->vertexes, "v2");
    const std::optional<MapGeometry> one = mapGeometry(wad, directory, "MAP01");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->linedefs, "l1");
    EXPECT_EQ(one->vertexes, "") << "not the lumps of the next map";
    EXPECT_EQ(mapGeometry(wad, directory, "MAP09"), std::nullopt);
    const std::string hexen = wadOf("PWAD", second + Lumps{{"BEHAVIOR", "b"}});
    EXPECT_EQ(mapGeometry(MemoryBytes(hexen), wadDirectory(MemoryBytes(hexen)), "MAP02"), std::nullopt)
        << "HEXEN's lines are laid out otherwise";

    // A lump that lies past the end, or beyond the bound, leaves the map undrawn.
    WadDirectory lying = directory;
    lying.lumps[2].size = bytes.size();
    EXPECT_EQ(mapGeometry(wad, lying, "MAP01"), std::nullopt);
    lying.lumps[2] = {"LINEDEFS", 12, kMostMapLumpBytes + 1};
    const std::string huge = bytes + std::string(kMostMapLumpBytes + 1, '\0');
    EXPECT_EQ(mapGeometry(MemoryBytes(huge), lying, "MAP01"), std::nullopt);
}

}  // namespace
}  // namespace zeph
