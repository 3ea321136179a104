// Stand-in ports of each kind, started by zeph-run as the real ones would be: each records the
// arguments it was given and the folder it runs in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "cd_fixture.hpp"
#include "map_lumps.hpp"
#include "run/native_play.hpp"
#include "run/native_run.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::Lumps;
using levels::wadOf;
using test::mapLumps;
using test::operator+;

using Lines = std::vector<std::string>;

const std::string kSprites = wadOf("PWAD", {{"S_START", ""}, {"TROOA1", "x"}, {"S_END", ""}});

// A CD of one line of game, its two WADs as given, the archive's patch and a sound add-on; a
// stand-in of each port's name that writes what it was given and where it ran.
struct StandIns {
    CdFixture f;
    fs::path bin = f.dir.path() / "bin", iwad = f.dir.path() / "iwads/doom2.wad";
    ScopedEnv display{"DISPLAY", ":0"};
    ScopedEnv state{"XDG_STATE_HOME", (f.dir.path() / "state").string()};

    StandIns(const std::string& game, const std::string& textures, const std::string& map) {
        f.record.game = zeph::gameRowNamed(game);
        CdFixture::writeZip(f.cd, "DOOM2/WADS-A-C/CANYON.ZIP",
                            {CdFixture::stored("CANYTEX.WAD", textures), CdFixture::stored("CANYON.WAD", map),
                             CdFixture::stored("CANYON.DEH", "patch")});
        fs::create_directories(bin);
    }
    fs::path port(const std::string& name) const {
        fs::path program = bin / name;
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (f.dir.path() / "args").string()
                               << "'\npwd > '" << (f.dir.path() / "pwd").string() << "'\n";
        ::chmod(program.c_str(), 0755);
        return program;
    }
    int play(const std::string& name, int skill = 0, Lines arguments = {}) const {
        run::RunSettings settings;
        settings.cdrom = f.cd;
        settings.doomPort = settings.hereticPort = port(name).string();
        const run::NativePlan plan{run::portAt(bin / name), iwad, skill, std::move(arguments)};
        return endedAsMainEnds([&] { return run::playNatively(f.record, settings, plan, false); });
    }
    Lines given() const { return splitOn(f.dir.read("args"), '\n'); }
    std::string ranIn() const {
        const std::string pwd = f.dir.read("pwd");
        return pwd.substr(0, pwd.find('\n'));
    }
    std::string in(const std::string& file) const { return (run::missionFolder(f.record, f.cd) / file).string(); }
    std::string saves() const { return run::saveFolder(f.record, f.cd).string(); }
};

struct Case {
    const char* port;
    const char* game;
    std::string map;
    // What follows the IWAD, with T, C, B, D and S for the textures, the map, the add-on, the
    // patch and the save folder.
    Lines expected;
};

std::vector<Case> kindCases() {
    const std::string map07 = wadOf("PWAD", mapLumps("MAP07") + Lumps{{"DEHACKED", "Patch File"}});
    return {
        {"chocolate-doom",
         "DOOM2",
         map07,
         {"-merge", "T", "-file", "C", "B", "-deh", "D", "-dehlump", "-savedir", "S", "-warp", "7"}},
        {"crispy-doom", "DOOM2", map07, {"-file", "T", "C", "B", "-deh", "D", "-savedir", "S", "-warp", "7"}},
        {"dsda-doom",
         "DOOM2",
         map07,
         {"-file", "T", "C", "B", "-deh", "D", "-save", "S", "-data", "S", "-shotdir", "S", "-complevel", "2", "-warp",
          "7"}},
        {"prboom-plus",
         "DOOM",
         wadOf("PWAD", mapLumps("E4M2") + mapLumps("E4M1")),
         {"-file", "T", "C", "B", "-deh", "D", "-save", "S", "-data", "S", "-shotdir", "S", "-complevel", "3", "-warp",
          "4", "1"}},
        {"dsda-doom",
         "DOOM2",
         wadOf("PWAD", mapLumps("MAP01", {1, 0x3000})),
         {"-file", "T", "C", "B", "-deh", "D", "-save", "S", "-data", "S", "-shotdir", "S", "-complevel", "9"}},
        {"dsda-doom",
         "DOOM",
         wadOf("PWAD", mapLumps("E1M1") + Lumps{{"COMPLVL", "vanilla"}}),
         {"-file", "T", "C", "B", "-deh", "D", "-save", "S", "-data", "S", "-shotdir", "S"}},
        {"chocolate-heretic",
         "HERETIC",
         wadOf("PWAD", mapLumps("E2M3", {1}, {40}) + Lumps{{"DEHACKED", "x"}}),
         {"-merge", "T", "-file", "C", "B", "-deh", "D", "-savedir", "S", "-warp", "2", "3"}},
        {"some-other-port", "DOOM2", map07, {"-file", "T", "C", "B", "-deh", "D", "-savedir", "S", "-warp", "7"}},
    };
}

