#include <gtest/gtest.h>

#include "utility/launch_record.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "catalogue_lines.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "screen_fixture.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::MenuHarness;
using Lines = std::vector<std::string>;

const Lines kInstructions = {
    "ECHO     TYPE CLEANUP AND HIT THE ENTER KEY TO DELETE THE MISSION FILES",
    "ECHO     AND RETURN EVERYTHING TO THE WAY IT WAS!",
    "ECHO.",
    "ECHO     IF YOU WANT TO PLAY THIS AGAIN AT A LATER TIME, SIMPLY",
    "ECHO     TYPE RUNME AND HIT THE ENTER KEY WITHIN THIS DIRECTORY",
    "ECHO     AND THE GAME WILL START AGAIN AS YOU JUST PLAYED IT!",
};

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The game's saves wait in ZEPHDSG while the mission is played, and come back over the mission's.
Lines saves(const Lines& patterns) {
    Lines lines = {"MD ZEPHDSG"};
    for (const std::string& p : patterns)
        lines.push_back("IF NOT EXIST ZEPHDSG\\KEPT.TAG IF EXIST " + p + " COPY " + p + " ZEPHDSG");
    lines.push_back("IF NOT EXIST ZEPHDSG\\KEPT.TAG COPY CLEANUP.BAT ZEPHDSG\\KEPT.TAG");
    return lines;
}

Lines savesBack(const Lines& patterns) {
    Lines lines;
    for (const std::string& p : patterns) {
        lines.push_back("IF EXIST " + p + " DEL " + p);
        lines.push_back("IF EXIST ZEPHDSG\\" + p + " COPY ZEPHDSG\\" + p + " .");
        lines.push_back("IF EXIST ZEPHDSG\\" + p + " DEL ZEPHDSG\\" + p);
    }
    lines.push_back("IF EXIST ZEPHDSG\\KEPT.TAG DEL ZEPHDSG\\KEPT.TAG");
    lines.push_back("RD ZEPHDSG");
    return lines;
}

const Lines kDoomSaves = saves({"*.DSG"});
const Lines kDoomRestores = savesBack({"*.DSG"});
const Lines kWolfSaves = {"SAVEGAM?.WL6", "SAVEGAM?.WL1"};

// A user's own file of an unpacked name is moved into ZEPHKEEP before the unpacking and put
// back by CLEANUP.BAT.
Lines keep(const Lines& names) {
    Lines lines = {"MD ZEPHKEEP"};
    for (const std::string& name : names) {
        lines.push_back("IF NOT EXIST ZEPHKEEP\\KEPT.TAG IF EXIST " + name + " COPY " + name + " ZEPHKEEP");
        lines.push_back("IF EXIST ZEPHKEEP\\" + name + " DEL " + name);
    }
    lines.push_back("IF NOT EXIST ZEPHKEEP\\KEPT.TAG COPY CLEANUP.BAT ZEPHKEEP\\KEPT.TAG");
    return lines;
}

Lines putBack(const Lines& names) {
    Lines lines;
    for (const std::string& name : names) {
        lines.push_back("IF EXIST ZEPHKEEP\\" + name + " COPY ZEPHKEEP\\" + name + " .");
        lines.push_back("IF EXIST ZEPHKEEP\\" + name + " DEL ZEPHKEEP\\" + name);
    }
    lines.push_back("IF EXIST ZEPHKEEP\\KEPT.TAG DEL ZEPHKEEP\\KEPT.TAG");
    lines.push_back("RD ZEPHKEEP");
    return lines;
}

struct LaunchCase {
    const char* name;
    int game;
    std::string shortName, cdDir, groupDir, stem;
    Lines names;
    std::string soundStem, soundDir, soundFile, musicStem, musicDir, musicFile;
    std::string gamePath;
    Lines playit, runme, cleanup;
};

