// What the builder writes onto the CD for each archive: a changed archive's file is written again
// under the name it keeps, an unchanged one's is left alone, and a version whose file cannot be
// written loses its lines while the archive's other version keeps its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "collection/builder.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/dos_disk.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::levelText;
using levels::wadOf;
using levels::writeZip;

std::string mapWad(const std::string& marker, std::size_t things = 20) {
    return wadOf("PWAD", {{marker, ""}, {"THINGS", std::string(things, 'x')}});
}

struct Collection {
    test::TempDir dir;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    collection::BuildReport report;
    void build() {
        collection::BuildOptions options;
        options.sources = {src};
        options.collection = out;
        options.jobs = 3;
        report = collection::buildCollection(options, {});
    }
    // The archives a catalogue's lines name, as zeph reads them.
    std::vector<std::string> archives(const std::string& catalogue) const {
        const DosDisk disk(out, out);
        const CatalogueIndex index(disk, catalogue);
        std::vector<std::string> names;
        for (int n = 1; n <= index.count(); ++n) names.push_back(lineField(index.line(n), kArchiveField));
        return names;
    }
};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t inodeOf(const fs::path& file) {
    struct stat s {};
    ::stat(file.c_str(), &s);
    return s.st_ino;
}

TEST(CdWrites, AChangedArchiveIsWrittenAgainUnderItsNameAndAnUnchangedOneIsLeftAlone) {
    Collection c;
    writeZip(c.src / "alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    writeZip(c.src / "bravo.zip", {{"levels/bravo.wad", mapWad("E1M1")}});  // repacked for the CD
    c.build();
    const fs::path folder = c.out / "cd/DOOM/WADS-A-C";
    ASSERT_EQ(bytesOf(folder / "ALPHA.ZIP"), bytesOf(c.src / "alpha.zip")) << "DOS-ready: on the CD as it is";
    const ino_t bravo = inodeOf(folder / "BRAVO.ZIP");

    writeZip(c.src / "alpha.zip", {{"ALPHA.WAD", mapWad("E1M1", 400)}});
    c.build();
    EXPECT_TRUE(c.report.leftOut.empty());
    EXPECT_EQ(c.archives("DOOMA-C.DAT"), (std::vector<std::string>{"ALPHA.ZIP", "BRAVO.ZIP"}));
    EXPECT_EQ(bytesOf(folder / "ALPHA.ZIP"), bytesOf(c.src / "alpha.zip")) << "the new bytes, under the old name";
    EXPECT_EQ(inodeOf(folder / "BRAVO.ZIP"), bravo) << "an unchanged archive's CD file is not written again";
}

TEST(CdWrites, AVersionWhoseCdFileCannotBeWrittenLosesItsLinesAndTheOtherVersionKeepsItsOwn) {
    Collection c;
    writeZip(c.src / "twin.zip",
             {{"TWIN1.WAD", mapWad("E1M1")}, {"TWIN2.WAD", mapWad("MAP01")}, {"TWIN.TXT", levelText("Twin", "x")}});
    writeZip(c.src / "solo.zip", {{"SOLO.WAD", mapWad("MAP01")}});
    // A folder where DOOM II's version of twin.zip is to go: its archive cannot be put there.
    fs::create_directories(c.out / "cd/DOOM2/WADS-S-U/TWIN.ZIP/held");
    c.build();
    ASSERT_EQ(c.report.leftOut.size(), 1u);
    EXPECT_EQ(c.report.leftOut[0].source.filename(), "twin.zip");
    EXPECT_TRUE(c.report.leftOut[0].failure);
    EXPECT_EQ(c.archives("DOOMS-U.DAT"), std::vector<std::string>{"TWIN.ZIP"}) << "DOOM's version keeps its line";
    EXPECT_EQ(c.archives("DOOM2S-U.DAT"), std::vector<std::string>{"SOLO.ZIP"}) << "DOOM II's is dropped";
    EXPECT_TRUE(fs::is_regular_file(c.out / "cd/DOOM/WADS-S-U/TWIN.ZIP"));
}

}  // namespace
}  // namespace zeph
