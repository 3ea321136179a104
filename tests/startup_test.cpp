#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "control/main_control.hpp"
#include "control/settings_file.hpp"
#include "shell/menu_frames.hpp"
#include "shell/startup.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

using test::Harness;

// In file order: seven game paths, the CD-ROM drive, the unzip program and the viewer.
const std::vector<std::string> kTen = {"C:\\DOOM",  "C:\\DOOM2",   "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D",
                                       "C:\\SPEAR", "C:\\HERETIC", "D:\\",     "PKUNZIP",     "TYPE"};

TEST(Frames, AreBuiltFromTheDoubleLineCharacters) {
    State s;
    setMenuMarker(s);
    struct Case {
        const std::string& frame;
        std::size_t length;
        int first, middle, last;
    };
    const Case cases[] = {
        {menuFrame(50).top, 50, 201, 205, 187},  {menuFrame(50).side, 50, 186, 32, 186},
        {menuFrame(50).rule, 50, 204, 205, 185}, {menuFrame(50).bottom, 50, 200, 205, 188},
        {menuFrame(60).top, 60, 201, 205, 187},  {menuFrame(60).side, 60, 186, 32, 186},
        {menuFrame(60).rule, 60, 204, 205, 185}, {menuFrame(60).bottom, 60, 200, 205, 188},
        {menuFrame(66).top, 66, 201, 205, 187},  {menuFrame(66).side, 66, 186, 32, 186},
        {menuFrame(66).rule, 66, 204, 205, 185}, {menuFrame(66).bottom, 66, 200, 205, 188},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.frame.size(), c.length);
        EXPECT_EQ(static_cast<unsigned char>(c.frame.front()), c.first);
        // Searching from index 1 for anything but the middle character must stop at the last one,
        // index 49 in a frame of 50, so one comparison covers the whole inside.
        EXPECT_EQ(c.frame.find_first_not_of(static_cast<char>(c.middle), 1), c.length - 1);
        EXPECT_EQ(static_cast<unsigned char>(c.frame.back()), c.last);
    }
    EXPECT_EQ(s.menuMarker, "\x10");
}

TEST(Startup, NotesTheDirectoryAndReadsTheSettings) {
    Harness h;
    h.dir.write("DRIVES.DAT", test::settingsFileOf(kTen));
    try {
        runStartup(h.ctx, {readSettingsFile, runMainControl});
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.state.loggedDrive, "C");
    EXPECT_EQ(h.state.loggedDir, "") << "started from the root";
    EXPECT_EQ(h.state.startDir, "");
    EXPECT_EQ(h.state.startDrive, "C");
    EXPECT_EQ(h.state.settings.cdRoot(), "D:\\");
    EXPECT_EQ(h.state.settings.viewer(), "TYPE");
    for (int menu = 1; menu <= 6; ++menu) EXPECT_EQ(h.state.menuSelection[static_cast<std::size_t>(menu)], 1);
}

TEST(Startup, AShortSettingsFileStopsBeforeAnyScreen) {
    Harness h;
    // Dropping the last three values leaves seven, so the message must list settings 8, 9 and 10
    // in that order.
    std::vector<std::string> seven(kTen.begin(), kTen.end() - 3);
    h.dir.write("DRIVES.DAT", test::settingsFileOf(seven));
    try {
        runStartup(h.ctx, {readSettingsFile, runMainControl});
        ADD_FAILURE() << "start-up went on";
    } catch (const StartupFailure& failure) {
        const std::string message = failure.what();
        EXPECT_NE(
            message.find("holds only 7 of its 10 settings. Missing, in this order: CD-ROM DRIVE (such as D:\\), "
                         "UNZIP PROGRAM (such as PKUNZIP), VIEWER FOR CHEATS/HINTS/SOLVES (such as TYPE). Add each"),
            std::string::npos)
            << message;
    }
    EXPECT_EQ(h.device.waits(), 0u) << "no screen was waited on";
}

// Runs start-up in a child that cannot write where root could (root writes anywhere).
int startupStatusInFolderOfMode(mode_t mode) {
    test::TempDir dir;
    // A subfolder takes the mode under test, while the scratch folder above it is opened to 0755
    // so that another user can pass through it. The file is written before the mode changes, since
    // 0555 would forbid creating it.
    const auto folder = dir.path() / "collection";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "DRIVES.DAT", std::ios::binary) << test::settingsFileOf(kTen);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), mode);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change its
        // group. Status 3 means the rights could not be dropped.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        State state;
        Screen screen;
        ScriptedDevice device;
        DosDisk disk("/", folder);
        Context ctx{state, screen, device, disk};
        // Status 0 means a key was waited for, 1 the expected refusal, 4 some other failure and 5
        // a normal return. _exit runs no destructors, so the child does not delete the folder its
        // parent still uses.
        try {
            runStartup(ctx, {readSettingsFile, runMainControl});
        } catch (const StartupFailure& failure) {
            const bool named = std::string(failure.what()).find("must be writable") != std::string::npos;
            ::_exit(named && device.waits() == 0 ? 1 : 4);
        } catch (const ScriptedDevice::OutOfKeys&) {
            ::_exit(0);
        }
        ::_exit(5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0755);
    // A child killed by a signal has no exit status, so -1 stands for that and matches neither
    // expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Startup, AFolderThatCannotBeWrittenStopsBeforeTheWelcomeScreen) {
    EXPECT_EQ(startupStatusInFolderOfMode(0555), 1) << "refused with its message, no screen waited on";
    // 0777 rather than 0755, because a child that gave up root is no longer the folder's owner.
    EXPECT_EQ(startupStatusInFolderOfMode(0777), 0) << "a writable folder reaches the welcome screen";
}

TEST(Startup, UnreadableDirectoryLeavesSixtyFourBlanks) {
    test::TempDir dir;
    const auto home = std::filesystem::current_path();
    std::filesystem::create_directories(dir.path() / "gone");
    ASSERT_EQ(::chdir((dir.path() / "gone").c_str()), 0);
    std::filesystem::remove(dir.path() / "gone");
    // The disk is made while the current directory no longer exists. The process then goes home
    // before the read, so the blanks must come from what the disk found here, and later tests get
    // a valid directory back.
    DosDisk disk = DosDisk::forProcess();
    std::filesystem::current_path(home);

    State state;
    Screen screen;
    ScriptedDevice device;
    Context ctx{state, screen, device, disk};
    readLoggedDirectory(ctx);
    EXPECT_EQ(state.loggedDir, std::string(64, ' '));
    EXPECT_EQ(state.loggedDrive, "C");
}

}  // namespace
}  // namespace zeph