State stateFor(const LaunchCase& c) {
    State s;
    const std::vector<std::string> lines = {"C:\\DOOM",  "C:\\DOOM2",   "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D",
                                            "C:\\SPEAR", "C:\\HERETIC", "D:\\  ",   "PKUNZIP ",    "TYPE"};
    s.settings = Settings::fromLines(lines);
    s.settings.setGameFolder(c.game, c.gamePath);
    LaunchRequest& r = s.launch;
    r.game = &gameRow(c.game);
    r.gameCdDir = c.cdDir;
    r.groupCdDir = c.groupDir;
    r.archiveStem = c.stem;
    for (std::size_t k = 0; k < c.names.size(); ++k) r.extractName[k + 1] = c.names[k];
    r.soundStem = c.soundStem;
    r.soundDir = c.soundDir;
    r.soundFile = c.soundFile;
    r.musicStem = c.musicStem;
    r.musicDir = c.musicDir;
    r.musicFile = c.musicFile;
    return s;
}

TEST(LaunchScripts, EveryGameLineForLine) {
    const std::string u = "PKUNZIP D:\\";
    const LaunchCase cases[] = {
        {"DOOM, one file",
         1,
         "DOOM",
         "DOOM\\",
         "WADS-A-C\\",
         "ABYSSAL.",
         {"ABYSSAL.WAD"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\DOOM",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\DOOM", "COPY RUNME.BAT C:\\DOOM", "C:", "CD\\DOOM"},
               kDoomSaves,
               {"MD ZEPHKEEP", "IF NOT EXIST ZEPHKEEP\\KEPT.TAG IF EXIST ABYSSAL.WAD COPY ABYSSAL.WAD ZEPHKEEP",
                "IF EXIST ZEPHKEEP\\ABYSSAL.WAD DEL ABYSSAL.WAD",
                "IF NOT EXIST ZEPHKEEP\\KEPT.TAG COPY CLEANUP.BAT ZEPHKEEP\\KEPT.TAG"},
               {u + "DOOM\\WADS-A-C\\ABYSSAL. ABYSSAL.WAD C:\\DOOM", "DOOM -FILE ABYSSAL.WAD"},
               kInstructions}),
         join({{"DOOM -FILE ABYSSAL.WAD"}, kInstructions}),
         join({{"DEL ABYSSAL.WAD", "IF EXIST ZEPHKEEP\\ABYSSAL.WAD COPY ZEPHKEEP\\ABYSSAL.WAD .",
                "IF EXIST ZEPHKEEP\\ABYSSAL.WAD DEL ZEPHKEEP\\ABYSSAL.WAD",
                "IF EXIST ZEPHKEEP\\KEPT.TAG DEL ZEPHKEEP\\KEPT.TAG", "RD ZEPHKEEP"},
               kDoomRestores})},
        {"DOOM2 with both add-ons",
         2,
         "DOOM2",
         "DOOM2\\",
         "COMBOS\\",
         "PACK.",
         {"A.WAD", "B.WAD", "", "D.WAD"},
         "BOOM.",
         "SOUNDS\\D2",
         "BOOM.WAD",
         "TUNES.",
         "MUSIC",
         "TUNES.WAD",
         "E:\\GAMES\\DOOM2",
         join({{"ECHO OFF", "COPY CLEANUP.BAT E:\\GAMES\\DOOM2", "COPY RUNME.BAT E:\\GAMES\\DOOM2",
                "E:", "CD\\GAMES\\DOOM2"},
               kDoomSaves,
               keep({"A.WAD", "B.WAD", "D.WAD", "BOOM.WAD", "TUNES.WAD"}),
               {u + "DOOM2\\COMBOS\\PACK. A.WAD E:\\GAMES\\DOOM2", u + "DOOM2\\COMBOS\\PACK. B.WAD E:\\GAMES\\DOOM2",
                u + "DOOM2\\COMBOS\\PACK. D.WAD E:\\GAMES\\DOOM2", u + "SOUNDS\\D2\\BOOM. BOOM.WAD E:\\GAMES\\DOOM2",
                u + "MUSIC\\TUNES. TUNES.WAD E:\\GAMES\\DOOM2", "DOOM2 -FILE A.WAD B.WAD D.WAD BOOM.WAD TUNES.WAD"},
               kInstructions}),
         join({{"DOOM2 -FILE A.WAD B.WAD D.WAD BOOM.WAD TUNES.WAD"}, kInstructions}),
         join({{"DEL A.WAD", "DEL B.WAD", "DEL D.WAD", "DEL BOOM.WAD", "DEL TUNES.WAD"},
               putBack({"A.WAD", "B.WAD", "D.WAD", "BOOM.WAD", "TUNES.WAD"}),
               kDoomRestores})},
        {"a DUMMY music add-on is unpacked but not deleted",
         1,
         "DOOM",
         "DOOM\\",
         "WADS-1-9\\",
         "X.",
         {"X.WAD"},
         "",
         "",
         "",
         "DUMMY",
         "MUSIC",
         "SILENT.WAD",
         "C:\\DOOM",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\DOOM", "COPY RUNME.BAT C:\\DOOM", "C:", "CD\\DOOM"},
               kDoomSaves,
               keep({"X.WAD", "SILENT.WAD"}),
               {u + "DOOM\\WADS-1-9\\X. X.WAD C:\\DOOM", u + "MUSIC\\DUMMY SILENT.WAD C:\\DOOM",
                "DOOM -FILE X.WAD SILENT.WAD"},
               kInstructions}),
         join({{"DOOM -FILE X.WAD SILENT.WAD"}, kInstructions}),
         join({{"DEL X.WAD"}, putBack({"X.WAD", "SILENT.WAD"}), kDoomRestores})},
        {"a DUMMY sound add-on is unpacked but not deleted, a DUMMY. one is",
         2,
         "DOOM2",
         "DOOM2\\",
         "WADS-1-9\\",
         "X.",
         {"X.WAD"},
         "DUMMY",
         "SOUNDS",
         "HUSH.WAD",
         "DUMMY.",
         "MUSIC",
         "TUNE.WAD",
         "C:\\DOOM2",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\DOOM2", "COPY RUNME.BAT C:\\DOOM2", "C:", "CD\\DOOM2"},
               kDoomSaves,
               keep({"X.WAD", "HUSH.WAD", "TUNE.WAD"}),
               {u + "DOOM2\\WADS-1-9\\X. X.WAD C:\\DOOM2", u + "SOUNDS\\DUMMY HUSH.WAD C:\\DOOM2",
                u + "MUSIC\\DUMMY. TUNE.WAD C:\\DOOM2", "DOOM2 -FILE X.WAD HUSH.WAD TUNE.WAD"},
               kInstructions}),
         join({{"DOOM2 -FILE X.WAD HUSH.WAD TUNE.WAD"}, kInstructions}),
         join({{"DEL X.WAD", "DEL TUNE.WAD"}, putBack({"X.WAD", "HUSH.WAD", "TUNE.WAD"}), kDoomRestores})},
        {"WOLFENSTEIN",
         5,
         "WOLF",
         "WOLF\\",
         "",
         "NAZI.",
         {"GAMEMAPS.WL6", "MAPHEAD.WL6"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\WOLF3D",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\WOLF3D", "COPY RUNME.BAT C:\\WOLF3D", "C:", "CD\\WOLF3D",
                "IF EXIST GAMEMAPS.WL6 IF NOT EXIST GAMEMAPS.ZB6 COPY GAMEMAPS.WL6 GAMEMAPS.ZB6",
                "IF EXIST MAPHEAD.WL6 IF NOT EXIST MAPHEAD.ZB6 COPY MAPHEAD.WL6 MAPHEAD.ZB6",
                "IF EXIST GAMEMAPS.WL1 IF NOT EXIST GAMEMAPS.ZB1 COPY GAMEMAPS.WL1 GAMEMAPS.ZB1",
                "IF EXIST MAPHEAD.WL1 IF NOT EXIST MAPHEAD.ZB1 COPY MAPHEAD.WL1 MAPHEAD.ZB1",
                "IF EXIST VSWAP.WL6 IF NOT EXIST VSWAP.ZB6 COPY VSWAP.WL6 VSWAP.ZB6"},
               saves(kWolfSaves),
               {u + "WOLF\\NAZI. GAMEMAPS.WL6 C:\\WOLF3D", u + "WOLF\\NAZI. MAPHEAD.WL6 C:\\WOLF3D", "WOLF3D"},
               kInstructions}),
         join({{"WOLF3D"}, kInstructions}),
         join({{"DEL GAMEMAPS.WL6", "DEL MAPHEAD.WL6", "IF EXIST GAMEMAPS.ZB6 COPY GAMEMAPS.ZB6 GAMEMAPS.WL6",
                "IF EXIST MAPHEAD.ZB6 COPY MAPHEAD.ZB6 MAPHEAD.WL6",
                "IF EXIST GAMEMAPS.ZB1 COPY GAMEMAPS.ZB1 GAMEMAPS.WL1",
                "IF EXIST MAPHEAD.ZB1 COPY MAPHEAD.ZB1 MAPHEAD.WL1", "IF EXIST VSWAP.ZB6 COPY VSWAP.ZB6 VSWAP.WL6",
                "IF EXIST GAMEMAPS.ZB6 DEL GAMEMAPS.ZB6", "IF EXIST MAPHEAD.ZB6 DEL MAPHEAD.ZB6",
                "IF EXIST GAMEMAPS.ZB1 DEL GAMEMAPS.ZB1", "IF EXIST MAPHEAD.ZB1 DEL MAPHEAD.ZB1",
                "IF EXIST VSWAP.ZB6 DEL VSWAP.ZB6"},
               savesBack(kWolfSaves)})},
        {"SPEAR OF DESTINY in a root directory",
         6,
         "SPEAR",
         "SPEAR\\",
         "",
         "SOD.",
         {"GAMEMAPS.SOD", "MAPHEAD.SOD", "AUDIOT.SOD"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\", "COPY RUNME.BAT C:\\", "C:", "CD\\",
                "IF EXIST GAMEMAPS.SOD IF NOT EXIST GAMEMAPS.ZBS RENAME GAMEMAPS.SOD GAMEMAPS.ZBS",
                "IF EXIST MAPHEAD.SOD IF NOT EXIST MAPHEAD.ZBS RENAME MAPHEAD.SOD MAPHEAD.ZBS"},
               saves({"SAVEGAM?.SOD"}),
               keep({"AUDIOT.SOD"}),
               {u + "SPEAR\\SOD. GAMEMAPS.SOD C:\\", u + "SPEAR\\SOD. MAPHEAD.SOD C:\\",
                u + "SPEAR\\SOD. AUDIOT.SOD C:\\", "SPEAR"},
               kInstructions}),
         join({{"SPEAR"}, kInstructions}),
         join({{"DEL GAMEMAPS.SOD", "DEL MAPHEAD.SOD", "DEL AUDIOT.SOD"},
               putBack({"AUDIOT.SOD"}),
               {"IF EXIST GAMEMAPS.ZBS IF EXIST GAMEMAPS.SOD DEL GAMEMAPS.SOD",
                "IF EXIST GAMEMAPS.ZBS RENAME GAMEMAPS.ZBS GAMEMAPS.SOD",
                "IF EXIST MAPHEAD.ZBS IF EXIST MAPHEAD.SOD DEL MAPHEAD.SOD",
                "IF EXIST MAPHEAD.ZBS RENAME MAPHEAD.ZBS MAPHEAD.SOD"},
               savesBack({"SAVEGAM?.SOD"})})},
        {"RISE OF THE TRIAD, a directory with trailing blanks",
         3,
         "TRIAD",
         "TRIAD\\",
         "",
         "ROTT.",
         {"ROTTMAP.RTL"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\ROTT  ",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\ROTT  ", "COPY RUNME.BAT C:\\ROTT  ", "C:", "CD\\ROTT"},
               saves({"ROTTGAM?.ROT"}),
               keep({"ROTTMAP.RTL"}),
               {u + "TRIAD\\ROTT. ROTTMAP.RTL C:\\ROTT  ", "SETUP"},
               kInstructions}),
         join({{"SETUP"}, kInstructions}),
         join({{"DEL ROTTMAP.RTL"}, putBack({"ROTTMAP.RTL"}), savesBack({"ROTTGAM?.ROT"})})},
        {"DESCENT, no file argument",
         4,
         "DESCENT",
         "DESCENT\\",
         "",
         "LUNA.",
         {"LUNA.HOG", "LUNA.MSN"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\DESCENT",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\DESCENT", "COPY RUNME.BAT C:\\DESCENT", "C:", "CD\\DESCENT"},
               saves({"*.SG?"}),
               keep({"LUNA.HOG", "LUNA.MSN"}),
               {u + "DESCENT\\LUNA. LUNA.HOG C:\\DESCENT", u + "DESCENT\\LUNA. LUNA.MSN C:\\DESCENT", "DESCENT"},
               kInstructions}),
         join({{"DESCENT"}, kInstructions}),
         join({{"DEL LUNA.HOG", "DEL LUNA.MSN"}, putBack({"LUNA.HOG", "LUNA.MSN"}), savesBack({"*.SG?"})})},
        {"HERETIC with an empty first name",
         7,
         "HERETIC",
         "HERETIC\\",
         "",
         "H.",
         {"", "B.WAD"},
         "",
         "",
         "",
         "",
         "",
         "",
         "C:\\HERETIC",
         join({{"ECHO OFF", "COPY CLEANUP.BAT C:\\HERETIC", "COPY RUNME.BAT C:\\HERETIC", "C:", "CD\\HERETIC"},
               saves({"*.HSG"}),
               keep({"B.WAD"}),
               {u + "HERETIC\\H.  C:\\HERETIC", u + "HERETIC\\H. B.WAD C:\\HERETIC", "HERETIC -FILE  B.WAD"},
               kInstructions}),
         join({{"HERETIC -FILE  B.WAD"}, kInstructions}),
         join({{"DEL ", "DEL B.WAD"}, putBack({"B.WAD"}), savesBack({"*.HSG"})})},
    };
    for (const LaunchCase& c : cases) {
        const LaunchScripts scripts = buildLaunchScripts(stateFor(c));
        EXPECT_EQ(scripts.playit, c.playit) << c.name;
        EXPECT_EQ(scripts.runme, c.runme) << c.name;
        EXPECT_EQ(scripts.cleanup, c.cleanup) << c.name;
    }
}

