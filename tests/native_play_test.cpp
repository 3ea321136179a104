#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "cd_fixture.hpp"
#include "level_archives.hpp"
#include "map_lumps.hpp"
#include "run/cd_members.hpp"
#include "run/iwad_search.hpp"
#include "run/native_play.hpp"
#include "run/port_search.hpp"
#include "test_support.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using test::operator+;

// Writes a tiny script, with or without execute permission, so that a search can tell programs
// from plain files. The stream is closed at the end of its statement, before the mode is changed.
void program(const fs::path& file, bool executable = true) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

TEST(PortSearch, NamesInOrderAlongTheFoldersAndEachPortItsKind) {
    test::TempDir dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b";
    EXPECT_EQ(run::portNames(PortFamily::Doom),
              (std::vector<std::string>{"doom", "crispy-doom", "chocolate-doom", "dsda-doom"}));
    EXPECT_EQ(run::portNames(PortFamily::Doom, true),
              (std::vector<std::string>{"doom", "crispy-doom", "chocolate-doom", "dsda-doom", "boom", "prboom-plus"}));
    EXPECT_EQ(run::portNames(PortFamily::Heretic, true),
              (std::vector<std::string>{"heretic", "crispy-heretic", "chocolate-heretic", "dsda-heretic"}));
    program(a / "chocolate-doom");
    program(b / "crispy-doom");
    program(a / "doom", false);  // not a program: passed over
    std::optional<run::Port> port = run::findPort(PortFamily::Doom, "", {a, b});
    ASSERT_TRUE(port);
    EXPECT_EQ(port->program, b / "crispy-doom") << "crispy-doom comes before chocolate-doom, wherever it is";
    EXPECT_EQ(port->kind->saves, SaveOption::Savedir);

    // Debian's doom is the port the user chose: known by what it resolves to.
    program(b / "dsda-doom");
    fs::remove(a / "doom");
    fs::create_symlink(b / "dsda-doom", a / "doom");
    port = run::findPort(PortFamily::Doom, "", {a, b});
    ASSERT_TRUE(port);
    EXPECT_EQ(port->program, a / "doom");
    EXPECT_EQ(port->name, "dsda-doom");
    EXPECT_EQ(port->kind->saves, SaveOption::Save);

    EXPECT_FALSE(run::findPort(PortFamily::Heretic, "", {a, b})) << "a DOOM port plays no HERETIC";
    program(b / "chocolate-heretic");
    port = run::findPort(PortFamily::Heretic, "", {a, b});
    ASSERT_TRUE(port);
    EXPECT_EQ(port->program, b / "chocolate-heretic");
    EXPECT_FALSE(port->kind->mergesGraphics) << "chocolate-heretic is of chocolate's kind";
    EXPECT_FALSE(run::findPort(PortFamily::Doom, (dir.path() / "gone").string(), {a, b}))
        << "a port that is set and missing is missing, not searched for";
    EXPECT_EQ(run::findPort(PortFamily::Doom, (a / "chocolate-doom").string(), {b})->program, a / "chocolate-doom");
    program(a / "chocolate-doom-custom");
    EXPECT_TRUE(run::portAt(a / "chocolate-doom-custom").kind->mergesGraphics)
        << "a port is known by its whole name, not a piece of it";
}

TEST(PortSearch, ABoomMapTakesTheFirstPortThatPlaysOne) {
    test::TempDir dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b";
    program(a / "chocolate-doom");
    program(b / "crispy-doom");
    EXPECT_FALSE(run::findPort(PortFamily::Doom, "", {a, b}, true)) << "neither plays a Boom map";
    // Debian's boom is the Boom port the user chose: known by what it resolves to.
    program(b / "dsda-doom");
    fs::create_symlink(b / "dsda-doom", a / "boom");
    std::optional<run::Port> port = run::findPort(PortFamily::Doom, "", {a}, true);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->program, a / "boom");
    EXPECT_EQ(port->name, "dsda-doom");
    EXPECT_EQ(port->kind->saves, SaveOption::Save);
    EXPECT_EQ(run::findPort(PortFamily::Doom, "", {a, b}, true)->program, b / "dsda-doom")
        << "dsda-doom comes before the boom alternative";
    EXPECT_EQ(run::findPort(PortFamily::Doom, (b / "crispy-doom").string(), {a}, true)->program, b / "crispy-doom")
        << "a set port is the port, Boom map or not";
}