TEST(PortKinds, EachKindIsStartedInTheSaveFolderWithTheOptionsItNeeds) {
    for (const Case& c : kindCases()) {
        const StandIns s(c.game, kSprites, c.map);
        ASSERT_EQ(s.play(c.port), 0) << c.port;
        Lines expected{"-iwad", s.iwad.string()};
        for (const std::string& word : c.expected) {
            const std::map<std::string, std::string> named{{"T", s.in("CANYTEX.WAD")},
                                                           {"C", s.in("CANYON.WAD")},
                                                           {"B", s.in("BOOM.WAD")},
                                                           {"D", s.in("CANYON.DEH")},
                                                           {"S", s.saves()}};
            expected.push_back(named.count(word) != 0 ? named.at(word) : word);
        }
        EXPECT_EQ(s.given(), expected) << c.port << " on " << c.game;
        EXPECT_EQ(s.ranIn(), s.saves()) << c.port << ": screenshots land with the saves";
    }
}

TEST(PortKinds, TheSkillAndTheUsersArgumentsComeAfterTheMissionsFiles) {
    const StandIns s("DOOM2", kSprites, wadOf("PWAD", mapLumps("MAP01")));
    ASSERT_EQ(s.play("crispy-doom", 5, {"-nomusic", "-geometry", "640x480", "-file", "x;rm -rf ~"}), 0);
    EXPECT_EQ(s.given(),
              (Lines{"-iwad", s.iwad.string(), "-file", s.in("CANYTEX.WAD"), s.in("CANYON.WAD"), s.in("BOOM.WAD"),
                     "-deh", s.in("CANYON.DEH"), "-savedir", s.saves(), "-skill", "5", "-nomusic", "-geometry",
                     "640x480", "-file", "x;rm -rf ~"}))
        << "no warp for a map in the first slot; the user's words reach the port whole, through no shell";
}

TEST(PortKinds, APortThatCannotPlayABoomMapIsNotStarted) {
    for (const char* port : {"chocolate-doom", "crispy-doom"}) {
        const StandIns s("DOOM2", kSprites, wadOf("PWAD", mapLumps("MAP01") + Lumps{{"SWITCHES", "x"}}));
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.play(port), 1) << port;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.f.dir.has("args")) << port << " was started";
        EXPECT_NE(said.find("needs a Boom-compatible port such as dsda-doom"), std::string::npos) << said;
        EXPECT_NE(said.find("doom_port"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // HERETIC has no Boom: its sector specials above 17 are its own.
    const StandIns heretic("HERETIC", kSprites, wadOf("PWAD", mapLumps("E1M1", {1}, {25})));
    EXPECT_EQ(heretic.play("chocolate-heretic"), 0);
}

TEST(PortKinds, ABoomMapFoundNoSetPortTakesTheFirstThatPlaysIt) {
    const StandIns s("DOOM2", kSprites, wadOf("PWAD", mapLumps("MAP01", {1, 242})));
    const MissionScan scan = [&] {
        run::unpackMission(s.f.record, s.f.cd);
        return run::scanMission(s.f.record, s.f.cd);
    }();
    run::RunSettings settings;
    settings.cdrom = s.f.cd;
    const run::NativePlan crispy{run::portAt(s.port("crispy-doom")), s.iwad, 3, {"-nomusic"}};
    try {
        (void)run::planForMaps(s.f.record, settings, crispy, scan, {s.bin});
        FAIL() << "crispy-doom was taken for a Boom map";
    } catch (const run::Failure& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("apt-get install dsda-doom"), std::string::npos) << refusal.what();
    }
    s.port("chocolate-doom");
    s.port("prboom-plus");
    run::NativePlan fitted = run::planForMaps(s.f.record, settings, crispy, scan, {s.bin});
    EXPECT_EQ(fitted.port.program, s.bin / "prboom-plus");
    EXPECT_EQ(fitted.skill, 3);
    EXPECT_EQ(fitted.arguments, Lines{"-nomusic"});
    s.port("dsda-doom");
    EXPECT_EQ(run::planForMaps(s.f.record, settings, crispy, scan, {s.bin}).port.program, s.bin / "dsda-doom");
    const MissionScan vanilla = scanWads({});
    EXPECT_EQ(run::planForMaps(s.f.record, settings, crispy, vanilla, {s.bin}).port.program, s.bin / "crispy-doom")
        << "a vanilla map keeps the port found";
}

}  // namespace
}  // namespace zeph