TEST(LaunchScripts, WritesTheFilesWithCrLfShowsTheClosingTextAndEnds) {
    MenuHarness h;
    h.dir.write("PLAYIT.BAT", "old");
    h.state.archiveName = "LUNA.ZIP";
    LaunchRequest& r = h.state.launch;
    r.game = &gameRow(4);
    r.gameCdDir = "DESCENT\\";
    r.archiveStem = "LUNA.";
    r.extractName[1] = "LUNA.HOG";
    try {
        writeLaunchScripts(h.ctx);
        FAIL();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    const LaunchScripts expected = buildLaunchScripts(h.state);
    EXPECT_EQ(h.dir.read("PLAYIT.BAT"), test::crlf(expected.playit));
    EXPECT_EQ(h.dir.read("RUNME.BAT"), test::crlf(expected.runme));
    EXPECT_EQ(h.dir.read("CLEANUP.BAT"), test::crlf(expected.cleanup));
    std::string why;
    const std::optional<LaunchRecord> record = parseLaunchRecord(h.dir.read("ZEPHLAST.INI"), why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->archive, "DESCENT\\LUNA.ZIP");
    EXPECT_EQ(record->files, std::vector<std::string>{"LUNA.HOG"});
    EXPECT_EQ(h.screen.rowText(4).substr(0, 63), "If for some reason the program does not play, do the following:");
    EXPECT_EQ(h.screen.rowText(6).substr(0, 59), "To start the game, just type PLAYIT and hit your enter key!");
    EXPECT_EQ(h.screen.rowText(7).substr(0, 26), "Hope you have fun playing!");
    EXPECT_NE(h.screen.rowText(10).find("BRELLIX"), std::string::npos);
    EXPECT_EQ(h.screen.cursorRow(), 11);
}

// A script the user made read-only (DOS's read-only attribute) is kept, and nothing is written.
TEST(LaunchScripts, AReadOnlyScriptIsLeftAloneAndNothingIsWritten) {
    struct Case {
        const char* file;
        void (*write)(Context&);
    };
    const Case cases[] = {
        {"PLAYIT.BAT", [](Context& ctx) { writeLaunchScripts(ctx); }},
        {"RUNME.BAT", [](Context& ctx) { writeLaunchScripts(ctx); }},
        {"CLEANUP.BAT", [](Context& ctx) { writeLaunchScripts(ctx); }},
        {"PLAYIT.BAT", [](Context& ctx) { writeSolutionScript(ctx); }},
        {"PLAYIT.BAT", [](Context& ctx) { writeExitScript(ctx); }},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write(c.file, "the user's own");
        ::chmod((h.dir.path() / c.file).c_str(), 0444);
        h.state.archiveName = "LUNA.ZIP";
        h.state.launch.game = &gameRow(4);
        h.state.launch.archiveStem = "LUNA.";
        h.state.launch.extractName[1] = "LUNA.HOG";
        try {
            c.write(h.ctx);
            ADD_FAILURE() << c.file << " was replaced";
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 70) << c.file;
            EXPECT_NE(std::string(failure.what()).find("read-only"), std::string::npos) << failure.what();
        }
        EXPECT_EQ(h.dir.read(c.file), "the user's own");
        EXPECT_EQ(h.dir.names(), (std::vector<std::string>{c.file})) << "nothing else was written";
    }
}

