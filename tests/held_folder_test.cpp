// A held folder keeps every write, rename and removal below it, whatever is swapped for a link.
#include "utility/held_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "test_support.hpp"
#include "utility/dos_error.hpp"

namespace zeph {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

TEST(HeldFolder, NeverGoesThroughALinkOnTheWay) {
    TempDir dir;
    fs::create_directories(dir.path() / "collection/cd");
    fs::create_directories(dir.path() / "outside");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "collection/cd/DOOM");
    const HeldFolder collection = HeldFolder::open(dir.path() / "collection");
    EXPECT_THROW(collection.folder("cd/DOOM"), DosFailure);
    EXPECT_THROW(collection.folder("cd/DOOM/WADS", true), DosFailure);
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
    EXPECT_EQ(collection.folder("cd/DOOM2/WADS", true).path(), dir.path() / "collection/cd/DOOM2/WADS");
    EXPECT_TRUE(fs::is_directory(dir.path() / "collection/cd/DOOM2/WADS"));
}

TEST(HeldFolder, WritesStayInTheHeldFolderWhenItsNameBecomesALink) {
    TempDir dir;
    fs::create_directories(dir.path() / "collection/cd");
    fs::create_directories(dir.path() / "outside");
    const HeldFolder cd = HeldFolder::open(dir.path() / "collection").folder("cd");
    fs::rename(dir.path() / "collection/cd", dir.path() / "collection/moved");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "collection/cd");

    writeAll(cd.createFile("NEW.ZIP", 0644), "zip", "NEW.ZIP");
    cd.rename("NEW.ZIP", cd, "CANYON.ZIP");
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
    EXPECT_TRUE(fs::exists(dir.path() / "collection/moved/CANYON.ZIP"));
}

TEST(HeldFolder, RemovesATreeButNotWhatItsLinksPointTo) {
    TempDir dir;
    fs::create_directories(dir.path() / "data/GAME/FOLDER/deep");
    fs::create_directories(dir.path() / "precious");
    dir.write("precious/keep.txt", "mine");
    dir.write("data/GAME/FOLDER/deep/file", "x");
    fs::create_directory_symlink(dir.path() / "precious", dir.path() / "data/GAME/FOLDER/link");
    fs::create_symlink(dir.path() / "precious/keep.txt", dir.path() / "data/GAME/FOLDER/file-link");

    const HeldFolder data = HeldFolder::open(dir.path() / "data");
    data.removeTree("GAME");
    data.removeTree("GAME");  // nothing there is not a failure
    EXPECT_FALSE(fs::exists(dir.path() / "data/GAME"));
    EXPECT_EQ(dir.read("precious/keep.txt"), "mine");

    // A link in place of the folder itself goes; its target stays.
    fs::create_directory_symlink(dir.path() / "precious", dir.path() / "data/GAME");
    data.removeTree("GAME");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "data/GAME")));
    EXPECT_EQ(dir.read("precious/keep.txt"), "mine");
}

TEST(HeldFolder, OpensOnlyPlainFilesAndNeverWaitsOnAPipe) {
    TempDir dir;
    dir.write("real.wad", "IWAD");
    ASSERT_EQ(::mkfifo((dir.path() / "doom2.wad").c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "real.wad", dir.path() / "link.wad");
    const HeldFolder folder = HeldFolder::open(dir.path());
    auto opening = std::async(std::launch::async, [&] {
        try {
            folder.openFile("doom2.wad");
            return std::string("opened");
        } catch (const DosFailure&) {
            return std::string("refused");
        }
    });
    const std::future_status status = opening.wait_for(std::chrono::seconds(5));
    if (status != std::future_status::ready) {
        // A writer lets a blocked open go on, so the test fails rather than hangs.
        ::close(::open((dir.path() / "doom2.wad").c_str(), O_WRONLY | O_NONBLOCK));
    }
    ASSERT_EQ(status, std::future_status::ready) << "blocked on the FIFO";
    EXPECT_EQ(opening.get(), "refused");
    EXPECT_THROW(folder.openFile("link.wad"), DosFailure);
    EXPECT_GE(folder.openFile("real.wad").fd(), 0);
}

TEST(HeldFolder, RenamesIntoAFreeNameOnly) {
    TempDir dir;
    fs::create_directories(dir.path() / "mine/inner");
    fs::create_directories(dir.path() / "theirs/inner");
    dir.write("theirs/inner/WAD", "theirs");
    const HeldFolder folder = HeldFolder::open(dir.path());
    EXPECT_FALSE(folder.renameIfFree("mine", folder, "theirs"));
    EXPECT_EQ(dir.read("theirs/inner/WAD"), "theirs");
    EXPECT_TRUE(folder.renameIfFree("mine", folder, "free"));
    EXPECT_TRUE(folder.holdsFolder("free"));
}

TEST(HeldFolder, RefusesNamesThatAreNotOnePlainPart) {
    TempDir dir;
    fs::create_directories(dir.path() / "a");
    const HeldFolder folder = HeldFolder::open(dir.path() / "a");
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../a", "x/y", std::string("x\0y", 3)}) {
        EXPECT_FALSE(isPlainPart(name)) << name;
        EXPECT_THROW(folder.createFile(name, 0644), DosFailure) << name;
        EXPECT_THROW(folder.removeTree(name), DosFailure) << name;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "a"));
    EXPECT_TRUE(isPlainPart(".zeph-new-CANYON.ZIP.42"));
}

}  // namespace
}  // namespace zeph
