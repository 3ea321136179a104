// What DOSBox needs before a PLAYIT.BAT runs, as the launch record says it: the game's folder on
// C:, each archive on the CD-ROM, the unpacker. The record carries the unpacker and the CD root
// the batch files name; an older record without them reads as the setup's defaults.
#include <gtest/gtest.h>

#include <fstream>

#include "cd_fixture.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/solution_script.hpp"
#include "run/dos_world.hpp"
#include "utility/setting_rules.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

TEST(LaunchRecordTools, CarriesTheSettingsUnpackerAndCdRootAndDefaultsWithout) {
    State s;
    s.settings.setGameFolder(2, "C:\\DOOM2");
    s.settings.setCdRoot("E:\\ ");
    s.settings.setUnpacker("C:\\TOOLS\\UNZIP -O ");
    s.launch.game = &gameRow(2);
    s.launch.gameCdDir = "DOOM2\\";
    s.launch.line.stem = "CANYON.";
    s.launch.line.files[1] = "CANYON.WAD";
    std::string why;
    const std::optional<LaunchRecord> read = parseLaunchRecord(formatLaunchRecord(missionRecord(s, s.launch)), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->game, &gameRow(2));
    EXPECT_EQ(read->unpacker, "C:\\TOOLS\\UNZIP -O");
    EXPECT_EQ(read->cdRoot, "E:\\");

    s.launch.line.archive = "HINTS.ZIP";
    s.launch.line.stem = "HINTS.";
    s.launch.line.files[1] = "DOOM.TXT";
    EXPECT_EQ(solutionRecord(s, s.launch.line).unpacker, "C:\\TOOLS\\UNZIP -O");

    const std::string old =
        "id = 1\r\nkind = mission\r\ngame = DOOM\r\ngame_folder = C:\\DOOM\r\n"
        "archive = DOOM\\A.ZIP\r\nfile = A.WAD\r\n";
    const std::optional<LaunchRecord> older = parseLaunchRecord(old, why);
    ASSERT_TRUE(older) << why;
    EXPECT_EQ(older->unpacker, "PKUNZIP");
    EXPECT_EQ(older->cdRoot, "D:\\");
    for (const char* bad :
         {"unpacker = PKUNZIP & DEL *.*", "unpacker = PK\aUNZIP", "cd_root = D:\\GAMES", "cd_root = /mnt"}) {
        EXPECT_FALSE(parseLaunchRecord(old + bad + "\r\n", why)) << bad;
    }
}

// A CD of one DOOM II line and its sound add-on, C: with DOOM II's folder and the unpacker.
struct DosboxChecks : CdFixture {
    fs::path c = dir.path() / "dos";
    run::DosWorld world = [this] {
        fs::create_directories(c / "DOOM2");
        fs::create_directories(c / "TOOLS");
        std::ofstream(c / "TOOLS" / "PKUNZIP.EXE") << "MZ";
        run::RunSettings settings;
        settings.cDrive = c;
        settings.cdrom = cd;
        settings.dosPath = "C:\\TOOLS";
        return run::DosWorld(settings, dir.path());
    }();
    DosboxChecks() {
        record.unpacker = "PKUNZIP -O";
        record.cdRoot = "E:\\";
    }
};

TEST(DosboxChecks, NameTheFirstThingMissingFromTheRecord) {
    const struct {
        const char* name;
        void (*change)(DosboxChecks&);
        std::string said;  // the start of what is said; empty when all is there
    } cases[] = {
        {"all there", [](DosboxChecks&) {}, ""},
        {"no DOS folder", [](DosboxChecks& f) { f.record.gameFolder = "C:\\DOOM2\\A B"; },
         "the game's directory C:\\DOOM2\\A B is not a DOS folder such as C:\\DOOM"},
        {"a folder not on C:", [](DosboxChecks& f) { f.record.gameFolder = "C:\\DOOM"; },
         "the game's directory C:\\DOOM (set in the setup menu) is not in "},
        {"the folder before the archive",
         [](DosboxChecks& f) {
             f.record.gameFolder = "C:\\DOOM";
             fs::remove(f.cd / "DOOM2/WADS-A-C/CANYON.ZIP");
         },
         "the game's directory C:\\DOOM "},
        {"no mission archive", [](DosboxChecks& f) { fs::remove(f.cd / "DOOM2/WADS-A-C/CANYON.ZIP"); },
         "the archive E:\\DOOM2\\WADS-A-C\\CANYON.ZIP is not on the CD-ROM at "},
        {"no sound archive", [](DosboxChecks& f) { fs::remove(f.cd / "SOUNDS/DOOM2/BOOM.ZIP"); },
         "the archive E:\\SOUNDS\\DOOM2\\BOOM.ZIP is not on the CD-ROM at "},
        {"no unpacker, named without its options", [](DosboxChecks& f) { fs::remove(f.c / "TOOLS/PKUNZIP.EXE"); },
         "the unpacking program PKUNZIP (UNZIP PROGRAM in zeph's setup menu) is not on path (C:\\TOOLS) or C:\\ in "},
        {"an unpacker by its folder", [](DosboxChecks& f) { f.record.unpacker = "C:\\TOOLS\\PKUNZIP"; }, ""},
        {"a solution's plain file unpacks nothing",
         [](DosboxChecks& f) {
             fs::remove(f.c / "TOOLS/PKUNZIP.EXE");
             f.record = LaunchRecord{};
             f.record.kind = LaunchKind::Solution;
             f.record.archive = "CHEATS.TXT";
             f.record.unpacker = "PKUNZIP";
         },
         ""},
        {"a packed solution is unpacked",
         [](DosboxChecks& f) {
             f.record = LaunchRecord{};
             f.record.kind = LaunchKind::Solution;
             f.record.archive = "SOLVES\\HINTS.ZIP";
             f.record.cdRoot = "D:\\";
         },
         "the archive D:\\SOLVES\\HINTS.ZIP is not on the CD-ROM at "},
    };
    for (const auto& c : cases) {
        DosboxChecks f;
        c.change(f);
        const std::string said = f.world.missingForPlayit(f.record);
        if (c.said.empty()) {
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.name << ": " << said;
        }
    }
}

}  // namespace
}  // namespace zeph