TEST(LaunchScripts, GameArgumentsGoToAResponseFileOnlyWhenTheyWouldNotFit) {
    // " -FILE " and n names of 12 characters: 7 + 13n - 1 characters after the game's name.
    auto launch = [](int names, const std::string& shortName) {
        MenuHarness h;
        LaunchRequest& r = h.state.launch;
        r.game = &gameRow(shortName == "HERETIC" ? 7 : 2);
        r.gameCdDir = shortName + "\\";
        r.archiveStem = "PACK.";
        h.state.archiveName = "PACK.ZIP";
        for (int k = 1; k <= names; ++k)
            r.extractName[static_cast<std::size_t>(k)] = "LEVELNO" + std::to_string(k % 10) + ".WAD";
        try {
            writeLaunchScripts(h.ctx);
        } catch (const ProgramEnd&) {}
        return std::make_pair(buildLaunchScripts(h.state), h.dir.has("ZEPHARGS.RSP") ? h.dir.read("ZEPHARGS.RSP") : "");
    };
    const auto [fits, noFile] = launch(9, "DOOM2");  // 123 characters
    EXPECT_TRUE(fits.responseFile.empty());
    EXPECT_EQ(noFile, "");
    EXPECT_EQ(fits.runme[0].substr(0, 12), "DOOM2 -FILE ");

    const auto [ten, file] = launch(10, "DOOM2");  // 136 characters
    std::string list;
    for (int k = 1; k <= 10; ++k) list += " LEVELNO" + std::to_string(k % 10) + ".WAD";
    EXPECT_EQ(file, "-FILE" + list + "\r\n");
    EXPECT_EQ(ten.runme[0], "DOOM2 @ZEPHARGS.RSP");
    EXPECT_EQ(ten.playit[1], "COPY CLEANUP.BAT C:\\DOOM2");
    EXPECT_EQ(ten.playit[2], "COPY RUNME.BAT C:\\DOOM2");
    EXPECT_EQ(ten.playit[3], "COPY ZEPHARGS.RSP C:\\DOOM2");
    EXPECT_EQ(std::count(ten.playit.begin(), ten.playit.end(), "DOOM2 @ZEPHARGS.RSP"), 1);
    EXPECT_EQ(std::count(ten.cleanup.begin(), ten.cleanup.end(), "DEL ZEPHARGS.RSP"), 1);
    for (const std::string& line : ten.playit) EXPECT_LE(commandTailLength(line), kMostArguments) << line;
}

