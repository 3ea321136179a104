// The builder writes the CD only below the folders it made and holds for the run: a folder
// swapped for a link while the run goes on, or a link planted at an archive's name, takes nothing
// out of the collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "collection/builder.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Collection {
    test::TempDir dir;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    fs::path outside = dir.path() / "outside";
    fs::path wads = out / "cd/DOOM2/WADS-A-C";

    Collection() { fs::create_directories(outside); }
    // A DOOM II level of the A-C group: put on the CD as it is when its WAD has an 8.3 name,
    // repacked under one otherwise.
    void level(const std::string& stem, bool dosReady) const {
        const std::string wad = dosReady ? stem + ".WAD" : "levels/" + stem + "-with-a-long-name.wad";
        levels::writeZip(src / (stem + ".zip"), {{wad, levels::wadOf("PWAD", {{"MAP01", ""}, {"THINGS", stem}})}});
    }
    collection::BuildReport build(const collection::ProgressHook& progress = {}) const {
        collection::BuildOptions options;
        options.sources = {src};
        options.collection = out;
        options.jobs = 3;
        return collection::buildCollection(options, progress);
    }
    std::vector<std::string> archivesOfTheLines() const {
        const DosDisk disk(out, out);
        const CatalogueIndex index(disk, "DOOM2A-C.DAT");
        std::vector<std::string> archives;
        for (int n = 1; n <= index.count(); ++n) archives.push_back(lineField(index.line(n), kArchiveField));
        std::sort(archives.begin(), archives.end());
        return archives;
    }
};

// The run goes on writing into the folders it holds, wherever they went, and stops before a
// catalogue names an archive that is not at its name; put back, the next run finishes.
TEST(CdFolders, AFolderSwappedForALinkMidRunTakesNothingOutsideAndLosesNothing) {
    for (const std::string swapped : {"cd", "cd/DOOM2", "cd/DOOM2/WADS-A-C"}) {
        SCOPED_TRACE(swapped);
        Collection c;
        c.level("abyss", true);
        c.build();
        c.level("aztec", true);
        c.level("canyon", false);
        const fs::path away = c.out / "away";
        std::atomic<bool> done{false};
        const auto swap = [&](std::size_t, std::size_t, const std::string&) {
            if (done.exchange(true)) return;
            fs::rename(c.out / swapped, away);
            fs::create_directory_symlink(c.outside, c.out / swapped);
        };
        try {
            c.build(swap);
            ADD_FAILURE() << "the run went on as if the folder were in its place";
        } catch (const collection::BuildFailure& failure) {
            const std::string why = failure.what();
            EXPECT_EQ(why.rfind((c.out / swapped).string() + " was moved or replaced", 0), 0u) << why;
            EXPECT_NE(why.find("is in " + away.string() + ":"), std::string::npos) << "where its archives are: " << why;
        }
        EXPECT_EQ(namesBelow(c.outside), std::vector<std::string>{}) << "nothing written through the link";
        const fs::path heldWads = away / fs::path("cd/DOOM2/WADS-A-C").lexically_relative(swapped);
        for (const char* archive : {"ABYSS.ZIP", "AZTEC.ZIP", "CANYON.ZIP"}) {
            EXPECT_TRUE(fs::is_regular_file(heldWads / archive)) << archive;
        }
        EXPECT_EQ(c.archivesOfTheLines(), std::vector<std::string>{"ABYSS.ZIP"}) << "the catalogue as it was";

        fs::remove(c.out / swapped);
        fs::rename(away, c.out / swapped);
        c.build();
        EXPECT_EQ(c.archivesOfTheLines(), (std::vector<std::string>{"ABYSS.ZIP", "AZTEC.ZIP", "CANYON.ZIP"}));
        EXPECT_EQ(namesBelow(c.outside), std::vector<std::string>{});
    }
}

// Whether the archive is copied as it is or repacked, and whether the link points to a file of
// the user's or to nothing yet, the archive takes the link's place.
TEST(CdFolders, ALinkPlantedAtAnArchivesNameIsReplacedNeverWrittenThrough) {
    Collection c;
    c.level("abyss", true);
    c.level("canyon", false);
    c.build();
    c.dir.write("outside/users.zip", "the user's own");
    for (const auto& [toTheUsers, dangling] : {std::pair{"ABYSS.ZIP", "CANYON.ZIP"}, {"CANYON.ZIP", "ABYSS.ZIP"}}) {
        SCOPED_TRACE(toTheUsers);
        fs::remove(c.wads / toTheUsers);
        fs::create_symlink(c.outside / "users.zip", c.wads / toTheUsers);
        fs::remove(c.wads / dangling);
        fs::create_symlink(c.outside / "planted.zip", c.wads / dangling);
        c.build();
        EXPECT_EQ(c.dir.read("outside/users.zip"), "the user's own");
        EXPECT_EQ(namesBelow(c.outside), std::vector<std::string>{"users.zip"}) << "nothing created there";
        for (const char* archive : {toTheUsers, dangling}) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.wads / archive))) << archive;
            EXPECT_EQ(c.dir.read("collection/cd/DOOM2/WADS-A-C/" + std::string(archive)).substr(0, 4), "PK\x03\x04");
        }
        EXPECT_EQ(c.archivesOfTheLines(), (std::vector<std::string>{"ABYSS.ZIP", "CANYON.ZIP"}));
    }
}

}  // namespace
}  // namespace zeph