// A WAD of the kind and lumps given, each lump empty.
std::string wadOf(const std::string& kind, const std::vector<std::string>& lumps) {
    // The lumps can be empty because the IWAD check goes by the header and the lump names.
    levels::Lumps empty;
    for (const std::string& lump : lumps) empty.emplace_back(lump, "");
    return levels::wadOf(kind, empty);
}

TEST(IwadSearch, AnIwadIsKnownByItsHeaderAndTheFullGamesMaps) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* game;
        bool taken;
    } cases[] = {
        {"DOOM II's", wadOf("IWAD", {"PLAYPAL", "MAP01", "THINGS"}), "DOOM2", true},
        {"a level's PWAD", wadOf("PWAD", {"MAP01", "THINGS"}), "DOOM2", false},
        {"the registered DOOM", wadOf("IWAD", {"E1M1", "E2M1", "E3M1"}), "DOOM", true},
        {"the shareware DOOM", wadOf("IWAD", {"E1M1", "E1M2"}), "DOOM", false},
        {"DOOM's for DOOM II", wadOf("IWAD", {"E1M1", "E2M1"}), "DOOM2", false},
        {"a directory past the end", wadOf("IWAD", {"MAP01"}).substr(0, 20), "DOOM2", false},
        {"a count of billions", "IWAD" + test::littleEndian(0xFFFFFFFF, 4) + test::littleEndian(12, 4), "DOOM2", false},
        {"the demo's stand-in game file", "stand-in DOOM2.WAD\r\n", "DOOM2", false},
    };
    for (const auto& c : cases) {
        dir.write("x.wad", c.bytes);
        EXPECT_EQ(run::isIwadFor(dir.path() / "x.wad", *gameRowNamed(c.game)), c.taken) << c.name;
    }

    const fs::path first = dir.path() / "first", later = dir.path() / "later";
    fs::create_directories(first);
    fs::create_directories(later);
    std::ofstream(first / "freedoom2.wad") << wadOf("IWAD", {"MAP01"});
    std::ofstream(later / "DOOM2.WAD") << wadOf("IWAD", {"MAP01"});
    EXPECT_EQ(run::findIwad(*gameRowNamed("DOOM2"), {first, later}), later / "DOOM2.WAD")
        << "the game's own IWAD, whatever its case, before Freedoom's";
    fs::remove(later / "DOOM2.WAD");
    EXPECT_EQ(run::findIwad(*gameRowNamed("DOOM2"), {first, later}), first / "freedoom2.wad");
    std::ofstream(first / "heretic1.wad") << wadOf("IWAD", {"E1M1"});
    EXPECT_FALSE(run::findIwad(*gameRowNamed("HERETIC"), {first, later})) << "HERETIC has no free IWAD";

    const ScopedEnv wadDir("DOOMWADDIR", (dir.path() / "own").string());
    const ScopedEnv wadPath("DOOMWADPATH", first.string() + ":" + later.string());
    const std::vector<fs::path> folders = run::iwadFolders(dir.path() / "dos");
    ASSERT_GE(folders.size(), 4u);
    EXPECT_EQ(std::vector<fs::path>(folders.begin(), folders.begin() + 4),
              (std::vector<fs::path>{dir.path() / "own", first, later, dir.path() / "dos"}));
}