TEST(LaunchScripts, AnUnsafeCatalogueNameWritesNothing) {
    struct Case {
        const char* what;
        void (*spoil)(State&);
    };
    const Case cases[] = {
        {"path in a file name", [](State& s) { s.launch.extractName[2] = "..\\AUTOEXEC.BAT"; }},
        {"wildcard", [](State& s) { s.launch.extractName[1] = "*.*"; }},
        {"redirection", [](State& s) { s.launch.extractName[1] = "A>B"; }},
        {"pipe in the archive", [](State& s) { s.archiveName = "X|DEL.ZIP"; }},
        {"percent", [](State& s) { s.launch.extractName[3] = "%PATH%"; }},
        {"blank", [](State& s) { s.launch.extractName[1] = "A B"; }},
        {"drive in a folder",
         [](State& s) {
             s.launch.soundFile = "S.WAD";
             s.launch.soundStem = "S.";
             s.launch.soundDir = "C:\\X";
         }},
        {"dot dot in a folder",
         [](State& s) {
             s.launch.musicFile = "M.WAD";
             s.launch.musicStem = "M.";
             s.launch.musicDir = "MUSIC\\..";
         }},
        {"long name", [](State& s) { s.launch.extractName[1] = "TOOLONGNAME.WAD"; }},
        // DOS runs DOOM2.COM before DOOM2.EXE, and an unpacked RUNME.BAT replaces ours.
        {"a program beside the game", [](State& s) { s.launch.extractName[2] = "DOOM.COM"; }},
        {"a program in lower case", [](State& s) { s.launch.extractName[1] = "setup.exe"; }},
        {"a driver", [](State& s) { s.launch.extractName[4] = "HIMEM.SYS"; }},
        {"a program information file", [](State& s) { s.launch.extractName[10] = "DOOM.PIF"; }},
        {"our RUNME.BAT", [](State& s) { s.launch.extractName[3] = "RUNME.BAT"; }},
        {"our response file", [](State& s) { s.launch.extractName[5] = "zephargs.rsp"; }},
        {"our settings", [](State& s) { s.launch.extractName[1] = "DRIVES.DAT"; }},
        {"a catalogue", [](State& s) { s.launch.extractName[6] = "DOOM2A-C.DAT"; }},
        {"the save folder", [](State& s) { s.launch.extractName[2] = "ZEPHDSG"; }},
        {"a tag file", [](State& s) { s.launch.extractName[2] = "KEPT.TAG"; }},
        {"a map backup", [](State& s) { s.launch.extractName[2] = "GAMEMAPS.ZB6"; }},
        {"a memory driver's device", [](State& s) { s.archiveName = "EMMXXXX0.ZIP"; }},
        {"the CD-ROM driver's device", [](State& s) { s.archiveName = "MSCD001.ZIP"; }},
        {"a batch file as the archive", [](State& s) { s.archiveName = "GO.BAT"; }},
        {"a program as the sound",
         [](State& s) {
             s.launch.soundFile = "DOOM.EXE";
             s.launch.soundStem = "S.";
             s.launch.soundDir = "SOUNDS";
         }},
        {"a device as the music archive",
         [](State& s) {
             s.launch.musicFile = "M.WAD";
             s.launch.musicStem = "MSCD001.";
             s.launch.musicDir = "MUSIC";
         }},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.archiveName = "OK.ZIP";
        h.state.launch.game = &gameRow(1);
        h.state.launch.extractName[1] = "OK.WAD";
        c.spoil(h.state);
        try {
            writeLaunchScripts(h.ctx);
            ADD_FAILURE() << c.what;
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 52) << c.what;
        }
        EXPECT_TRUE(h.dir.names().empty()) << c.what;
    }
}

