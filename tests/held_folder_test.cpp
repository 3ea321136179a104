// A held folder keeps every write, rename and removal below it, whatever is swapped for a link.
#include "utility/held_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "test_support.hpp"
#include "utility/atomic_replace.hpp"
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

TEST(HeldFolder, KnowsItselfAndWhereItWasMovedTo) {
    TempDir dir;
    fs::create_directories(dir.path() / "cd/DOOM2");
    const HeldFolder cd = HeldFolder::open(dir.path() / "cd");
    const HeldFolder again = cd.folder("");
    EXPECT_TRUE(again.isSame(cd));
    EXPECT_FALSE(cd.folder("DOOM2").isSame(cd));
    fs::rename(dir.path() / "cd", dir.path() / "away");
    fs::create_directories(dir.path() / "cd");
    EXPECT_FALSE(HeldFolder::open(dir.path() / "cd").isSame(cd)) << "another folder under its name";
    EXPECT_EQ(cd.whereNow(), dir.path() / "away");
    EXPECT_EQ(cd.path(), dir.path() / "cd") << "the name it was reached by stays for messages";
}

TEST(HeldFolder, TellsFilesFromLinksAndFolders) {
    TempDir dir;
    dir.write("a/FILE.ZIP", "zip");
    ::chmod((dir.path() / "a/FILE.ZIP").c_str(), 04750);
    fs::create_symlink(dir.path() / "a/FILE.ZIP", dir.path() / "a/LINK.ZIP");
    fs::create_directories(dir.path() / "a/FOLDER");
    const HeldFolder folder = HeldFolder::open(dir.path() / "a");
    struct Case {
        const char* name;
        bool file, link;
        std::optional<unsigned> permissions;
    };
    for (const Case& c : {Case{"FILE.ZIP", true, false, 0750}, Case{"LINK.ZIP", false, true, std::nullopt},
                          Case{"FOLDER", false, false, std::nullopt}, Case{"NONE.ZIP", false, false, std::nullopt}}) {
        EXPECT_EQ(folder.holdsFile(c.name), c.file) << c.name;
        EXPECT_EQ(folder.holdsLink(c.name), c.link) << c.name;
        EXPECT_EQ(folder.permissionsOf(c.name), c.permissions) << c.name << ": never set-uid";
    }
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"FILE.ZIP"}) << "no link, no folder";
}

// A replacement below a held folder takes the name in one step: a link there is replaced, a file
// keeps its mode, a failure leaves the old file and no scratch.
TEST(ReplaceInFolder, ReplacesALinkKeepsAModeAndLeavesNoScratchOnFailure) {
    TempDir dir;
    dir.write("outside/users.txt", "the user's");
    dir.write("cd/OLD.ZIP", "old");
    ::chmod((dir.path() / "cd/OLD.ZIP").c_str(), 0666);
    const mode_t mask = ::umask(022);  // which a new file's mode would go through
    fs::create_symlink(dir.path() / "outside/users.txt", dir.path() / "cd/LINK.ZIP");
    const HeldFolder cd = HeldFolder::open(dir.path() / "cd");
    const auto writing = [](const std::string& content) {
        return [content](const HostFile& file) { writeAll(file, content, "scratch"); };
    };
    replaceInFolder(cd, "LINK.ZIP", CopyRun::OneOfMany, writing("new"));
    EXPECT_EQ(dir.read("outside/users.txt"), "the user's");
    EXPECT_TRUE(cd.holdsFile("LINK.ZIP"));
    EXPECT_EQ(dir.read("cd/LINK.ZIP"), "new");
    replaceInFolder(cd, "OLD.ZIP", CopyRun::OneOfMany, writing("newer"));
    EXPECT_EQ(dir.read("cd/OLD.ZIP"), "newer");
    EXPECT_EQ(cd.permissionsOf("OLD.ZIP"), 0666u);
    ::umask(mask);
    EXPECT_THROW(replaceInFolder(cd, "OLD.ZIP", CopyRun::OneOfMany,
                                 [](const HostFile& file) {
                                     writeAll(file, "half", "scratch");
                                     throw DosFailure(DosError::DiskFull, "full");
                                 }),
                 DosFailure);
    EXPECT_EQ(dir.read("cd/OLD.ZIP"), "newer");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"cd", "outside"}));
    std::vector<std::string> names = cd.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LINK.ZIP", "OLD.ZIP"}));
}

// One file alone sweeps what killed writers of it left; one of a run of many leaves that to the
// run's end.
TEST(ReplaceInFolder, ASingleCopySweepsItsDeadWritersScratch) {
    TempDir dir;
    dir.write("source.txt", "hints");
    dir.write("c/.zeph-new-CHEATS.TXT.999999999", "killed half-way");
    dir.write("c/.zeph-new-OTHER.TXT.999999999", "another file's");
    const HeldFolder folder = HeldFolder::open(dir.path() / "c");
    copyAtomically(dir.path() / "source.txt", folder, "MANY.TXT", CopyRun::OneOfMany);
    EXPECT_TRUE(folder.holds(".zeph-new-OTHER.TXT.999999999"));
    copyAtomically(dir.path() / "source.txt", folder, "CHEATS.TXT", CopyRun::Single);
    EXPECT_EQ(dir.read("c/CHEATS.TXT"), "hints");
    EXPECT_FALSE(folder.holds(".zeph-new-CHEATS.TXT.999999999"));
    EXPECT_TRUE(folder.holds(".zeph-new-OTHER.TXT.999999999"));
    removeStaleScratchIn(folder);
    std::vector<std::string> names = folder.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CHEATS.TXT", "MANY.TXT"}));
}

// Solutions are written on several threads into the one held collection folder, and each write
// lists it for its dead writers' scratch.
TEST(HeldFolder, ThreadsListingOneFolderAtOnceEachSeeAllOfIt) {
    TempDir dir;
    fs::create_directories(dir.path() / "many");
    constexpr std::size_t kEntries = 4000;
    for (std::size_t i = 0; i < kEntries; ++i)
        HostFile(::creat((dir.path() / "many" / std::to_string(i)).c_str(), 0600));
    const HeldFolder folder = HeldFolder::open(dir.path() / "many");
    std::vector<std::future<bool>> listings;
    listings.reserve(4);
    for (int thread = 0; thread < 4; ++thread) {
        listings.push_back(std::async(std::launch::async, [&] {
            bool whole = true;
            for (int round = 0; round < 10; ++round) whole = whole && folder.names().size() == kEntries;
            return whole;
        }));
    }
    for (auto& listing : listings) EXPECT_TRUE(listing.get());
}

}  // namespace
}  // namespace zeph
