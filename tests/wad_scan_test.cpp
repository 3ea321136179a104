// What zeph-run reads of a mission's WADs before it picks the port's options: the maps, sprites
// and flats, DEHACKED, Boom's specials and lumps, COMPLVL; and how little of a lying file it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "map_lumps.hpp"
#include "test_support.hpp"
#include "utility/wad_maps.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::Lumps;
using levels::wadOf;
using test::mapLumps;
using test::operator+;

struct Expected {
    std::vector<std::string> maps;
    bool graphics = false, dehacked = false, boom = false, complevel = false;
};

TEST(WadScan, AWadsMapsGraphicsPatchAndBoomFeaturesAreRead) {
    test::TempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        Expected expected;
    } cases[] = {
        {"one vanilla map", wadOf("PWAD", mapLumps("MAP07", {1, 48, 141}, {0, 17})), {{"MAP07"}}},
        {"two episodes' maps", wadOf("PWAD", mapLumps("e2m3") + mapLumps("E1M9")), {{"E2M3", "E1M9"}}},
        {"names that are no maps", wadOf("PWAD", {{"MAP00", ""}, {"MAP1", ""}, {"E0M1", ""}, {"E1M10", ""}}), {}},
        {"Boom's gap 78", wadOf("PWAD", mapLumps("MAP01", {1, 78})), {{"MAP01"}, false, false, true}},
        {"Boom's gap 85", wadOf("PWAD", mapLumps("MAP01", {85})), {{"MAP01"}, false, false, true}},
        {"Boom's first extended type", wadOf("PWAD", mapLumps("MAP01", {142})), {{"MAP01"}, false, false, true}},
        {"a generalized type", wadOf("PWAD", mapLumps("MAP01", {0x2F80})), {{"MAP01"}, false, false, true}},
        {"a sector special above 17", wadOf("PWAD", mapLumps("MAP01", {1}, {18})), {{"MAP01"}, false, false, true}},
        {"a generalized sector", wadOf("PWAD", mapLumps("MAP01", {1}, {32})), {{"MAP01"}, false, false, true}},
        {"SWITCHES", wadOf("PWAD", mapLumps("MAP01") + Lumps{{"SWITCHES", "x"}}), {{"MAP01"}, false, false, true}},
        {"ANIMATED", wadOf("PWAD", {{"ANIMATED", "x"}}), {{}, false, false, true}},
        {"UMAPINFO", wadOf("PWAD", {{"UMAPINFO", "x"}}), {{}, false, false, true}},
        {"sprites", wadOf("PWAD", {{"S_START", ""}, {"TROOA1", "x"}, {"S_END", ""}}), {{}, true}},
        {"sprites, Deutex's way", wadOf("PWAD", {{"SS_START", ""}, {"TROOA1", "x"}, {"S_END", ""}}), {{}, true}},
        {"flats", wadOf("PWAD", {{"F_START", ""}, {"FLOOR0_1", "x"}, {"F_END", ""}}), {{}, true}},
        {"flats, Deutex's way", wadOf("PWAD", {{"FF_START", ""}, {"FLOOR0_1", "x"}, {"FF_END", ""}}), {{}, true}},
        {"a DEHACKED lump", wadOf("PWAD", mapLumps("MAP01") + Lumps{{"DEHACKED", "Patch"}}), {{"MAP01"}, false, true}},
        {"COMPLVL", wadOf("PWAD", {{"COMPLVL", "vanilla"}}), {{}, false, false, false, true}},
        {"an IWAD's header", wadOf("IWAD", mapLumps("MAP02")), {{"MAP02"}}},
        {"no WAD at all", "stand-in DOOM2.WAD\r\n", {}},
        {"a directory past the end", wadOf("PWAD", mapLumps("MAP01")).substr(0, 40), {}},
        {"a count of billions", "PWAD" + test::littleEndian(0xFFFFFFFF, 4) + test::littleEndian(12, 4), {}},
    };
    for (const auto& c : cases) {
        dir.write("x.wad", c.bytes);
        const WadFacts facts = scanWad(dir.path() / "x.wad");
        EXPECT_EQ(facts.maps, c.expected.maps) << c.what;
        EXPECT_EQ(facts.graphics, c.expected.graphics) << c.what;
        EXPECT_EQ(facts.dehacked, c.expected.dehacked) << c.what;
        EXPECT_EQ(facts.boom, c.expected.boom) << c.what;
        EXPECT_EQ(facts.complevel, c.expected.complevel) << c.what;
    }
}

