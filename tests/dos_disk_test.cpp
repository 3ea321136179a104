/*
 * Runs the DOS-style drive and file routines against real host folders and checks the DOS results
 * they give back. Tests that need files build a TempDir, map it as a DosDisk's drive C and look at
 * the host folder afterwards, so both the returned number and the files left behind are verified.
 * Failures arrive in two ways: DosDisk methods throw DosFailure, which failureCode turns into a
 * number, while the free routines return their result directly. The ReplaceFile group covers
 * writing through a scratch file beside the target, including modes, links and leftovers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>

#include "test_support.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/drive_routines.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Gives 0 when the action finishes, so 0 means that no failure was thrown. Only DosFailure is
// caught; any other exception escapes and fails the test.
int failureCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const DosFailure& failure) {
        return failure.code();
    }
    return 0;
}

TEST(Drives, CurrentDriveAndDirectoryInDosForm) {
    TempDir dir;
    fs::create_directories(dir.path() / "Games" / "doom");
    DosDisk disk(dir.path(), dir.path() / "Games" / "doom");
    EXPECT_EQ(getDrive(disk), 'C');
    // The '#' filler shows which bytes get written. The path takes 10 characters, so 54 spaces
    // must pad it to 64.
    std::string buffer(64, '#');
    EXPECT_EQ(getDirectory(disk, buffer), 0);
    EXPECT_EQ(buffer, "Games\\doom" + std::string(54, ' '));

    // Ten bytes would hold this very path, yet the call is refused: what counts is the buffer's
    // size, not whether the current text fits.
    std::string shortBuffer(10, '#');
    EXPECT_EQ(getDirectory(disk, shortBuffer), -1);
    EXPECT_EQ(shortBuffer, std::string(10, '#')) << "a short buffer is left unchanged";

    DosDisk atRoot(dir.path(), dir.path());
    std::string root(64, '#');
    EXPECT_EQ(getDirectory(atRoot, root), 0);
    EXPECT_EQ(root, std::string(64, ' ')) << "the root gives an empty directory";
}

TEST(Drives, ChangingDriveAndDirectory) {
    TempDir dir;
    fs::create_directories(dir.path() / "GAMES" / "DOOM");
    DosDisk disk(dir.path(), dir.path());
    EXPECT_EQ(setDrive(disk, ""), -1);
    // The result is 0 although there is no drive Q, so success has to be judged by asking for the
    // current drive afterwards.
    EXPECT_EQ(setDrive(disk, "q"), 0);
    EXPECT_EQ(disk.currentDrive(), 'C') << "a drive that is not there leaves the current one";
    disk.changeDirectory("\\games\\doom");
    EXPECT_EQ(disk.currentDirectory(), "GAMES\\DOOM") << "the host's own spelling is kept";
    disk.changeDirectory("..");
    EXPECT_EQ(disk.currentDirectory(), "GAMES");
    disk.changeDirectory("\\");
    EXPECT_EQ(disk.currentDirectory(), "");
    EXPECT_EQ(failureCode([&] { disk.changeDirectory("\\NOWHERE"); }), 76);
    // The current directory is already the root here, so all three steps up have nowhere to go and
    // are absorbed without a failure.
    disk.changeDirectory("..\\..\\..");
    EXPECT_EQ(disk.currentDirectory(), "") << "nothing climbs above the drive's root";

    fs::create_directories(dir.path() / "cd");
    // The drive is mapped with a small letter and reported as a capital, so the letter's case does
    // not matter to the caller.
    disk.mapDrive('d', dir.path() / "cd");
    EXPECT_EQ(setDrive(disk, "d:"), 0);
    EXPECT_EQ(getDrive(disk), 'D');
    EXPECT_EQ(failureCode([&] { disk.resolve("E:\\X"); }), 71) << "an unmapped drive is not ready";
}

TEST(DosNames, MatchHostNamesWithoutRegardToCase) {
    TempDir dir;
    dir.write("drives.dat", "lower\r\n");
    dir.write("Sub/Inner.txt", "x");
    DosDisk disk(dir.path(), dir.path());
    EXPECT_EQ(disk.readAll("DRIVES.DAT"), "lower\r\n");
    EXPECT_EQ(fileExists(disk, "SUB\\INNER.TXT"), -1);
    EXPECT_EQ(fileExists(disk, "C:\\sub\\inner.TXT"), -1);
    EXPECT_EQ(fileExists(disk, "MISSING.DAT"), 0);
    EXPECT_EQ(fileExists(disk, "SUB"), 0) << "a folder is not a file";

    disk.replaceFile("DRIVES.DAT", "new\r\n");
    // On a host that tells case apart, writing under the capital name without matching first would
    // leave two files. The list shows that one remains, under its old spelling.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Sub", "drives.dat"}))
        << "a file created anew replaces the one of the same name in any case";
    EXPECT_EQ(dir.read("drives.dat"), "new\r\n");
}

TEST(DosNames, SlashesAndDotsCannotLeaveTheDrive) {
    TempDir outer;
    outer.write("secret.txt", "s");
    fs::create_directories(outer.path() / "c");
    DosDisk disk(outer.path() / "c", outer.path() / "c");
    // The drive's root is the folder c, so each step up stays there and the name resolves inside
    // it. The real secret.txt lies one level higher, which is why the lookup below finds nothing.
    EXPECT_EQ(disk.resolve("..\\secret.txt"), outer.path() / "c" / "secret.txt");
    EXPECT_EQ(disk.resolve("../../secret.txt"), outer.path() / "c" / "secret.txt");
    EXPECT_EQ(fileExists(disk, "..\\SECRET.TXT"), 0);
}

TEST(FileRoutines, DeleteAndRenameReturnDosResults) {
    TempDir dir;
    dir.write("A.TXT", "a");
    dir.write("B.TXT", "b");
    DosDisk disk(dir.path(), dir.path());
    EXPECT_EQ(deleteFile(disk, ""), -1);
    // A missing file gives 53, but a missing folder on the way to it gives 76. An empty name gives
    // -1, which is kept apart from the DOS numbers.
    EXPECT_EQ(deleteFile(disk, "NONE.TXT"), 53);
    EXPECT_EQ(deleteFile(disk, "NODIR\\NONE.TXT"), 76);
    EXPECT_EQ(renameFile(disk, "A.TXT", ""), -1);
    EXPECT_EQ(renameFile(disk, "A.TXT", "B.TXT"), 58) << "renaming onto an existing file fails";
    EXPECT_EQ(renameFile(disk, "a.txt", "C.TXT"), 0);
    EXPECT_EQ(dir.read("C.TXT"), "a");
    EXPECT_EQ(deleteFile(disk, "b.txt"), 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"C.TXT"}));
}

TEST(FileRoutines, HostFailuresBecomeDosNumbers) {
    TempDir dir;
    DosDisk disk(dir.path(), dir.path());
    EXPECT_EQ(failureCode([&] { disk.readAll("MISSING.DAT"); }), 53);
    EXPECT_EQ(failureCode([&] { disk.readAll("NODIR\\MISSING.DAT"); }), 76);
    EXPECT_EQ(failureCode([&] { disk.readAll(""); }), 64);
    fs::create_directories(dir.path() / "FOLDER");
    // Opening a folder for reading can succeed on the host, so this case needs its own check to
    // end as 75 rather than as an empty or failed read.
    EXPECT_EQ(failureCode([&] { disk.readAll("FOLDER"); }), 75);
    struct Case {
        int err;
        bool folderMissing;
        int code;
    };
    // ENOENT alone cannot tell a missing file from a missing folder, so the flag decides: false
    // gives 53, true gives 76. The other rows depend on the errno value alone.
    const Case cases[] = {{ENOENT, false, 53},       {ENOENT, true, 76},  {EACCES, false, 70}, {EPERM, false, 70},
                          {EROFS, false, 70},        {ENOSPC, false, 61}, {EIO, false, 57},    {ENOTDIR, false, 64},
                          {ENAMETOOLONG, false, 64}, {EMFILE, false, 67}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(dosErrorFromErrno(c.err, c.folderMissing)), c.code) << c.err;
    }
}

TEST(ReplaceFile, KeepsTheOldFileWholeWhenTheNewOneCannotBeWritten) {
    // Permission bits do not hold root back, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    dir.write("DRIVES.DAT", "old\r\n");
    DosDisk disk(dir.path(), dir.path());
    // Without write permission on the folder no scratch file can be created in it, so the
    // replacement fails before the old file is touched. Read and execute stay so that names can
    // still be looked up.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(failureCode([&] { disk.replaceFile("DRIVES.DAT", "new\r\n"); }), 70);
    // Write permission has to come back before the folder's contents can be removed.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(dir.read("DRIVES.DAT"), "old\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"DRIVES.DAT"}));
}

TEST(ReplaceFile, AFailedRenameLeavesNoScratchFile) {
    TempDir dir;
    // A folder that is not empty takes the target's name, and a rename cannot put a plain file
    // over a folder. The exact number is left open; what matters is that the scratch file does not
    // stay behind.
    std::filesystem::create_directories(dir.path() / "DRIVES.DAT" / "inside");
    DosDisk disk(dir.path(), dir.path());
    EXPECT_NE(failureCode([&] { disk.replaceFile("DRIVES.DAT", "new\r\n"); }), 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"DRIVES.DAT"}));
}

TEST(ReplaceFile, LeavesNoScratchFileAndKeepsTheMode) {
    TempDir dir;
    dir.write("DRIVES.DAT", "old\r\n");
    ::chmod((dir.path() / "DRIVES.DAT").c_str(), 0640);
    DosDisk disk(dir.path(), dir.path());
    // The replacement is a new file, so the old mode must be carried over on purpose. 0640 is a
    // telling choice because it differs from 0644, the mode a new file gets under a umask of 022.
    disk.replaceFile("DRIVES.DAT", "new\r\n");
    EXPECT_EQ(dir.read("DRIVES.DAT"), "new\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"DRIVES.DAT"}));
    struct stat st {};
    ::stat((dir.path() / "DRIVES.DAT").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReplaceFile, TheScratchFileIsCreatedOnlyWhereNothingIsNotEvenALink) {
    TempDir dir;
    dir.write("precious.txt", "keep me");
    const fs::path target = dir.path() / "DRIVES.DAT";
    // This is the name this very process would use, so whatever is planted there stands in the way
    // of its own write.
    const fs::path scratch = scratchPathFor(target);
    struct Planted {
        const char* what;
        void (*plant)(const fs::path& scratch, const fs::path& precious);
    };
    const Planted cases[] = {
        {"a link", [](const fs::path& at, const fs::path& precious) { fs::create_symlink(precious, at); }},
        {"a dangling link",
         [](const fs::path& at, const fs::path& precious) {
             // Opening through a dangling link with plain creation would make the file it points
             // to. The check for "nowhere" below catches that.
             fs::create_symlink(precious.parent_path() / "nowhere", at);
         }},
        {"a file", [](const fs::path& at, const fs::path&) { std::ofstream(at, std::ios::binary) << "someone's"; }},
    };
    for (const Planted& c : cases) {
        c.plant(scratch, dir.path() / "precious.txt");
        EXPECT_NE(failureCode([&] { createExclusive(scratch, 0644); }), 0) << c.what;
        EXPECT_EQ(dir.read("precious.txt"), "keep me") << c.what << " was followed";
        EXPECT_FALSE(fs::exists(dir.path() / "nowhere")) << c.what << " was followed";
        // The link cases are already covered by precious.txt; only the planted plain file has
        // contents of its own that must survive.
        if (!fs::is_symlink(scratch)) {
            EXPECT_EQ(dir.read(scratch.filename().string()), "someone's") << c.what;
        }
        // Removing a link takes away the link and not its target, so the name is free for the next
        // case and precious.txt stays.
        fs::remove(scratch);
    }
}

TEST(ReplaceFile, ALeftoverScratchFileIsRemovedWhenTheNextWriteStarts) {
    TempDir dir;
    dir.write("precious.txt", "keep me");
    // The leftover is a link, so clearing it must unlink the name itself. Writing through it would
    // overwrite precious.txt.
    fs::create_symlink(dir.path() / "precious.txt", scratchPathFor(dir.path() / "DRIVES.DAT"));
    DosDisk disk(dir.path(), dir.path());
    disk.replaceFile("DRIVES.DAT", "new\r\n");
    EXPECT_EQ(dir.read("DRIVES.DAT"), "new\r\n");
    EXPECT_EQ(dir.read("precious.txt"), "keep me");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"DRIVES.DAT", "precious.txt"}));
}

// A replacement keeps the file's own permission bits but never set-uid, set-gid or sticky, and
// a link at the name gives a new file, never the mode (or the contents) of what it points to.
TEST(ReplaceFile, KeepsOnlyTheFilesOwnPermissionBits) {
    // A fixed umask makes the 0644 expected for a new file independent of the environment. It
    // belongs to the whole process, so the old value is put back at the end.
    const mode_t mask = ::umask(022);
    struct Case {
        const char* what;
        mode_t mode;
        bool linked;
        mode_t expected;
    };
    // The expected mode is the old one with only its lowest nine bits kept: 04755 becomes 0755.
    // 0777 also shows that the umask of 022 does not trim a mode that is carried over.
    const Case cases[] = {
        {"a plain file", 0640, false, 0640},
        {"set-uid", 04755, false, 0755},
        {"set-uid, set-gid and sticky", 07777, false, 0777},
        {"a link to a set-uid file", 06777, true, 0644},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / (c.linked ? "elsewhere" : "PLAYIT.BAT");
        dir.write(file.filename().string(), "old");
        ::chmod(file.c_str(), c.mode);
        if (c.linked) fs::create_symlink(file, dir.path() / "PLAYIT.BAT");
        DosDisk disk(dir.path(), dir.path());
        disk.replaceFile("PLAYIT.BAT", "new");
        struct stat st {};
        // lstat describes the name itself; stat would follow a link that was still there and
        // report its target as a regular file.
        ASSERT_EQ(::lstat((dir.path() / "PLAYIT.BAT").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        // The mask 07777 takes in set-uid, set-gid and sticky, so a bit wrongly kept would show.
        EXPECT_EQ(st.st_mode & 07777, c.expected) << c.what;
        EXPECT_EQ(dir.read("PLAYIT.BAT"), "new") << c.what;
        if (c.linked) {
            EXPECT_EQ(dir.read("elsewhere"), "old") << c.what << ": the link's target is left alone";
        }
    }
    ::umask(mask);
}

// Each writer has a scratch file of its own: another live program's is neither written nor
// removed, and only those of writers that are gone are cleared away.
TEST(ReplaceFile, TwoWritersNeverTouchEachOthersScratchFile) {
    TempDir dir;
    // The child exits at once and is then waited for, which gives a process number that no longer
    // belongs to a running program. Until it is reaped, a finished child still counts as existing.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The parent process is certain to be another process than this one, so its number stands for
    // a second live writer.
    const std::string live = ".zeph-new-DRIVES.DAT." + std::to_string(::getppid());
    const std::string dead = ".zeph-new-DRIVES.DAT." + std::to_string(gone);
    dir.write(live, "another zeph is writing this");
    dir.write(dead, "left by a killed zeph");
    DosDisk disk(dir.path(), dir.path());
    disk.replaceFile("DRIVES.DAT", "new\r\n");
    EXPECT_EQ(dir.read("DRIVES.DAT"), "new\r\n");
    EXPECT_EQ(dir.read(live), "another zeph is writing this");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{live, "DRIVES.DAT"}));
}

TEST(CountLines, CountsCarriageReturnsFromThePositionAndRewinds) {
    TempDir dir;
    dir.write("CAT.DAT", "one\r\ntwo\r\nthree\nfour\r\ntail");
    DosDisk disk(dir.path(), dir.path());
    HostFile file = disk.openForReading("CAT.DAT");
    // Carriage returns follow "one", "two" and "four", which makes 3. The bare line feed after
    // "three" and the unfinished "tail" add nothing.
    EXPECT_EQ(countLines(2, file.fd()), 3) << "a two-byte buffer sees every carriage return";
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 0) << "the file is rewound";
    ::lseek(file.fd(), 5, SEEK_SET);
    // "one" with its line ending fills bytes 0 to 4, so counting from offset 5 leaves the returns
    // after "two" and "four".
    EXPECT_EQ(countLines(4096, file.fd()), 2);
    EXPECT_EQ(countLines(0, file.fd()), -1);
    // Handles 0 to 2 are the standard streams and are refused, as is a buffer of zero length.
    for (int handle = 0; handle <= 2; ++handle) EXPECT_EQ(countLines(64, handle), -1);
    EXPECT_EQ(countLines(64, 999), -1) << "a failed read";
}

TEST(IsAllLetters, OnlyLettersCount) {
    EXPECT_EQ(isAllLetters("d"), -1);
    EXPECT_EQ(isAllLetters("AbZz"), -1);
    // True is -1 and false is 0. The empty text is false, and so is the byte 0xE9, which lies
    // outside ASCII.
    for (const char* text : {"", "1", "a1", " ", "\x1b", "a b", "\xe9"}) EXPECT_EQ(isAllLetters(text), 0) << text;
}

}  // namespace
}  // namespace zeph
