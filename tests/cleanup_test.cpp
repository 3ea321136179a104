// What cleanup removes and says: the mission's unpacked files counted with their bytes, and with
// --all every collection's, past other runs' scratch, links and folders that hold more, never a
// save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "cd_fixture.hpp"
#include "run/mission_folders.hpp"
#include "run/native_run.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

TEST(Cleanup, TheAmountIsSaidInFilesAndBytesOfAThousand) {
    const struct {
        std::uintmax_t files, bytes;
        const char* text;
    } cases[] = {
        {0, 0, "0 files (0 bytes)"},
        {1, 1, "1 file (1 byte)"},
        {2, 999, "2 files (999 bytes)"},
        {3, 1000, "3 files (1.0 kB)"},
        {3, 1049, "3 files (1.0 kB)"},
        {3, 1050, "3 files (1.1 kB)"},
        {3, 999'949, "3 files (999.9 kB)"},
        {3, 999'950, "3 files (1.0 MB)"},
        {3, 4'200'000, "3 files (4.2 MB)"},
        {9, 1'234'567'890, "9 files (1.2 GB)"},
        {9, std::numeric_limits<std::uintmax_t>::max(), "9 files (18.4 EB)"},
    };
    for (const auto& c : cases) {
        run::Removal removal;
        removal.files = c.files;
        removal.bytes = c.bytes;
        EXPECT_EQ(run::amountText(removal), c.text) << c.bytes;
    }
}

// What fn printed on standard output, and its status.
std::pair<int, std::string> printed(const std::function<int()>& fn) {
    testing::internal::CaptureStdout();
    const int status = fn();
    return {status, testing::internal::GetCapturedStdout()};
}

fs::path write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

TEST(Cleanup, SaysWhatItRemovedOfTheMissionAndKeepsItsSaves) {
    CdFixture f;
    run::unpackMission(f.record, f.cd);  // BOOM.WAD, CANYON.DEH, CANYON.WAD, CANYTEX.WAD: 29 bytes
    run::makeSaveFolder(f.record, f.cd);
    const fs::path save = write(run::saveFolder(f.record, f.cd) / "doomsav0.dsg", "save");
    // The copy kept under the CD path alone, as zeph-run once did, counts too.
    write(f.dir.path() / "data/zeph/missions/DOOM2/WADS-A-C/CANYON.ZIP/CANYON.WAD", std::string(2000, 'w'));
    EXPECT_EQ(printed([&] {
                  run::cleanUpNatively(f.record, f.cd);
                  return 0;
              }),
              std::make_pair(
                  0, std::string("removed 5 files (2.0 kB) of DOOM2\\WADS-A-C\\CANYON.ZIP; its saves are kept\n")));
    EXPECT_FALSE(fs::exists(run::missionFolder(f.record, f.cd)));
    EXPECT_FALSE(fs::exists(f.dir.path() / "data/zeph/missions/DOOM2/WADS-A-C/CANYON.ZIP"));
    EXPECT_TRUE(fs::exists(save));
    EXPECT_EQ(printed([&] {
                  run::cleanUpNatively(f.record, f.cd);
                  return 0;
              }),
              std::make_pair(
                  0, std::string("DOOM2\\WADS-A-C\\CANYON.ZIP has no unpacked files to remove; its saves are kept\n")));

    // A folder that holds more than an unpack leaves loses nothing, not even its plain files.
    const fs::path mission = run::missionFolder(f.record, f.cd);
    write(mission / "CANYON.WAD", "map");
    write(mission / "DEEPER/precious.txt", "mine");
    EXPECT_THROW(run::cleanUpNatively(f.record, f.cd), run::Failure);
    EXPECT_TRUE(fs::exists(mission / "CANYON.WAD"));
    EXPECT_TRUE(fs::exists(mission / "DEEPER/precious.txt"));
}

// Two collections' missions, one kept as zeph-run once did, and what --all must leave.
struct ManyMissions : CdFixture {
    fs::path data = dir.path() / "data/zeph";
    fs::path other = dir.path() / "b/cd";
    std::string live = ".zeph-new-CANYON.ZIP." + std::to_string(::getppid());
    ManyMissions() {
        writeZip(other, "DOOM2/WADS-A-C/CANYON.ZIP", {stored("CANYON.WAD", "b's canyon")});
        LaunchRecord lineOnly = record;
        lineOnly.soundArchive.clear();
        lineOnly.soundFile.clear();
        lineOnly.files = {"CANYON.WAD"};
        run::unpackMission(record, cd);                                           // 4 files, 29 bytes
        run::unpackMission(lineOnly, other);                                      // 1 file, 10 bytes
        write(data / "missions/HERETIC/OLD.ZIP/OLD.WAD", std::string(961, 'o'));  // 1 file, 961 bytes
        for (const fs::path& cdrom : {cd, other}) {
            run::makeSaveFolder(record, cdrom);
            write(run::saveFolder(record, cdrom) / "doomsav0.dsg", "save");
        }
    }
    fs::path group(const fs::path& cdrom) const { return run::missionFolder(record, cdrom).parent_path(); }
};

TEST(Cleanup, AllRemovesEveryCollectionsMissionsAndKeepsEverySave) {
    ManyMissions m;
    // Another run unpacking now, and a file of the user's: neither is an unpacked mission.
    write(m.group(m.cd) / m.live / "CANYON.WAD", "half");
    write(m.data / "missions" / run::cdromKey(m.cd) / "NOTES.TXT", "mine");
    EXPECT_EQ(printed(run::cleanUpEveryMission),
              std::make_pair(0, std::string("removed 6 files (1.0 kB) of 3 missions; every save is kept\n")));
    EXPECT_FALSE(fs::exists(run::missionFolder(m.record, m.cd)));
    EXPECT_FALSE(fs::exists(run::missionFolder(m.record, m.other)));
    EXPECT_FALSE(fs::exists(m.data / "missions/HERETIC/OLD.ZIP"));
    EXPECT_TRUE(fs::exists(m.group(m.cd) / m.live / "CANYON.WAD")) << "another run's unpack was removed";
    EXPECT_TRUE(fs::exists(m.data / "missions" / run::cdromKey(m.cd) / "NOTES.TXT"));
    for (const fs::path& cdrom : {m.cd, m.other})
        EXPECT_TRUE(fs::exists(run::saveFolder(m.record, cdrom) / "doomsav0.dsg"));
    EXPECT_EQ(printed(run::cleanUpEveryMission),
              std::make_pair(0, std::string("no unpacked mission to remove; every save is kept\n")));
}

TEST(Cleanup, AllGoesPastALinkAndAFolderHoldingMoreAndSaysEach) {
    ManyMissions m;
    const fs::path outside =
        write(m.dir.path() / "outside/CANYON.ZIP/precious.wad", "mine").parent_path().parent_path();
    // A link planted as a collection's group folder, and a mission's folder holding a folder.
    const fs::path link = m.group(m.other);
    fs::remove_all(link);
    fs::create_directory_symlink(outside, link);
    write(run::missionFolder(m.record, m.cd) / "DEEPER/precious.txt", "mine");
    testing::internal::CaptureStderr();
    const auto [status, out] = printed(run::cleanUpEveryMission);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "removed 1 file (961 bytes) of 1 mission; every save is kept\n");
    EXPECT_NE(said.find(link.string() + " is a link, which zeph-run never makes: it is left as it is"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(run::missionFolder(m.record, m.cd).string() + " holds more than an unpacked mission"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(outside / "CANYON.ZIP/precious.wad"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(run::missionFolder(m.record, m.cd) / "CANYON.WAD")) << "a folder holding more lost a file";
}

TEST(Cleanup, AllWithoutMissionsOrADataFolderRemovesNothing) {
    CdFixture f;
    EXPECT_EQ(printed(run::cleanUpEveryMission),
              std::make_pair(0, std::string("no unpacked mission to remove; every save is kept\n")));
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    EXPECT_EQ(endedAsMainEnds(run::cleanUpEveryMission), 1);
}

}  // namespace
}  // namespace zeph
