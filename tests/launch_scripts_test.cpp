#include <gtest/gtest.h>

#include "utility/launch_record.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "catalogue_lines.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "screen_fixture.hpp"
#include "utility/dos_error.hpp"

namespace zeph {
namespace {

using test::MenuHarness;
using Lines = std::vector<std::string>;

// A pick's request; the scripts it gives are in tests/golden/launch/GOLDEN.txt.
struct LaunchCase {
    const char* golden = "";
    int game = 0;
    std::string cdDir{}, groupDir{}, stem{};
    Lines names{};
    std::string soundStem{}, soundDir{}, soundFile{}, musicStem{}, musicDir{}, musicFile{};
    std::string gamePath{};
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
    r.line.stem = c.stem;
    for (std::size_t k = 0; k < c.names.size(); ++k) r.line.files[k + 1] = c.names[k];
    r.line.sound.stem = c.soundStem;
    r.line.sound.folder = c.soundDir;
    r.line.sound.file = c.soundFile;
    r.line.music.stem = c.musicStem;
    r.line.music.folder = c.musicDir;
    r.line.music.file = c.musicFile;
    return s;
}

// The three batch files one after the other, each under its name, a line of the file a line here.
std::string scriptsText(const LaunchScripts& scripts) {
    std::string text;
    const std::pair<const char*, const Lines*> files[] = {
        {"PLAYIT.BAT", &scripts.playit}, {"RUNME.BAT", &scripts.runme}, {"CLEANUP.BAT", &scripts.cleanup}};
    for (const auto& [name, lines] : files) {
        text += std::string("==== ") + name + "\n";
        for (const std::string& line : *lines) text += line + "\n";
    }
    return text;
}

// Each game's scripts, compared whole with what was read and checked by eye once.
TEST(LaunchScripts, EveryGameLineForLine) {
    // clang-format off
    const LaunchCase cases[] = {
        {.golden = "doom_one_file", .game = 1, .cdDir = "DOOM\\", .groupDir = "WADS-A-C\\", .stem = "ABYSSAL.",
         .names = {"ABYSSAL.WAD"},
         .gamePath = "C:\\DOOM"},
        {.golden = "doom2_both_add_ons", .game = 2, .cdDir = "DOOM2\\", .groupDir = "COMBOS\\", .stem = "PACK.",
         .names = {"A.WAD", "B.WAD", "", "D.WAD"},
         .soundStem = "BOOM.",  .soundDir = "SOUNDS\\D2", .soundFile = "BOOM.WAD",
         .musicStem = "TUNES.", .musicDir = "MUSIC",      .musicFile = "TUNES.WAD",
         .gamePath = "E:\\GAMES\\DOOM2"},
        // A DUMMY add-on is unpacked but not deleted; a DUMMY. one is deleted.
        {.golden = "doom_dummy_music", .game = 1, .cdDir = "DOOM\\", .groupDir = "WADS-1-9\\", .stem = "X.",
         .names = {"X.WAD"},
         .musicStem = "DUMMY",  .musicDir = "MUSIC",      .musicFile = "SILENT.WAD",
         .gamePath = "C:\\DOOM"},
        {.golden = "doom2_dummy_sound", .game = 2, .cdDir = "DOOM2\\", .groupDir = "WADS-1-9\\", .stem = "X.",
         .names = {"X.WAD"},
         .soundStem = "DUMMY",  .soundDir = "SOUNDS",     .soundFile = "HUSH.WAD",
         .musicStem = "DUMMY.", .musicDir = "MUSIC",      .musicFile = "TUNE.WAD",
         .gamePath = "C:\\DOOM2"},
        {.golden = "wolf", .game = 5, .cdDir = "WOLF\\", .stem = "NAZI.",
         .names = {"GAMEMAPS.WL6", "MAPHEAD.WL6"},
         .gamePath = "C:\\WOLF3D"},
        {.golden = "spear_in_a_root_directory", .game = 6, .cdDir = "SPEAR\\", .stem = "SOD.",
         .names = {"GAMEMAPS.SOD", "MAPHEAD.SOD", "AUDIOT.SOD"},
         .gamePath = "C:\\"},
        {.golden = "triad_folder_with_trailing_blanks", .game = 3, .cdDir = "TRIAD\\", .stem = "ROTT.",
         .names = {"ROTTMAP.RTL"},
         .gamePath = "C:\\ROTT  "},
        {.golden = "descent_no_file_argument", .game = 4, .cdDir = "DESCENT\\", .stem = "LUNA.",
         .names = {"LUNA.HOG", "LUNA.MSN"},
         .gamePath = "C:\\DESCENT"},
        {.golden = "heretic_empty_first_name", .game = 7, .cdDir = "HERETIC\\", .stem = "H.",
         .names = {"", "B.WAD"},
         .gamePath = "C:\\HERETIC"},
    };
    // clang-format on
    for (const LaunchCase& c : cases) {
        const State s = stateFor(c);
        const std::string text = scriptsText(buildLaunchScripts(s, s.launch));
        EXPECT_TRUE(test::matchesGoldenText(text, std::string("launch/") + c.golden)) << c.golden;
    }
}

// The writer only writes: what comes after it is the caller's.
TEST(LaunchScripts, WritesTheFilesWithCrLfAndLeavesTheScreen) {
    MenuHarness h;
    h.dir.write("PLAYIT.BAT", "old");
    h.state.launch.line.archive = "LUNA.ZIP";
    LaunchRequest& r = h.state.launch;
    r.game = &gameRow(4);
    r.gameCdDir = "DESCENT\\";
    r.line.stem = "LUNA.";
    r.line.files[1] = "LUNA.HOG";
    h.screen.moveCursor(5, 5);
    h.screen.writeText("picker screen");
    writeLaunchScripts(h.ctx, h.state.launch);
    const LaunchScripts expected = buildLaunchScripts(h.state, h.state.launch);
    EXPECT_EQ(h.dir.read("PLAYIT.BAT"), test::crlf(expected.playit));
    EXPECT_EQ(h.dir.read("RUNME.BAT"), test::crlf(expected.runme));
    EXPECT_EQ(h.dir.read("CLEANUP.BAT"), test::crlf(expected.cleanup));
    std::string why;
    const std::optional<LaunchRecord> record = parseLaunchRecord(h.dir.read("ZEPHLAST.INI"), why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->archive, "DESCENT\\LUNA.ZIP");
    EXPECT_EQ(record->files, std::vector<std::string>{"LUNA.HOG"});
    EXPECT_EQ(h.screen.rowBytes(5).substr(4, 13), "picker screen");
    EXPECT_EQ(h.screen.renderText().find("PLAYIT"), std::string::npos) << "no closing text";
}

// A script the user made read-only (DOS's read-only attribute) is kept, and nothing is written.
TEST(LaunchScripts, AReadOnlyScriptIsLeftAloneAndNothingIsWritten) {
    struct Case {
        const char* file;
        void (*write)(Context&);
    };
    const Case cases[] = {
        {"PLAYIT.BAT", [](Context& ctx) { writeLaunchScripts(ctx, ctx.state.launch); }},
        {"RUNME.BAT", [](Context& ctx) { writeLaunchScripts(ctx, ctx.state.launch); }},
        {"CLEANUP.BAT", [](Context& ctx) { writeLaunchScripts(ctx, ctx.state.launch); }},
        {"PLAYIT.BAT", [](Context& ctx) { writeSolutionScript(ctx, ctx.state.launch.line); }},
        {"PLAYIT.BAT", [](Context& ctx) { writeExitScript(ctx); }},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write(c.file, "the user's own");
        ::chmod((h.dir.path() / c.file).c_str(), 0444);
        h.state.launch.line.archive = "LUNA.ZIP";
        h.state.launch.game = &gameRow(4);
        h.state.launch.line.stem = "LUNA.";
        h.state.launch.line.files[1] = "LUNA.HOG";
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
        r.line.stem = "PACK.";
        h.state.launch.line.archive = "PACK.ZIP";
        for (int k = 1; k <= names; ++k)
            r.line.files[static_cast<std::size_t>(k)] = "LEVELNO" + std::to_string(k % 10) + ".WAD";
        writeLaunchScripts(h.ctx, h.state.launch);
        return std::make_pair(buildLaunchScripts(h.state, h.state.launch),
                              h.dir.has("ZEPHARGS.RSP") ? h.dir.read("ZEPHARGS.RSP") : "");
    };
    const auto [fits, noFile] = launch(9, "DOOM2");  // 123 characters
    EXPECT_TRUE(fits.responseFile.empty());
    EXPECT_EQ(noFile, "");
    EXPECT_EQ(fits.runme[0].substr(0, 12), "DOOM2 -FILE ");
    EXPECT_EQ(fits.playit[3], "C:") << "no copy of a response file";

    const auto [ten, file] = launch(10, "DOOM2");  // 136 characters
    std::string list;
    for (int k = 1; k <= 10; ++k) list += " LEVELNO" + std::to_string(k % 10) + ".WAD";
    EXPECT_EQ(file, "-FILE" + list + "\r\n");
    EXPECT_EQ(ten.runme[0], "DOOM2 @ZEPHARGS.RSP");
    EXPECT_EQ(ten.playit[1], "COPY CLEANUP.BAT C:\\DOOM2");
    EXPECT_EQ(ten.playit[2], "COPY RUNME.BAT C:\\DOOM2");
    EXPECT_EQ(ten.playit[3], "COPY ZEPHARGS.RSP C:\\DOOM2");
    EXPECT_EQ(ten.playit[4], "C:") << "copied before the game's drive is the current one";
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
        {"path in a file name", [](State& s) { s.launch.line.files[2] = "..\\AUTOEXEC.BAT"; }},
        {"wildcard", [](State& s) { s.launch.line.files[1] = "*.*"; }},
        {"redirection", [](State& s) { s.launch.line.files[1] = "A>B"; }},
        {"pipe in the archive", [](State& s) { s.launch.line.archive = "X|DEL.ZIP"; }},
        {"percent", [](State& s) { s.launch.line.files[3] = "%PATH%"; }},
        {"blank", [](State& s) { s.launch.line.files[1] = "A B"; }},
        {"drive in a folder",
         [](State& s) {
             s.launch.line.sound.file = "S.WAD";
             s.launch.line.sound.archive = "S.ZIP";
             s.launch.line.sound.stem = "S.";
             s.launch.line.sound.folder = "C:\\X";
         }},
        {"dot dot in a folder",
         [](State& s) {
             s.launch.line.music.file = "M.WAD";
             s.launch.line.music.archive = "M.ZIP";
             s.launch.line.music.stem = "M.";
             s.launch.line.music.folder = "MUSIC\\..";
         }},
        {"long name", [](State& s) { s.launch.line.files[1] = "TOOLONGNAME.WAD"; }},
        // DOS runs DOOM2.COM before DOOM2.EXE, and an unpacked RUNME.BAT replaces ours.
        {"a program beside the game", [](State& s) { s.launch.line.files[2] = "DOOM.COM"; }},
        {"a program in lower case", [](State& s) { s.launch.line.files[1] = "setup.exe"; }},
        {"a driver", [](State& s) { s.launch.line.files[4] = "HIMEM.SYS"; }},
        {"a program information file", [](State& s) { s.launch.line.files[10] = "DOOM.PIF"; }},
        {"our RUNME.BAT", [](State& s) { s.launch.line.files[3] = "RUNME.BAT"; }},
        {"our response file", [](State& s) { s.launch.line.files[5] = "zephargs.rsp"; }},
        {"our settings", [](State& s) { s.launch.line.files[1] = "DRIVES.DAT"; }},
        {"a catalogue", [](State& s) { s.launch.line.files[6] = "DOOM2A-C.DAT"; }},
        {"the save folder", [](State& s) { s.launch.line.files[2] = "ZEPHDSG"; }},
        {"a tag file", [](State& s) { s.launch.line.files[2] = "KEPT.TAG"; }},
        {"a map backup", [](State& s) { s.launch.line.files[2] = "GAMEMAPS.ZB6"; }},
        {"a memory driver's device", [](State& s) { s.launch.line.archive = "EMMXXXX0.ZIP"; }},
        {"the CD-ROM driver's device", [](State& s) { s.launch.line.archive = "MSCD001.ZIP"; }},
        {"a batch file as the archive", [](State& s) { s.launch.line.archive = "GO.BAT"; }},
        {"a program as the sound",
         [](State& s) {
             s.launch.line.sound.file = "DOOM.EXE";
             s.launch.line.sound.archive = "S.ZIP";
             s.launch.line.sound.stem = "S.";
             s.launch.line.sound.folder = "SOUNDS";
         }},
        {"a device as the music archive",
         [](State& s) {
             s.launch.line.music.file = "M.WAD";
             s.launch.line.music.archive = "MSCD001.ZIP";
             s.launch.line.music.stem = "MSCD001.";
             s.launch.line.music.folder = "MUSIC";
         }},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.launch.line.archive = "OK.ZIP";
        h.state.launch.game = &gameRow(1);
        h.state.launch.line.files[1] = "OK.WAD";
        c.spoil(h.state);
        try {
            writeLaunchScripts(h.ctx, h.state.launch);
            ADD_FAILURE() << c.what;
        } catch (const DosFailure& failure) {
            EXPECT_EQ(failure.code(), 52) << c.what;
        }
        EXPECT_TRUE(h.dir.names().empty()) << c.what;
    }
}

struct SolutionCase {
    const char* name = "";
    std::string archive{};
    Lines names{};
    std::string viewer{};
    Lines expected{};
};

TEST(SolutionScript, ArchiveAndPlainFileCases) {
    const SolutionCase cases[] = {
        {.name = "one file, TYPE",
         .archive = "HINTS.ZIP",
         .names = {"DOOM.TXT"},
         .viewer = "TYPE",
         .expected = {"PKUNZIP D:\\SOLVES\\HINTS. DOOM.TXT", "TYPE DOOM.TXT |MORE", "DEL DOOM.TXT", "ZEPH.BAT"}},
        {.name = "four files, another viewer",
         .archive = "ALL.ZIP",
         .names = {"A.TXT", "B.TXT", "C.TXT", "D.TXT"},
         .viewer = "LIST",
         .expected = {"PKUNZIP D:\\SOLVES\\ALL. A.TXT", "PKUNZIP D:\\SOLVES\\ALL. B.TXT",
                      "PKUNZIP D:\\SOLVES\\ALL. C.TXT", "PKUNZIP D:\\SOLVES\\ALL. D.TXT", "LIST A.TXT ", "LIST B.TXT ",
                      "LIST C.TXT ", "LIST D.TXT ", "DEL A.TXT", "DEL B.TXT", "DEL C.TXT", "DEL D.TXT", "ZEPH.BAT"}},
        {.name = "type in lower case with blanks is TYPE, written as stored",
         .archive = "hints.zip",
         .names = {"X.TXT", "", "Z.TXT"},
         .viewer = "type  ",
         .expected = {"PKUNZIP D:\\SOLVES\\hints. X.TXT", "PKUNZIP D:\\SOLVES\\hints. Z.TXT", "type   X.TXT |MORE",
                      "type   Z.TXT |MORE", "DEL X.TXT", "DEL Z.TXT", "ZEPH.BAT"}},
        {.name = "a plain file deletes nothing",
         .archive = "CHEATS.TXT",
         .names = {""},
         .viewer = "TYPE",
         .expected = {"TYPE CHEATS.TXT |MORE", "ZEPH.BAT"}},
        {.name = "nor with names in its fields",
         .archive = "CHEATS.TXT",
         .names = {"DRIVES.DAT", "ZEPH.HLP"},
         .viewer = "TYPE",
         .expected = {"TYPE CHEATS.TXT |MORE", "ZEPH.BAT"}},
    };
    for (const SolutionCase& c : cases) {
        State s;
        s.settings.setCdRoot("D:\\");
        s.settings.setUnpacker("PKUNZIP");
        s.settings.setViewer(c.viewer);
        s.launch.line.archive = c.archive;
        s.launch.line.stem = c.archive.substr(0, c.archive.size() - 3);
        for (std::size_t k = 0; k < c.names.size(); ++k) s.launch.line.files[k + 1] = c.names[k];
        EXPECT_EQ(buildSolutionScript(s, s.launch.line), c.expected) << c.name;
    }
}

TEST(SolutionScript, WritesPlayitAndTheRecordAndLeavesTheScreen) {
    MenuHarness h;
    h.state.launch.line.archive = "HINTS.ZIP";
    h.state.launch.line.stem = "HINTS.";
    h.state.launch.line.files[1] = "DOOM.TXT";
    h.screen.moveCursor(5, 5);
    h.screen.writeText("picker screen");
    writeSolutionScript(h.ctx, h.state.launch.line);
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