TEST(WadScan, VanillaLinedefSpecialsAreOneToOneFortyOneButBoomsGaps) {
    unsigned vanilla = 0;
    for (unsigned special = 0; special < 0x8000; ++special) vanilla += isVanillaLinedefSpecial(special) ? 1 : 0;
    EXPECT_EQ(vanilla, 139u);
    for (const unsigned special : {0u, 78u, 85u, 142u, 272u, 0x2F80u, 0x7FFFu})
        EXPECT_FALSE(isVanillaLinedefSpecial(special)) << special;
    for (const unsigned special : {1u, 48u, 77u, 79u, 84u, 86u, 141u})
        EXPECT_TRUE(isVanillaLinedefSpecial(special)) << special;
}

// A directory that names one lump over and over, or a lump past the file's end, is read no
// further than the file is long; the FIFO of a WAD's name is not waited on.
TEST(WadScan, ALyingDirectoryIsReadNoFurtherThanTheFile) {
    test::TempDir dir;
    const std::string vanilla = test::linedefsWith(std::vector<unsigned>(64, 1));
    const std::string boom = test::linedefsWith(std::vector<unsigned>(64, 242));
    std::string directory;
    const auto entry = [](std::uint64_t offset, std::uint64_t size, std::string name) {
        name.resize(8, '\0');
        return test::littleEndian(offset, 4) + test::littleEndian(size, 4) + name;
    };
    const int repeats = 200;
    directory += entry(0, 0, "MAP01");
    for (int k = 0; k < repeats; ++k) directory += entry(12, vanilla.size(), "LINEDEFS");
    directory += entry(12 + vanilla.size(), boom.size(), "LINEDEFS");
    const std::uint64_t count = repeats + 2;
    dir.write("lying.wad",
              "PWAD" + test::littleEndian(count, 4) + test::littleEndian(12 + vanilla.size() + boom.size(), 4) +
                  vanilla + boom + directory);
    const WadFacts facts = scanWad(dir.path() / "lying.wad");
    EXPECT_EQ(facts.maps, std::vector<std::string>{"MAP01"});
    EXPECT_FALSE(facts.boom) << "the budget of the file's own size was spent on the repeats first";

    // The same Boom lump, named once, is read.
    dir.write("honest.wad",
              "PWAD" + test::littleEndian(2, 4) + test::littleEndian(12 + boom.size(), 4) + boom +
                  entry(0, 0, "MAP01") + entry(12, boom.size(), "LINEDEFS"));
    EXPECT_TRUE(scanWad(dir.path() / "honest.wad").boom);
    dir.write("past.wad",
              "PWAD" + test::littleEndian(2, 4) + test::littleEndian(12 + boom.size(), 4) + boom +
                  entry(0, 0, "MAP01") + entry(12, 1 << 20, "LINEDEFS"));
    EXPECT_FALSE(scanWad(dir.path() / "past.wad").boom) << "a lump past the end is not read";

    ASSERT_EQ(::mkfifo((dir.path() / "fifo.wad").c_str(), 0600), 0);
    EXPECT_TRUE(scanWad(dir.path() / "fifo.wad").maps.empty());
    EXPECT_TRUE(scanWad(dir.path() / "missing.wad").maps.empty());
}

TEST(WadScan, AMissionsWadsKeepTheirOrderAndTheirFactsTogether) {
    test::TempDir dir;
    dir.write("a.wad", wadOf("PWAD", {{"S_START", ""}, {"S_END", ""}}));
    dir.write("b.wad", wadOf("PWAD", mapLumps("MAP09") + Lumps{{"DEHACKED", "x"}}));
    dir.write("c.wad", wadOf("PWAD", mapLumps("MAP05", {1}, {40})));
    const MissionScan scan = scanWads({dir.path() / "a.wad", dir.path() / "b.wad", dir.path() / "c.wad"});
    ASSERT_EQ(scan.wads.size(), 3u);
    EXPECT_EQ(scan.wads[0].file, dir.path() / "a.wad");
    EXPECT_TRUE(scan.wads[0].facts.graphics);
    EXPECT_FALSE(scan.wads[1].facts.graphics);
    EXPECT_EQ(scan.all.maps, (std::vector<std::string>{"MAP09", "MAP05"}));
    EXPECT_TRUE(scan.all.graphics && scan.all.dehacked && scan.all.boom);
    EXPECT_FALSE(scan.all.complevel);
}

}  // namespace
}  // namespace zeph
