// A collection whose cache is lost: each archive on the CD stays with the source it holds, and a
// mark with the line of the same content.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "collection/build_types.hpp"
#include "collection/builder.hpp"
#include "collection/dos_short_name.hpp"
#include "collection/zip_reader.hpp"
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

struct Collection {
    test::TempDir dir;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    void build() const {
        collection::BuildOptions options;
        options.sources = {src};
        options.collection = out;
        options.jobs = 2;
        collection::buildCollection(options, {});
    }
    // The line of DOOMA-C.DAT that names the archive, and its number there; 0 when none does.
    std::pair<std::string, int> line(const std::string& archive) const {
        const DosDisk disk(out, out);
        const CatalogueIndex index(disk, "DOOMA-C.DAT");
        for (int n = 1; n <= index.count(); ++n) {
            if (lineField(index.line(n), kArchiveField) == archive) return {index.line(n), n};
        }
        return {{}, 0};
    }
    void mark(const std::string& archive) const {
        const DosDisk disk(out, out);
        CatalogueIndex index(disk, "DOOMA-C.DAT");
        markCatalogueLine(disk, "DOOMA-C.DAT", index, line(archive).second);
    }
};

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The CRC of the one WAD in a CD archive.
std::uint32_t wadCrcIn(const fs::path& archive) {
    const collection::ZipReader zip(archive);
    for (const collection::ArchiveMember& m : zip.members()) {
        if (m.name == "CANYON.WAD") return m.crc;
    }
    return 0;
}

bool marked(const std::string& line) { return line.size() >= kMarkColumn && line[kMarkColumn - 1] == '*'; }

TEST(LostCache, AnArchiveOnTheCdKeepsItsNameAndItsMarkForTheSourceItHolds) {
    const Collection c;
    const std::string wadOfB = wadOf("PWAD", {{"E1M1", ""}, {"THINGS", std::string(20, 'b')}});
    const std::string wadOfA = wadOf("PWAD", {{"E1M1", ""}, {"THINGS", std::string(20, 'a')}});
    // B's names DOS cannot take, so that its CD archive is repacked; A's goes on as it is.
    writeZip(c.src / "b/canyon.zip", {{"canyon.wad", wadOfB}, {"canyon.txt", levelText("Canyon of B", "x")}});
    c.build();
    ASSERT_FALSE(c.line("CANYON.ZIP").first.empty());
    c.mark("CANYON.ZIP");

    writeZip(c.src / "a/canyon.zip", {{"CANYON.WAD", wadOfA}, {"CANYON.TXT", levelText("Canyon of A", "x")}});
    c.build();
    const std::string nameOfA = collection::shortDosName("zeph canyon.zip", "ZIP");
    ASSERT_NE(c.line(nameOfA).first.find("CANYON OF A"), std::string::npos) << "A gets another name";

    fs::remove(c.out / "zeph-make-collection.cache");
    c.build();
    const std::string ofB = c.line("CANYON.ZIP").first;
    EXPECT_NE(ofB.find("CANYON OF B"), std::string::npos) << ofB;
    EXPECT_TRUE(marked(ofB)) << "the mark stays with B's line: " << ofB;
    EXPECT_EQ(wadCrcIn(c.out / "cd/DOOM/WADS-A-C/CANYON.ZIP"), crcOf(wadOfB));
    const std::string ofA = c.line(nameOfA).first;
    EXPECT_NE(ofA.find("CANYON OF A"), std::string::npos) << ofA;
    EXPECT_FALSE(marked(ofA)) << ofA;
    EXPECT_EQ(wadCrcIn(c.out / "cd/DOOM/WADS-A-C" / nameOfA), crcOf(wadOfA));
}

}  // namespace
}  // namespace zeph
