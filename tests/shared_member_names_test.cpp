// Two members of an archive that would become one file name: the builder and zeph-run each
// refuse the archive, naming both members and the name they share, never a scratch path.
#include <gtest/gtest.h>

#include <fstream>

#include "collection/builder.hpp"
#include "level_archives.hpp"
#include "run/cd_members.hpp"
#include "test_support.hpp"
#include "utility/text.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

const std::string kLevel = levels::wadOf("PWAD", {{"MAP01", ""}, {"THINGS", std::string(20, 'x')}});

TEST(SharedMemberNames, TheBuilderLeavesTheSourceOutWithBothNames) {
    test::TempDir dir;
    levels::writeZip(dir.path() / "src/canyon.zip", {{"CANYON.WAD", kLevel}, {"old/canyon.wad", kLevel + "x"}});
    collection::BuildOptions options;
    options.sources = {dir.path() / "src"};
    options.collection = dir.path() / "collection";
    const collection::BuildReport report = collection::buildCollection(options, {});
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_EQ(report.leftOut[0].reason, "CANYON.WAD and old/canyon.wad cannot both become CANYON.WAD");
}

// A CD archive the builder did not write (an extra, or one put there by hand) reaches zeph-run as
// it is: the line's WAD or the archive's patch twice over, once in a folder.
TEST(SharedMemberNames, ZephRunRefusesTheCdArchiveWithBothNames) {
    struct Case {
        std::string first, second, file;
    };
    for (const Case& c :
         {Case{"CANYON.WAD", "old/canyon.wad", "CANYON.WAD"}, Case{"patches/CANYON.DEH", "canyon.deh", "CANYON.DEH"}}) {
        test::TempDir dir;
        fs::create_directories(dir.path() / "cd/DOOM2/WADS-A-C");
        fs::create_directories(dir.path() / "unpacked");
        std::ofstream(dir.path() / "cd/DOOM2/WADS-A-C/CANYON.ZIP", std::ios::binary)
            << test::zipOf({{"CANYON.TXT", "text", "text"}, {c.first, "one", "one"}, {c.second, "two", "two"}});
        const auto wanted = [&](std::string_view member) { return upperAscii(member) == c.file ? c.file : ""; };
        try {
            run::unpackFromCd(dir.path() / "cd", "DOOM2\\WADS-A-C\\CANYON.ZIP", wanted,
                              HeldFolder::open(dir.path() / "unpacked"));
            ADD_FAILURE() << c.first << " was taken for " << c.second;
        } catch (const run::Failure& problem) {
            EXPECT_EQ(std::string(problem.what()),
                      "the archive DOOM2\\WADS-A-C\\CANYON.ZIP on the CD-ROM holds " + c.first + " and " + c.second +
                          ", which would both be unpacked as " + c.file);
        }
    }
}

}  // namespace
}  // namespace zeph
