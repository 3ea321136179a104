// The demo collection's missions that show what a port must be told: each WAD, as the CD holds
// it, is read by zeph-run's scan for what it was made to show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.hpp"
#include "utility/wad_maps.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

TEST(DemoMissions, EachShowsWhatItWasMadeFor) {
    test::TempDir dir;
    const fs::path cd = fs::path(ZEPH_DEMO_COLLECTION) / "cd";
    const struct {
        const char* archive;
        const char* wad;
        std::vector<std::string> maps;
        bool graphics, dehacked, boom;
    } cases[] = {
        {"DOOM2/WADS-S-U/SEVENTH.ZIP", "SEVENTH.WAD", {"MAP07"}, false, false, false},
        {"DOOM/WADS-S-U/SECONDW.ZIP", "SECONDW.WAD", {"E2M3"}, false, false, false},
        {"DOOM2/WADS-M-O/NEWLOOK.ZIP", "NEWLOOK.WAD", {"MAP01"}, true, false, false},
        {"DOOM2/WADS-P-R/PATCHWRK.ZIP", "PATCHWRK.WAD", {"MAP01"}, false, true, false},
        {"DOOM2/WADS-A-C/BOOMTOWN.ZIP", "BOOMTOWN.WAD", {"MAP01"}, false, false, true},
        {"DOOM2/WADS-A-C/ARCOLOGY.ZIP", "ARCOLOGY.WAD", {"MAP01"}, false, false, false},
    };
    for (const auto& c : cases) {
        const std::string unpack = "bsdtar -xf '" + (cd / c.archive).string() + "' -C '" + dir.path().string() + "'";
        ASSERT_EQ(std::system(unpack.c_str()), 0) << c.archive;
        const WadFacts facts = scanWad(dir.path() / c.wad);
        EXPECT_EQ(facts.maps, c.maps) << c.wad;
        EXPECT_EQ(facts.graphics, c.graphics) << c.wad;
        EXPECT_EQ(facts.dehacked, c.dehacked) << c.wad;
        EXPECT_EQ(facts.boom, c.boom) << c.wad;
    }
}

}  // namespace
}  // namespace zeph
