// zeph-run's data folder under a hostile or busy user: links planted on the way, two collections
// with one CD path, stale copies, old saves, runs at once, runs killed half-way, no HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cd_fixture.hpp"
#include "run/cd_members.hpp"
#include "run/mission_folders.hpp"
#include "run/native_play.hpp"
#include "run/native_run.hpp"
#include "utility/dos_error.hpp"

namespace zeph {
namespace {

// Cleanup's exit status as zeph-run gives it: 1 when it throws.
int cleanUp(const LaunchRecord& record, const std::filesystem::path& cd) {
    try {
        run::cleanUpNatively(record, cd);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder outside the data folder that a link is made to, with the user's file in it, both as
// the mission's folder would hold it and at its top.
struct Precious {
    fs::path folder;
    explicit Precious(const fs::path& at) : folder(at) {
        fs::create_directories(folder / "CANYON.ZIP");
        std::ofstream(folder / "CANYON.ZIP" / "precious.txt") << "mine";
        std::ofstream(folder / "precious.txt") << "mine";
    }
    bool intact() const {
        return namesIn(folder) == std::vector<std::string>{"CANYON.ZIP", "precious.txt"} &&
            namesIn(folder / "CANYON.ZIP") == std::vector<std::string>{"precious.txt"};
    }
};

// A link at place below the data folder (KEY: the CD-ROM's key) to the precious folder, or for
// the mission's own folder to its like there.
fs::path plantLink(const CdFixture& f, const Precious& precious, std::string place) {
    if (const std::size_t key = place.find("KEY"); key != std::string::npos) place.replace(key, 3, run::cdromKey(f.cd));
    fs::path link = f.dir.path() / "data/zeph" / place;
    fs::create_directories(link.parent_path());
    const bool leaf = link.filename() == "CANYON.ZIP";
    fs::create_directory_symlink(leaf ? precious.folder / "CANYON.ZIP" : precious.folder, link);
    return link;
}

TEST(MissionData, ALinkOnTheWayIsNeverWrittenOrRemovedThrough) {
    const struct {
        const char* name;
        const char* link;
        bool cleanupRemovesTheLink;
        bool unpackTakesItsPlace;
    } cases[] = {
        {"the letter group's folder", "missions/KEY/DOOM2/WADS-A-C", false, false},
        {"the CD-ROM's folder", "missions/KEY", false, false},
        {"the folder of all missions", "missions", false, false},
        {"the mission's own folder", "missions/KEY/DOOM2/WADS-A-C/CANYON.ZIP", true, true},
        {"the mission's folder under the CD path alone", "missions/DOOM2/WADS-A-C/CANYON.ZIP", true, true},
        {"the letter group's folder under the CD path alone", "missions/DOOM2/WADS-A-C", false, true},
    };
    for (const auto& c : cases) {
        CdFixture f;
        const Precious precious(f.dir.path() / "outside");
        fs::path link = plantLink(f, precious, c.link);
        const int cleanup = cleanUp(f.record, f.cd);
        EXPECT_EQ(cleanup, c.cleanupRemovesTheLink ? 0 : 1) << c.name;
        EXPECT_EQ(fs::is_symlink(link), !c.cleanupRemovesTheLink) << c.name;
        EXPECT_TRUE(precious.intact()) << c.name << ": cleanup went through the link";
        if (fs::is_symlink(link)) fs::remove(link);
        link = plantLink(f, precious, c.link);

        if (c.unpackTakesItsPlace) {
            run::unpackMission(f.record, f.cd);
            EXPECT_TRUE(run::missionIsUnpacked(f.record, f.cd)) << c.name;
        } else {
            EXPECT_THROW(run::unpackMission(f.record, f.cd), DosFailure) << c.name;
        }
        EXPECT_TRUE(precious.intact()) << c.name << ": the unpack went through the link";
    }
}

TEST(MissionData, CleanupRemovesOnlyAFolderOfUnpackedFilesAndNeverTheSaves) {
    CdFixture f;
    run::unpackMission(f.record, f.cd);
    run::makeSaveFolder(f.record, f.cd);
    std::ofstream(run::saveFolder(f.record, f.cd) / "doomsav0.dsg") << "save";
    EXPECT_EQ(cleanUp(f.record, f.cd), 0);
    EXPECT_FALSE(fs::exists(run::missionFolder(f.record, f.cd)));
    EXPECT_TRUE(fs::exists(run::saveFolder(f.record, f.cd) / "doomsav0.dsg"));
    EXPECT_EQ(cleanUp(f.record, f.cd), 0) << "nothing to remove is no failure";

    // What an unpack never leaves, a folder in the mission's, is not the mission's to remove.
    const fs::path mission = run::missionFolder(f.record, f.cd);
    fs::create_directories(mission / "DEEPER");
    std::ofstream(mission / "DEEPER" / "precious.txt") << "mine";
    EXPECT_EQ(cleanUp(f.record, f.cd), 1);
    EXPECT_TRUE(fs::exists(mission / "DEEPER" / "precious.txt"));
}

TEST(MissionData, ASaveFolderIsNeverMadeThroughALink) {
    CdFixture f;
    const Precious precious(f.dir.path() / "outside");
    const fs::path link = f.dir.path() / "data/zeph/saves" / run::cdromKey(f.cd) / "DOOM2";
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(precious.folder, link);
    EXPECT_THROW(run::makeSaveFolder(f.record, f.cd), DosFailure);
    EXPECT_TRUE(precious.intact());
}

// Collections A and B, each with its own DOOM2\WADS-A-C\CANYON.ZIP.
struct TwoCollections : CdFixture {
    fs::path other = dir.path() / "b/cd";
    LaunchRecord lineOnly = record;
    TwoCollections() {
        lineOnly.soundArchive.clear();
        lineOnly.soundFile.clear();
        writeZip(other, "DOOM2/WADS-A-C/CANYON.ZIP",
                 {stored("CANYON.WAD", "b's canyon"), stored("CANYTEX.WAD", "b's textures")});
    }
    std::string wadOf(const fs::path& cdrom) const {
        return dir.read(fs::relative(run::missionFolder(lineOnly, cdrom) / "CANYON.WAD", dir.path()).string());
    }
};

TEST(MissionData, EachCollectionHasItsOwnCopyAndSavesOfOneCdPath) {
    TwoCollections t;
    run::unpackMission(t.lineOnly, t.cd);
    run::unpackMission(t.lineOnly, t.other);
    EXPECT_EQ(t.wadOf(t.cd), "canyon map");
    EXPECT_EQ(t.wadOf(t.other), "b's canyon");
    EXPECT_NE(run::saveFolder(t.lineOnly, t.cd), run::saveFolder(t.lineOnly, t.other));
    EXPECT_FALSE(run::missionIsUnpacked(t.lineOnly, t.dir.path() / "c/cd"))
        << "a third collection's copy is not the first one's";
}

TEST(MissionData, ACopyIsTakenOnlyWhenEachFileMatchesTheCdsSizeAndCrc) {
    TwoCollections t;
    const fs::path mission = run::missionFolder(t.lineOnly, t.cd);
    const auto fresh = [&] {
        run::unpackMission(t.lineOnly, t.cd);
        return run::missionIsUnpacked(t.lineOnly, t.cd);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a rebuild replaced the archive",
         [&] {
             CdFixture::writeZip(
                 t.cd, "DOOM2/WADS-A-C/CANYON.ZIP",
                 {CdFixture::stored("CANYON.WAD", "rebuilt map"), CdFixture::stored("CANYTEX.WAD", "textures"),
                  CdFixture::stored("CANYON.DEH", "patch")});
         }},
        {"a file changed, same size", [&] { std::ofstream(mission / "CANYON.WAD") << "rebuilt mop"; }},
        {"a file shorter", [&] { std::ofstream(mission / "CANYTEX.WAD") << "text"; }},
        {"a file missing", [&] { fs::remove(mission / "CANYON.DEH"); }},
        {"a file more, a patch the port would be given", [&] { std::ofstream(mission / "EXTRA.DEH") << "x"; }},
        {"a file become a link to its like",
         [&] {
             fs::rename(mission / "CANYON.WAD", t.dir.path() / "CANYON.WAD");
             fs::create_symlink(t.dir.path() / "CANYON.WAD", mission / "CANYON.WAD");
         }},
    };
    ASSERT_TRUE(fresh());
    for (const auto& c : cases) {
        c.change();
        EXPECT_FALSE(run::missionIsUnpacked(t.lineOnly, t.cd)) << c.name;
        EXPECT_TRUE(fresh()) << c.name << ": unpacked again, it is whole";
    }
    EXPECT_EQ(t.wadOf(t.cd), "rebuilt map");
}

TEST(MissionData, SavesUnderTheCdPathAloneMoveToTheCollectionsWhenItHasNone) {
    CdFixture f;
    const fs::path old = f.dir.path() / "data/zeph/saves/DOOM2/WADS-A-C/CANYON.ZIP";
    const fs::path saves = run::saveFolder(f.record, f.cd);
    fs::create_directories(old);
    std::ofstream(old / "doomsav0.dsg") << "old save";
    fs::create_directories(saves);  // made empty by an earlier run
    run::makeSaveFolder(f.record, f.cd);
    EXPECT_EQ(namesIn(saves), std::vector<std::string>{"doomsav0.dsg"});
    EXPECT_FALSE(fs::exists(old));

    // The collection's own saves are kept, and so are the old ones, where they were.
    fs::create_directories(old);
    std::ofstream(old / "doomsav1.dsg") << "another old save";
    run::makeSaveFolder(f.record, f.cd);
    EXPECT_EQ(namesIn(saves), std::vector<std::string>{"doomsav0.dsg"});
    EXPECT_EQ(namesIn(old), std::vector<std::string>{"doomsav1.dsg"});
}

TEST(MissionData, AWholeCopyAnotherRunPutInPlaceIsUsedAndAStaleOneReplaced) {
    CdFixture f;
    run::unpackMission(f.record, f.cd);
    const fs::path mission = run::missionFolder(f.record, f.cd);
    struct stat before {};
    ASSERT_EQ(::stat(mission.c_str(), &before), 0);
    run::unpackMission(f.record, f.cd);
    struct stat after {};
    ASSERT_EQ(::stat(mission.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the whole copy there was kept";
    EXPECT_EQ(namesIn(mission.parent_path()), std::vector<std::string>{"CANYON.ZIP"}) << "no scratch is left";

    std::ofstream(mission / "CANYON.WAD") << "stale";
    run::unpackMission(f.record, f.cd);
    EXPECT_EQ(f.dir.read(fs::relative(mission / "CANYON.WAD", f.dir.path()).string()), "canyon map");
    EXPECT_EQ(namesIn(mission.parent_path()), std::vector<std::string>{"CANYON.ZIP"});
}

TEST(MissionData, RunsThatUnpackOneMissionAtOnceAllSucceed) {
    CdFixture f;
    // Big enough that the runs overlap: each writes some megabytes.
    CdFixture::writeZip(f.cd, "DOOM2/WADS-A-C/CANYON.ZIP",
                        {CdFixture::stored("CANYON.WAD", std::string(4 << 20, 'm')),
                         CdFixture::stored("CANYTEX.WAD", std::string(2 << 20, 't'))});
    for (int round = 0; round < 3; ++round) {
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> runs;
        for (int i = 0; i < 8; ++i) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                char go = 0;
                (void)::read(start[0], &go, 1);
                try {
                    run::unpackMission(f.record, f.cd);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            runs.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);  // all start at once
        for (const pid_t pid : runs) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a run failed";
        }
        EXPECT_TRUE(run::missionIsUnpacked(f.record, f.cd));
        EXPECT_EQ(namesIn(run::missionFolder(f.record, f.cd).parent_path()), std::vector<std::string>{"CANYON.ZIP"})
            << "round " << round << ": scratch is left";
        EXPECT_EQ(cleanUp(f.record, f.cd), 0);
    }
}

TEST(MissionData, TheDataFolderIsAbsoluteOrThereIsNone) {
    const struct {
        std::optional<std::string> xdg, home;
        const char* folder;  // empty: none
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/zeph"},
        {"relative", "/home/u", "/home/u/.local/share/zeph"},
        {std::nullopt, "/home/u", "/home/u/.local/share/zeph"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
        {"data", "home", ""},
        {"/x/data", std::nullopt, "/x/data/zeph"},
    };
    for (const auto& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        const std::string given = c.xdg.value_or("(unset)") + ", " + c.home.value_or("(unset)");
        if (*c.folder != '\0') {
            EXPECT_EQ(run::zephDataFolder(), c.folder) << given;
            continue;
        }
        try {
            run::zephDataFolder();
            ADD_FAILURE() << given << ": a data folder was made up";
        } catch (const run::Failure& none) {
            EXPECT_NE(std::string(none.what()).find("set HOME or XDG_DATA_HOME"), std::string::npos) << none.what();
        }
    }
    // Nothing is unpacked, and cleanup removes nothing, without one.
    CdFixture f;
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    EXPECT_THROW(run::unpackMission(f.record, f.cd), run::Failure);
    EXPECT_EQ(cleanUp(f.record, f.cd), 1);
    run::sweepDataFolder();  // and the sweep is quiet
}

// A process that is gone, whose number is in no scratch name of a live writer.
pid_t goneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(MissionData, EveryRunSweepsTheScratchOfRunsThatAreGone) {
    CdFixture f;
    const fs::path data = f.dir.path() / "data/zeph";
    const std::string gone = std::to_string(goneProcess()), live = std::to_string(::getppid());
    const fs::path group = data / "missions" / run::cdromKey(f.cd) / "DOOM2/WADS-A-C";
    const fs::path saves = data / "saves" / run::cdromKey(f.cd) / "DOOM2/WADS-A-C";
    for (const fs::path& scratch : {group / (".zeph-new-CANYON.ZIP." + gone), group / (".zeph-new-CANYON.ZIP." + live),
                                    data / (".zeph-new-solution." + gone), saves / (".zeph-new-CANYON.ZIP." + gone)}) {
        fs::create_directories(scratch);
        std::ofstream(scratch / "CANYON.WAD") << "half";
    }
    // A link to a folder holding what looks like scratch is not entered.
    const fs::path outside = f.dir.path() / "outside";
    fs::create_directories(outside / (".zeph-new-CANYON.ZIP." + gone));
    fs::create_directory_symlink(outside, group / "LINKED");

    run::sweepDataFolder();
    EXPECT_EQ(namesIn(group), (std::vector<std::string>{".zeph-new-CANYON.ZIP." + live, "LINKED"}));
    EXPECT_TRUE(namesIn(saves).empty());
    EXPECT_TRUE(namesIn(data) == (std::vector<std::string>{"missions", "saves"}));
    EXPECT_EQ(namesIn(outside), std::vector<std::string>{".zeph-new-CANYON.ZIP." + gone});
}

}  // namespace
}  // namespace zeph
