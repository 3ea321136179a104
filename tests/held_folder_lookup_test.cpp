// A held folder's looks that make nothing: a folder that may be missing, an empty folder's
// removal, the sweep of gone writers' scratch. None goes through a link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "test_support.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/held_folder.hpp"

namespace zeph {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

TEST(HeldFolderLookup, AMissingFolderIsNothingAndALinkAFailure) {
    TempDir dir;
    fs::create_directories(dir.path() / "data/missions/KEY");
    fs::create_directories(dir.path() / "outside/DOOM2");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "data/missions/LINKED");
    const HeldFolder data = HeldFolder::open(dir.path() / "data");
    EXPECT_EQ(data.folderIfThere("missions/KEY")->path(), dir.path() / "data/missions/KEY");
    EXPECT_FALSE(data.folderIfThere("missions/KEY/DOOM2"));
    EXPECT_FALSE(data.folderIfThere("gone/KEY")) << "a missing part on the way";
    EXPECT_THROW(data.folderIfThere("missions/LINKED/DOOM2"), DosFailure);
    EXPECT_FALSE(fs::exists(dir.path() / "data/missions/KEY/DOOM2")) << "nothing is made";

    dir.write("data/file", "x");
    fs::create_symlink(dir.path() / "data/file", dir.path() / "data/file-link");
    EXPECT_TRUE(data.holdsFile("file"));
    EXPECT_FALSE(data.holdsFile("file-link"));
    EXPECT_FALSE(data.holdsFile("missions"));
    EXPECT_FALSE(data.holdsFile("gone"));
}

TEST(HeldFolderLookup, OnlyAnEmptyFolderIsRemovedAsOne) {
    TempDir dir;
    fs::create_directories(dir.path() / "saves/EMPTY");
    fs::create_directories(dir.path() / "saves/FULL");
    dir.write("saves/FULL/doomsav0.dsg", "save");
    const HeldFolder saves = HeldFolder::open(dir.path() / "saves");
    EXPECT_TRUE(saves.removeIfEmpty("EMPTY"));
    EXPECT_FALSE(fs::exists(dir.path() / "saves/EMPTY"));
    EXPECT_FALSE(saves.removeIfEmpty("FULL"));
    EXPECT_EQ(dir.read("saves/FULL/doomsav0.dsg"), "save");
    EXPECT_THROW(saves.removeIfEmpty("FULL/doomsav0.dsg"), DosFailure) << "not a plain name";
}

TEST(HeldFolderLookup, TheSweepRemovesOnlyGoneWritersScratch) {
    TempDir dir;
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    const std::string gone = std::to_string(pid), live = std::to_string(::getppid());
    for (const std::string& name : {".zeph-new-CANYON.ZIP." + gone, ".zeph-new-CANYON.ZIP." + live}) {
        fs::create_directories(dir.path() / "group" / name);
        dir.write("group/" + name + "/CANYON.WAD", "half");
    }
    dir.write("group/.zeph-new-solution." + gone, "half");
    dir.write("group/CANYON.ZIP", "a mission's name is no scratch");
    removeStaleScratchIn(HeldFolder::open(dir.path() / "group"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path() / "group")) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".zeph-new-CANYON.ZIP." + live, "CANYON.ZIP"}));
}

}  // namespace
}  // namespace zeph