TEST(DosNames, PlainNamesAndFolders) {
    for (const char* good : {"A", "DOOM.WAD", "ABCDEFGH.ZIP", "MY-MAP_1.WAD", "X.", "{1}.$$$", "~A"}) {
        EXPECT_TRUE(isPlainDosName(good)) << good;
    }
    for (const char* bad : {"",    ".",   "..",   ".WAD", "ABCDEFGHI.WAD", "A.WADX", "A.B.C", "A\\B", "A/B",
                            "C:A", "A*",  "A?",   "A B",  "A\tB",          "A<B",    "A>B",   "A|B",  "A&B",
                            "A^B", "A%B", "A\"B", "A;B",  "A,B",           "A=B",    "A+B",   "A[B]"}) {
        EXPECT_FALSE(isPlainDosName(bad)) << bad;
    }
    for (const char* device : {"EMMXXXX0", "mscd001.zip", "COM1.ZIP", "LPT9", "CLOCK$.X"}) {
        EXPECT_FALSE(isPlainDosName(device)) << device;
    }
    for (const char* good : {"MUSIC", "SOUNDS\\DOOM2", "A\\B\\C"}) EXPECT_TRUE(isPlainDosFolder(good)) << good;
    for (const char* bad : {"", "\\MUSIC", "MUSIC\\", "C:\\MUSIC", "MUSIC\\..", "..\\X", "A\\\\B", "MU SIC"}) {
        EXPECT_FALSE(isPlainDosFolder(bad)) << bad;
    }
}

