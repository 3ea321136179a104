#include <gtest/gtest.h>

#include <fstream>

#include "run/launch_reader.hpp"
#include "run/run_settings.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using run::Failure;
using run::RunSettings;

// zeph-run.conf's values reach DOSBox's configuration between quotes, one line each: a host
// path may hold blanks and any printable text, never a quote or a control byte; DOS folders
// follow DOS's rules.
TEST(RunSettings, HostPathsAndDosFoldersAreCheckedBeforeTheyReachDosbox) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "my games (DOS)");
    fs::create_directories(dir.path() / "cd");
    const std::string base = "c_drive = my games (DOS)\ncdrom = cd\ndosbox = /bin/true\n";
    struct Case {
        const char* what;
        std::string extra;
        const char* refusal;
    };
    const Case cases[] = {
        {"blanks and brackets in a host path", "", nullptr},
        {"a comment and CR LF", "# a comment\r\npath = C:\\TOOLS;C:\\UTIL\\ZIP\r\n", nullptr},
        {"a quote in c_drive", "c_drive = my\"games\n", "c_drive: a folder's name may not hold"},
        {"an escape in cdrom", "cdrom = cd\x1b]0;x\x07\n", "cdrom: a folder's name may not hold"},
        {"a quote in the DOSBox program", "dosbox = /bin/true\" -c \"DEL\n", "dosbox: a program's name may not hold"},
        {"a DOS command in path", "path = C:\\TOOLS & DEL *.*\n", "path: 'C:\\TOOLS & DEL *.*' is not DOS folders"},
        {"a relative DOS folder", "path = TOOLS\n", "path: 'TOOLS' is not DOS folders"},
        {"a collection drive past Y", "collection_drive = Z\n", "collection_drive: 'Z' is not a letter from E to Y"},
        {"a drive and a command", "collection_drive = E:\n", "collection_drive: 'E:' is not a letter"},
        {"a display of no kind", "display = tv\n", "display: 'tv' is neither windowed nor headless"},
        {"a line without =", "c_drive\n", "line 4: expected 'name = value'"},
        {"an unknown setting", "cdrom_2 = x\n", "line 4: unknown setting 'cdrom_2'"},
        {"no c_drive folder", "c_drive = nowhere\n", "c_drive: no folder"},
        {"a way to play of no kind", "play_doom2 = maybe\n", "play_doom2: 'maybe' is none of native, dosbox and auto"},
        {"a way to play a game no port plays", "play_wolf = native\n", "unknown setting 'play_wolf'"},
        {"a quote in the port", "doom_port = doom\" -x\n", "doom_port: a program's name may not hold"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.path() / "zeph-run.conf", std::ios::binary) << base << c.extra;
        try {
            const RunSettings s = run::readRunSettings(dir.path() / "zeph-run.conf", dir.path());
            EXPECT_EQ(c.refusal, nullptr) << c.what << " was taken";
            EXPECT_EQ(s.cDrive, dir.path() / "my games (DOS)") << c.what;
        } catch (const Failure& failure) {
            ASSERT_NE(c.refusal, nullptr) << c.what << ": " << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.refusal), std::string::npos)
                << c.what << ": " << failure.what();
            for (char ch : std::string(failure.what())) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << c.what;
        }
    }
}

// A collection for someone without DOS games: the CD-ROM alone is enough until DOSBox is wanted.
TEST(RunSettings, OnlyTheCdromIsNeededUntilDosboxIs) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "cd");
    dir.write("zeph-run.conf",
              "cdrom = cd\nc_drive =\ndosbox =\nplay_doom2 = dosbox\nplay_heretic = native\n"
              "heretic_port = crispy-heretic\n");
    const RunSettings s = run::readRunSettings(dir.path() / "zeph-run.conf", dir.path());
    EXPECT_EQ(run::playWayOf(s, *gameRowNamed("DOOM")), run::PlayWay::Auto);
    EXPECT_EQ(run::playWayOf(s, *gameRowNamed("DOOM2")), run::PlayWay::Dosbox);
    EXPECT_EQ(run::playWayOf(s, *gameRowNamed("HERETIC")), run::PlayWay::Native);
    EXPECT_EQ(run::playWayOf(s, *gameRowNamed("TRIAD")), run::PlayWay::Dosbox) << "no port plays it";
    EXPECT_EQ(run::portSetting(s, PortFamily::Heretic), "crispy-heretic");
    EXPECT_FALSE(run::hasDosbox(s));
    try {
        run::requireDosbox(s, dir.path() / "zeph-run.conf");
        FAIL() << "DOSBox without c_drive";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("c_drive is not set"), std::string::npos) << failure.what();
    }
}

// zeph-run reads the launch record as data from the collection: none is no launch, a link at its
// name is not followed, and a record of other keys is refused with the way out.
TEST(LaunchReader, ReadsTheRecordOnlyAsAPlainFileOfTheCollection) {
    using Found = run::LaunchRead::Found;
    test::TempDir dir;
    EXPECT_EQ(run::readLaunchRecord(dir.path()).found, Found::Nothing) << "no record is no launch, not a fault";
    EXPECT_FALSE(run::readLaunchRecord(dir.path()).usable());
    const std::string good =
        "id = 1\r\nkind = mission\r\ngame = DOOM\r\ngame_folder = C:\\DOOM\r\n"
        "archive = DOOM\\WADS-A-C\\CANYON.ZIP\r\nfile = CANYON.WAD\r\n";
    dir.write("elsewhere.ini", good);
    fs::create_symlink(dir.path() / "elsewhere.ini", dir.path() / "ZEPHLAST.INI");
    const run::LaunchRead link = run::readLaunchRecord(dir.path());
    EXPECT_EQ(link.found, Found::Unusable) << "a link is not followed";
    EXPECT_NE(link.why.find("pick a mission in zeph again"), std::string::npos) << link.why;
    EXPECT_THROW(link.usable(), run::Failure);
    fs::remove(dir.path() / "ZEPHLAST.INI");
    dir.write("zephlast.ini", good + "command = DEL *.*\r\n");
    const run::LaunchRead refused = run::readLaunchRecord(dir.path());
    EXPECT_EQ(refused.found, Found::Unusable) << "found whatever the case, and refused";
    EXPECT_NE(refused.why.find("unknown key command"), std::string::npos) << refused.why;
    dir.write("zephlast.ini", good);
    const std::optional<LaunchRecord> record = run::readLaunchRecord(dir.path()).usable();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->archive, "DOOM\\WADS-A-C\\CANYON.ZIP");
    EXPECT_EQ(run::launchIdIn(dir.path()), "1");
}

}  // namespace
}  // namespace zeph
