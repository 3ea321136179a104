// The batch files the loader writes, run in a real DOS command interpreter with stand-in games
// and a stand-in unpacker: what was unpacked, what was started where, and what CLEANUP.BAT left.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/launch_end.hpp"
#include "dosbox/dos_world.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "utility/program_end.hpp"
#include "utility/scripted_device.hpp"

namespace zeph {
namespace {

using test::DosWorld;
using test::FileTree;
using Lines = std::vector<std::string>;

// An extra archive with sounds or music. An empty file name means the case has none: the test then
// puts no archive on the CD-ROM and expects no unpacking for it.
struct AddOn {
    std::string archive, folder, file;
};

struct DosCase {
    const char* name = "";
    int game = 0;
    std::string cdDir{}, groupDir{}, archive{};
    Lines names{};
    AddOn sound{}, music{};
    std::string folder{}, program{}, arguments{};
    FileTree userFiles{};  // in the game directory before PLAYIT
    FileTree played{};     // written there while the mission is played
    Lines keptAfterCleanup{};
    std::string response = {};  // what the game read from its response file
    int playitRuns = 1;         // PLAYIT.BAT run again before the game is played
};

// Cuts the last three characters but keeps a dot: ABYSSAL.ZIP gives "ABYSSAL." and DUMMYZIP, which
// has no dot, gives "DUMMY".
std::string stemOf(const std::string& archive) { return archive.empty() ? "" : archive.substr(0, archive.size() - 3); }

// The loader's state for a chosen mission, with the settings of this DOS world.
State launchState(const DosCase& c) {
    State s;
    const std::vector<std::string> lines = {"C:\\DOOM",  "C:\\DOOM2",   "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D",
                                            "C:\\SPEAR", "C:\\HERETIC", "D:\\",     "PKUNZIP",     "TYPE"};
    s.settings = Settings::fromLines(lines);
    s.launch.line.archive = c.archive;
    LaunchRequest& r = s.launch;
    r.game = &gameRow(c.game);
    r.gameCdDir = c.cdDir;
    r.groupCdDir = c.groupDir;
    r.line.stem = stemOf(c.archive);
    for (std::size_t k = 0; k < c.names.size(); ++k) r.line.files[k + 1] = c.names[k];
    r.line.sound.archive = c.sound.archive;
    r.line.sound.stem = stemOf(c.sound.archive);
    r.line.sound.folder = c.sound.folder;
    r.line.sound.file = c.sound.file;
    r.line.music.archive = c.music.archive;
    r.line.music.stem = stemOf(c.music.archive);
    r.line.music.folder = c.music.folder;
    r.line.music.file = c.music.file;
    return s;
}

// Runs the loader's script writer with the collection folder E: as the current directory.
template <typename Writer>
void writeScripts(DosWorld& world, State& state, Writer writer) {
    Screen screen;
    ScriptedDevice device;
    DosDisk disk("/", world.e());
    Context ctx{state, screen, device, disk};
    // Both writers passed in here finish by throwing ProgramEnd with status 0, as the program
    // would when it hands over to the batch file, so a normal return counts as a failure.
    try {
        writer(ctx);
        FAIL() << "the writer returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const DosCase& c, std::ostream* out) { *out << c.name; }

class LaunchInDos : public ::testing::TestWithParam<DosCase> {};

TEST_P(LaunchInDos, UnpacksStartsAgainAndCleansUp) {
    const DosCase& c = GetParam();
    DosWorld world;
    world.installGame(c.folder, c.program);
    const auto gameDir = world.c() / c.folder;
    for (const auto& [name, content] : c.userFiles) world.write(gameDir / name, content);
    const FileTree before = DosWorld::tree(gameDir);

    // The CD-ROM holds the archives the scripts name: NAME. and NAME stand for NAME.ZIP.
    auto onCd = [&](const std::string& source) {
        std::string host = source + (source.back() == '.' ? "ZIP" : ".ZIP");
        std::replace(host.begin(), host.end(), '\\', '/');
        world.write(world.d() / host, "archive");
    };
    onCd(c.cdDir + c.groupDir + stemOf(c.archive));
    if (!c.sound.file.empty()) onCd(c.sound.folder + "\\" + stemOf(c.sound.archive));
    if (!c.music.file.empty()) onCd(c.music.folder + "\\" + stemOf(c.music.archive));
    State state = launchState(c);
    writeScripts(world, state, [](Context& ctx) { launchMission(ctx); });

    for (int run = 1; run < c.playitRuns; ++run) {
        world.runBatch("E", "", "PLAYIT.BAT");
        world.takeLog();
    }
    const std::string shown = world.runBatch("E", "", "PLAYIT.BAT");
    // Nothing of DOS's own between the instructions: no "ECHO is off.", no "File not found".
    EXPECT_EQ(shown.find("ECHO is"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("not found"), std::string::npos) << shown;
    const std::string dosGame = "C:\\" + c.folder;
    std::string expectedLog;
    auto unpacked = [&](const std::string& source, const std::string& member) {
        expectedLog += "C:\\TOOLS\\PKUNZIP.EXE|" + dosGame + "| D:\\" + source + " " + member + " " + dosGame + "\r\n";
        if (!member.empty()) {
            EXPECT_EQ(world.read(gameDir / member), member + " FROM D:\\" + source + "\r\n") << member;
        }
    };
    for (std::size_t k = 0; k < c.names.size(); ++k) {
        // The first name is always unpacked, the others only when they are there.
        if (k == 0 || !c.names[k].empty()) unpacked(c.cdDir + c.groupDir + stemOf(c.archive), c.names[k]);
    }
    if (!c.sound.file.empty()) unpacked(c.sound.folder + "\\" + stemOf(c.sound.archive), c.sound.file);
    if (!c.music.file.empty()) unpacked(c.music.folder + "\\" + stemOf(c.music.archive), c.music.file);
    std::string started = dosGame + "\\" + c.program + "|" + dosGame + "|" + c.arguments + "\r\n";
    if (!c.response.empty()) started += "RESPONSE|" + c.response;
    EXPECT_EQ(world.takeLog(), expectedLog + started) << "PLAYIT.BAT";
    EXPECT_TRUE(std::filesystem::exists(gameDir / "RUNME.BAT"));
    EXPECT_TRUE(std::filesystem::exists(gameDir / "CLEANUP.BAT"));

    for (const auto& [name, content] : c.played) world.write(gameDir / name, content);
    world.runBatch("C", c.folder, "RUNME.BAT");
    EXPECT_EQ(world.takeLog(), started) << "RUNME.BAT starts the game again";

    const std::string cleaned = world.runBatch("C", c.folder, "CLEANUP.BAT");
    EXPECT_EQ(cleaned.find("not found"), std::string::npos) << cleaned;
    FileTree expected = before;
    expected["RUNME.BAT"] = world.read(world.e() / "RUNME.BAT");
    expected["CLEANUP.BAT"] = world.read(world.e() / "CLEANUP.BAT");
    for (const std::string& kept : c.keptAfterCleanup) expected[kept] = world.read(gameDir / kept);
    EXPECT_EQ(DosWorld::tree(gameDir), expected) << "CLEANUP.BAT puts the game directory back";
}

// Together with the played files this covers three fates of a save: slot 0 is left alone, slot 1
// is overwritten and slot 4 is new.
const FileTree kDoomSaves = {{"DOOMSAV0.DSG", "user save 0"}, {"DOOMSAV1.DSG", "user save 1"}, {"DOOM.WAD", "iwad"}};
const FileTree kDoomPlayed = {{"DOOMSAV1.DSG", "mission save over slot 1"}, {"DOOMSAV4.DSG", "new mission save"}};

const DosCase kCases[] = {
    {.name = "Doom",
     .game = 1,
     .cdDir = "DOOM\\",
     .groupDir = "WADS-A-C\\",
     .archive = "ABYSSAL.ZIP",
     .names = {"ABYSSAL.WAD"},
     .folder = "DOOM",
     .program = "DOOM.EXE",
     .arguments = " -FILE ABYSSAL.WAD",
     .userFiles = kDoomSaves,
     .played = kDoomPlayed},
    {.name = "DoomWithMusicAndSound",
     .game = 1,
     .cdDir = "DOOM\\",
     .groupDir = "COMBOS\\",
     .archive = "PACK.ZIP",
     .names = {"PACK1.WAD", "PACK2.WAD"},
     .sound = {.archive = "BOOM.ZIP", .folder = "SOUNDS\\DOOM", .file = "BOOM.WAD"},
     .music = {.archive = "TUNES.ZIP", .folder = "MUSIC", .file = "TUNES.WAD"},
     .folder = "DOOM",
     .program = "DOOM.EXE",
     .arguments = " -FILE PACK1.WAD PACK2.WAD BOOM.WAD TUNES.WAD",
     .userFiles = kDoomSaves,
     .played = kDoomPlayed},
    {.name = "Doom2WithDummyMusic",
     .game = 2,
     .cdDir = "DOOM2\\",
     .groupDir = "WADS-1-9\\",
     .archive = "1NIGHT.ZIP",
     .names = {"1NIGHT.WAD"},
     .music = {.archive = "DUMMYZIP", .folder = "MUSIC", .file = "QUIET.WAD"},
     .folder = "DOOM2",
     .program = "DOOM2.EXE",
     .arguments = " -FILE 1NIGHT.WAD QUIET.WAD",
     .userFiles = {{"DOOMSAV2.DSG", "doom2 save"}},
     .played = {{"DOOMSAV2.DSG", "overwritten"}},
     .keptAfterCleanup = {"QUIET.WAD"}},
    {.name = "RiseOfTheTriad",
     .game = 3,
     .cdDir = "TRIAD\\",
     .archive = "ROTTLEV.ZIP",
     .names = {"ROTTLEV.RTL"},
     .folder = "ROTT",
     .program = "SETUP.EXE",
     .userFiles = {{"ROTT.EXE", "the game"}, {"ROTTGAM0.ROT", "a save"}},
     .played = {{"ROTTGAM0.ROT", "the mission's save"}}},
    {.name = "Descent",
     .game = 4,
     .cdDir = "DESCENT\\",
     .archive = "LUNA.ZIP",
     .names = {"LUNA.HOG", "LUNA.MSN"},
     .folder = "DESCENT",
     .program = "DESCENT.EXE",
     .userFiles = {{"DESCENT.HOG", "data"}, {"PILOT.SG0", "a save"}},
     .played = {{"PILOT.SG0", "the mission's save"}, {"PILOT.SG1", "another"}}},
    {.name = "Wolfenstein",
     .game = 5,
     .cdDir = "WOLF\\",
     .archive = "NAZIHQ.ZIP",
     .names = {"GAMEMAPS.WL6", "MAPHEAD.WL6"},
     .folder = "WOLF3D",
     .program = "WOLF3D.EXE",
     .userFiles = {{"GAMEMAPS.WL6", "original maps"},
                   {"MAPHEAD.WL6", "original head"},
                   {"VSWAP.WL6", "original vswap"}}},
    {.name = "SpearOfDestiny",
     .game = 6,
     .cdDir = "SPEAR\\",
     .archive = "SODX.ZIP",
     .names = {"GAMEMAPS.SOD", "MAPHEAD.SOD"},
     .folder = "SPEAR",
     .program = "SPEAR.EXE",
     .userFiles = {{"GAMEMAPS.SOD", "spear maps"}, {"MAPHEAD.SOD", "spear head"}}},
    {.name = "Doom2WithTenLongNames",
     .game = 2,
     .cdDir = "DOOM2\\",
     .groupDir = "COMBOS\\",
     .archive = "MEGAPACK.ZIP",
     .names = {"MEGAMAP1.WAD", "MEGAMAP2.WAD", "MEGAMAP3.WAD", "MEGAMAP4.WAD", "MEGAMAP5.WAD", "MEGAMAP6.WAD",
               "MEGAMAP7.WAD", "MEGAMAP8.WAD", "MEGAMAP9.WAD", "MEGAMAPX.WAD"},
     .folder = "DOOM2",
     .program = "DOOM2.EXE",
     .arguments = " @ZEPHARGS.RSP",
     .userFiles = {{"DOOM2.WAD", "iwad"}},
     .response = "-FILE MEGAMAP1.WAD MEGAMAP2.WAD MEGAMAP3.WAD MEGAMAP4.WAD MEGAMAP5.WAD MEGAMAP6.WAD MEGAMAP7.WAD "
                 "MEGAMAP8.WAD MEGAMAP9.WAD MEGAMAPX.WAD\r\n"},
    {.name = "Heretic",
     .game = 7,
     .cdDir = "HERETIC\\",
     .archive = "SERPENT.ZIP",
     .names = {"SERPENT.WAD", "", "SERPENT3.WAD"},
     .folder = "HERETIC",
     .program = "HERETIC.EXE",
     .arguments = " -FILE SERPENT.WAD SERPENT3.WAD",
     .userFiles = {{"HERETIC.WAD", "iwad"}}},
    // The user's own files with the names of unpacked ones, PLAYIT.BAT run twice: all as before.
    {.name = "DoomOverTheUsersOwnFiles",
     .game = 1,
     .cdDir = "DOOM\\",
     .groupDir = "WADS-A-C\\",
     .archive = "ABYSSAL.ZIP",
     .names = {"ABYSSAL.WAD", "DOOM.WAD"},
     .music = {.archive = "DUMMYZIP", .folder = "MUSIC", .file = "QUIET.WAD"},
     .folder = "DOOM",
     .program = "DOOM.EXE",
     .arguments = " -FILE ABYSSAL.WAD DOOM.WAD QUIET.WAD",
     .userFiles = {{"DOOMSAV0.DSG", "user save 0"},
                   {"DOOM.WAD", "iwad"},
                   {"ABYSSAL.WAD", "the user's own level"},
                   {"QUIET.WAD", "the user's own quiet"}},
     .played = kDoomPlayed,
     .playitRuns = 2},
    {.name = "WolfensteinOverTheUsersOwnFiles",
     .game = 5,
     .cdDir = "WOLF\\",
     .archive = "NAZIHQ.ZIP",
     .names = {"GAMEMAPS.WL6", "MAPHEAD.WL6", "AUDIOT.WL6"},
     .folder = "WOLF3D",
     .program = "WOLF3D.EXE",
     .userFiles = {{"GAMEMAPS.WL6", "original maps"},
                   {"MAPHEAD.WL6", "original head"},
                   {"VSWAP.WL6", "original vswap"},
                   {"AUDIOT.WL6", "original sounds"},
                   {"SAVEGAM0.WL6", "a save"}},
     .played = {{"SAVEGAM0.WL6", "the mission's save"}, {"SAVEGAM1.WL6", "another"}},
     .playitRuns = 2},
    {.name = "SpearBesideTheUsersOwnBackups",
     .game = 6,
     .cdDir = "SPEAR\\",
     .archive = "SODX.ZIP",
     .names = {"GAMEMAPS.SOD", "MAPHEAD.SOD", "AUDIOT.SOD"},
     .folder = "SPEAR",
     .program = "SPEAR.EXE",
     .userFiles = {{"GAMEMAPS.SOD", "spear maps"},
                   {"MAPHEAD.SOD", "spear head"},
                   {"GAMEMAPS.BAK", "the user's own backup"},
                   {"MAPHEAD.BAK", "the user's own head backup"},
                   {"AUDIOT.SOD", "spear sounds"},
                   {"SAVEGAM0.SOD", "a save"}},
     .played = {{"SAVEGAM0.SOD", "the mission's save"}},
     .playitRuns = 2},
    {.name = "HereticOverTheUsersOwnFile",
     .game = 7,
     .cdDir = "HERETIC\\",
     .archive = "SERPENT.ZIP",
     .names = {"SERPENT.WAD"},
     .folder = "HERETIC",
     .program = "HERETIC.EXE",
     .arguments = " -FILE SERPENT.WAD",
     .userFiles = {{"HERETIC.WAD", "iwad"}, {"SERPENT.WAD", "the user's own serpent"}, {"HTICSAV0.HSG", "a save"}},
     .played = {{"HTICSAV0.HSG", "the mission's save"}, {"HTICSAV5.HSG", "another"}},
     .playitRuns = 2},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryGame, LaunchInDos, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolutionInDos, ArchiveIsUnpackedShownDeletedAndTheLoaderStartsAgain) {
    DosWorld world;
    world.write(world.e() / "ZEPH.BAT", "ZEPHRUN AGAIN\r\n");
    world.write(world.d() / "SOLVES" / "HINTS.ZIP", "archive");
    State state;
    state.settings.setCdRoot("D:\\");
    state.settings.setUnpacker("PKUNZIP");
    state.settings.setViewer("TYPE");
    state.launch.line.archive = "HINTS.ZIP";
    state.launch.line.stem = "HINTS.";
    state.launch.line.files[1] = "DOOM.TXT";
    state.launch.line.files[2] = "DOOM2.TXT";
    writeScripts(world, state, [](Context& ctx) { launchSolution(ctx); });
    const std::string shown = world.runBatch("E", "", "PLAYIT.BAT");
    EXPECT_NE(shown.find("DOOM.TXT FROM D:\\SOLVES\\HINTS."), std::string::npos) << shown;
    EXPECT_NE(shown.find("DOOM2.TXT FROM D:\\SOLVES\\HINTS."), std::string::npos) << shown;
    EXPECT_EQ(world.takeLog(),
              "C:\\TOOLS\\PKUNZIP.EXE|E:\\| D:\\SOLVES\\HINTS. DOOM.TXT\r\n"
              "C:\\TOOLS\\PKUNZIP.EXE|E:\\| D:\\SOLVES\\HINTS. DOOM2.TXT\r\n"
              "C:\\TOOLS\\ZEPHRUN.EXE|E:\\| AGAIN\r\n");
    EXPECT_FALSE(std::filesystem::exists(world.e() / "DOOM.TXT"));
    EXPECT_FALSE(std::filesystem::exists(world.e() / "DOOM2.TXT"));
}

TEST(SolutionInDos, PlainFileIsShownThroughTheViewer) {
    DosWorld world;
    world.write(world.e() / "ZEPH.BAT", "ZEPHRUN AGAIN\r\n");
    world.write(world.e() / "CHEATS.TXT", "IDDQD and IDKFA\r\n");
    State state;
    state.settings.setViewer("type ");
    state.launch.line.archive = "CHEATS.TXT";
    state.launch.line.stem = "CHEATS.";
    writeScripts(world, state, [](Context& ctx) { launchSolution(ctx); });
    EXPECT_NE(world.runBatch("E", "", "PLAYIT.BAT").find("IDDQD and IDKFA"), std::string::npos);
    EXPECT_EQ(world.takeLog(), "C:\\TOOLS\\ZEPHRUN.EXE|E:\\| AGAIN\r\n");
}

TEST(ExitInDos, OnlyShowsTheMakersName) {
    DosWorld world;
    State state;
    Screen screen;
    ScriptedDevice device;
    DosDisk disk("/", world.e());
    Context ctx{state, screen, device, disk};
    // Called directly and not through writeScripts, because this writer returns normally instead
    // of throwing ProgramEnd.
    writeExitScript(ctx);
    const std::string shown = world.runBatch("E", "", "PLAYIT.BAT");
    // ECHO takes the first blank after it as the separator.
    EXPECT_EQ(shown.rfind("              Brellix", 0), 0u) << shown;
    // The one entry is PLAYIT.BAT; the DOSBox configuration and the captured output lie outside
    // E:.
    EXPECT_EQ(DosWorld::tree(world.e()).size(), 1u);
}

}  // namespace
}  // namespace zeph