struct SolutionCase {
    const char* name;
    std::string archive;
    Lines names;
    std::string viewer;
    Lines expected;
};

TEST(SolutionScript, ArchiveAndPlainFileCases) {
    const SolutionCase cases[] = {
        {"one file, TYPE",
         "HINTS.ZIP",
         {"DOOM.TXT"},
         "TYPE",
         {"PKUNZIP D:\\SOLVES\\HINTS. DOOM.TXT", "TYPE DOOM.TXT |MORE", "DEL DOOM.TXT", "ZEPH.BAT"}},
        {"four files, another viewer",
         "ALL.ZIP",
         {"A.TXT", "B.TXT", "C.TXT", "D.TXT"},
         "LIST",
         {"PKUNZIP D:\\SOLVES\\ALL. A.TXT", "PKUNZIP D:\\SOLVES\\ALL. B.TXT", "PKUNZIP D:\\SOLVES\\ALL. C.TXT",
          "PKUNZIP D:\\SOLVES\\ALL. D.TXT", "LIST A.TXT ", "LIST B.TXT ", "LIST C.TXT ", "LIST D.TXT ", "DEL A.TXT",
          "DEL B.TXT", "DEL C.TXT", "DEL D.TXT", "ZEPH.BAT"}},
        {"type in lower case with blanks is TYPE, written as stored",
         "hints.zip",
         {"X.TXT", "", "Z.TXT"},
         "type  ",
         {"PKUNZIP D:\\SOLVES\\hints. X.TXT", "PKUNZIP D:\\SOLVES\\hints. Z.TXT", "type   X.TXT |MORE",
          "type   Z.TXT |MORE", "DEL X.TXT", "DEL Z.TXT", "ZEPH.BAT"}},
        {"a plain file deletes nothing", "CHEATS.TXT", {""}, "TYPE", {"TYPE CHEATS.TXT |MORE", "ZEPH.BAT"}},
        {"nor with names in its fields",
         "CHEATS.TXT",
         {"DRIVES.DAT", "ZEPH.HLP"},
         "TYPE",
         {"TYPE CHEATS.TXT |MORE", "ZEPH.BAT"}},
    };
    for (const SolutionCase& c : cases) {
        State s;
        s.settings.setCdRoot("D:\\");
        s.settings.setUnpacker("PKUNZIP");
        s.settings.setViewer(c.viewer);
        s.archiveName = c.archive;
        s.launch.archiveStem = c.archive.substr(0, c.archive.size() - 3);
        for (std::size_t k = 0; k < c.names.size(); ++k) s.launch.extractName[k + 1] = c.names[k];
        EXPECT_EQ(buildSolutionScript(s), c.expected) << c.name;
    }
}

TEST(SolutionScript, WritesPlayitAndEndsAtOnce) {
    MenuHarness h;
    h.state.archiveName = "HINTS.ZIP";
    h.state.launch.archiveStem = "HINTS.";
    h.state.launch.extractName[1] = "DOOM.TXT";
    h.screen.moveCursor(5, 5);
    h.screen.writeText("picker screen");
    try {
        writeSolutionScript(h.ctx);
        FAIL();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(h.dir.read("PLAYIT.BAT"),
              "PKUNZIP D:\\SOLVES\\HINTS. DOOM.TXT\r\nTYPE DOOM.TXT |MORE\r\nDEL DOOM.TXT\r\nZEPH.BAT\r\n");
    std::string why;
    const std::optional<LaunchRecord> record = parseLaunchRecord(h.dir.read("ZEPHLAST.INI"), why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->kind, LaunchKind::Solution);
    EXPECT_EQ(record->archive, "SOLVES\\HINTS.ZIP");
    EXPECT_EQ(h.screen.rowBytes(5).substr(4, 13), "picker screen") << "the screen is left as it was";
}

}  // namespace
}  // namespace zeph