TEST(NativePlay, UnpacksTheLineFromTheCdFolderOrImageAndGivesThePortItsFiles) {
    CdFixture f;
    fs::path iso = f.dir.path() / "cd.iso";
    ASSERT_EQ(
        std::system(("cd '" + f.cd.string() + "' && bsdtar -cf '" + iso.string() + "' --format iso9660 .").c_str()), 0);
    // Each CD-ROM, a folder or an image, has missions and saves of its own.
    const std::string folderKey = run::cdromKey(f.cd), imageKey = run::cdromKey(iso);
    EXPECT_EQ(folderKey.size(), 16u);
    EXPECT_EQ(folderKey.find_first_not_of("0123456789abcdef"), std::string::npos) << folderKey;
    EXPECT_NE(folderKey, imageKey);
    EXPECT_EQ(run::cdromKey(f.dir.path() / "." / "cd"), folderKey) << "the key is the canonical path's";
    const fs::path mission = f.dir.path() / "data/zeph/missions" / folderKey / "DOOM2/WADS-A-C/CANYON.ZIP";
    EXPECT_EQ(run::missionFolder(f.record, f.cd), mission);
    EXPECT_EQ(run::saveFolder(f.record, f.cd),
              f.dir.path() / "data/zeph/saves" / folderKey / "DOOM2/WADS-A-C/CANYON.ZIP");
    for (const fs::path& cdrom : {f.cd, iso}) {
        run::unpackMission(f.record, cdrom);
        EXPECT_EQ(f.unpacked(cdrom), (std::vector<std::string>{"BOOM.WAD", "CANYON.DEH", "CANYON.WAD", "CANYTEX.WAD"}))
            << cdrom;
        EXPECT_EQ(f.dir.read("data/zeph/missions/" + run::cdromKey(cdrom) + "/DOOM2/WADS-A-C/CANYON.ZIP/BOOM.WAD"),
                  "sounds");
        EXPECT_TRUE(run::missionIsUnpacked(f.record, cdrom)) << cdrom;
    }
    // The mission's WADs as a player meets them: textures with flats, a map past the first slot
    // with a DEHACKED lump.
    CdFixture::writeZip(
        f.cd, "DOOM2/WADS-A-C/CANYON.ZIP",
        {CdFixture::stored("CANYON.WAD",
                           levels::wadOf("PWAD", test::mapLumps("MAP07") + levels::Lumps{{"DEHACKED", "Patch File"}})),
         CdFixture::stored("CANYTEX.WAD", levels::wadOf("PWAD", {{"F_START", ""}, {"FLOOR0_1", "x"}, {"F_END", ""}})),
         CdFixture::stored("CANYON.DEH", "patch")});
    run::unpackMission(f.record, f.cd);
    const MissionScan scan = run::scanMission(f.record, f.cd);
    const std::string m = mission.string() + "/", saves = run::saveFolder(f.record, f.cd).string();
    const auto line = [&](const char* port, int skill, std::vector<std::string> arguments) {
        return run::portCommand(f.record, {run::portAt(port), "/iwads/doom2.wad", skill, std::move(arguments)}, f.cd,
                                scan);
    };
    EXPECT_EQ(line("/usr/games/crispy-doom", 4, {"-nomusic", "-width", "640"}),
              (std::vector<std::string>{"/usr/games/crispy-doom", "-iwad", "/iwads/doom2.wad", "-file",
                                        m + "CANYTEX.WAD", m + "CANYON.WAD", m + "BOOM.WAD", "-deh", m + "CANYON.DEH",
                                        "-savedir", saves, "-warp", "7", "-skill", "4", "-nomusic", "-width", "640"}))
        << "the line's WADs in its order, the add-on after them, the archive's patch, the warp to MAP07";
    EXPECT_EQ(line("/usr/games/chocolate-doom", 0, {}),
              (std::vector<std::string>{"/usr/games/chocolate-doom", "-iwad", "/iwads/doom2.wad", "-merge",
                                        m + "CANYTEX.WAD", "-file", m + "CANYON.WAD", m + "BOOM.WAD", "-deh",
                                        m + "CANYON.DEH", "-dehlump", "-savedir", saves, "-warp", "7"}))
        << "chocolate merges the flats and loads the DEHACKED lump only when told";
}

TEST(NativePlay, ADamagedOrMissingArchiveLeavesNothingUnpacked) {
    CdFixture f;
    run::unpackMission(f.record, f.cd);
    const std::vector<std::string> before = f.unpacked(f.cd);
    // CANYON.WAD's bytes no longer match their CRC.
    std::ofstream(f.cd / "DOOM2" / "WADS-A-C" / "CANYON.ZIP", std::ios::binary)
        << test::zipOf({test::RawMember{"CANYTEX.WAD", "textures", "textures"},
                        test::RawMember{"CANYON.WAD", "canyon map", "canyon mop"}});
    try {
        run::unpackMission(f.record, f.cd);
        FAIL() << "a damaged member was taken";
    } catch (const run::Failure& problem) {
        EXPECT_NE(std::string(problem.what()).find("is damaged"), std::string::npos) << problem.what();
    }
    EXPECT_EQ(f.unpacked(f.cd), before) << "the mission's earlier files are as they were";
    fs::remove(f.cd / "DOOM2" / "WADS-A-C" / "CANYON.ZIP");
    try {
        run::unpackMission(f.record, f.cd);
        FAIL() << "a missing archive was taken";
    } catch (const run::Failure& problem) {
        EXPECT_NE(std::string(problem.what()).find("is not on the CD-ROM"), std::string::npos) << problem.what();
    }
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(run::missionFolder(f.record, f.cd).parent_path())) {
        beside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"CANYON.ZIP"}) << "no scratch folder is left";
}

}  // namespace
}  // namespace zeph
