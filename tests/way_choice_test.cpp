// Which way a mission plays when the game is left to auto: a port needs a window to show, and
// when neither a port nor DOSBox can play, the one line says why for both.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "cd_fixture.hpp"
#include "level_archives.hpp"
#include "run/iwad_search.hpp"
#include "run/native_run.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using run::PlayWay;
using run::Purpose;
using run::RunSettings;

void program(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
}

// A scratch world: ports on PATH, DOOM II's IWAD and no HERETIC one where the ports look, a
// folder of DOS games and a DOSBox program.
struct World {
    test::TempDir dir;
    ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    ScopedEnv home{"HOME", dir.path().string()};
    ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", (dir.path() / "shared").string()};
    ScopedEnv wadDir{"DOOMWADDIR", (dir.path() / "iwads").string()};
    ScopedEnv wadPath{"DOOMWADPATH", std::nullopt};
    World() {
        program(dir.path() / "bin/crispy-doom");
        program(dir.path() / "bin/crispy-heretic");
        program(dir.path() / "dosbox");
        fs::create_directories(dir.path() / "dos");
        fs::create_directories(dir.path() / "iwads");
        std::ofstream(dir.path() / "iwads/doom2.wad") << levels::wadOf("IWAD", {{"MAP01", ""}});
    }
    LaunchRecord mission(const std::string& game) const {
        LaunchRecord record;
        record.id = "1";
        record.game = game;
        record.gameFolder = "C:\\" + game;
        record.archive = game + "\\CANYON.ZIP";
        record.files = {"CANYON.WAD"};
        return record;
    }
    RunSettings settings(bool dosbox, bool headless) const {
        RunSettings settings;
        if (dosbox) settings.cDrive = dir.path() / "dos";
        settings.dosbox = (dir.path() / "dosbox").string();
        settings.headless = headless;
        return settings;
    }
};

TEST(WayChoice, AutoPlaysInDosboxWithoutAWindowAndGivesBothReasonsWhenNeitherWayCan) {
    World world;
    if (run::findIwad(*gameRowNamed("HERETIC"), run::iwadFolders(std::nullopt))) {
        GTEST_SKIP() << "this machine has a HERETIC IWAD where the ports look";
    }
    const struct {
        const char* name;
        const char* game;
        bool dosbox, headless, display;
        Purpose purpose;
        PlayWay way;
        bool plan;
        std::vector<const char*> reasons;  // each in the one line
    } cases[] = {
        {"a window and a port", "DOOM2", true, false, true, Purpose::Play, PlayWay::Native, true, {}},
        {"headless", "DOOM2", true, true, true, Purpose::Play, PlayWay::Dosbox, false, {}},
        {"no graphical session", "DOOM2", true, false, false, Purpose::Play, PlayWay::Dosbox, false, {}},
        {"headless, DOSBox not set up",
         "DOOM2",
         false,
         true,
         true,
         Purpose::Play,
         PlayWay::Native,
         false,
         {"neither way plays DOOM2", "in a port, display = headless (or --headless) asks for no window",
          "in DOSBox, c_drive is not set"}},
        {"no session, DOSBox not set up",
         "DOOM2",
         false,
         false,
         false,
         Purpose::Play,
         PlayWay::Native,
         false,
         {"neither DISPLAY nor WAYLAND_DISPLAY is set", "c_drive is not set"}},
        {"a cleanup needs no window", "DOOM2", false, true, false, Purpose::CleanUp, PlayWay::Native, true, {}},
        {"HERETIC without its IWAD", "HERETIC", true, false, true, Purpose::Play, PlayWay::Dosbox, false, {}},
        {"HERETIC without its IWAD or DOSBox",
         "HERETIC",
         false,
         false,
         true,
         Purpose::Play,
         PlayWay::Native,
         false,
         {"neither way plays HERETIC", "in a port, no HERETIC IWAD (heretic.wad) found", "put yours in",
          "in DOSBox, c_drive is not set: set it in zeph-run.conf"}},
        {"HERETIC's cleanup without its IWAD or DOSBox",
         "HERETIC",
         false,
         false,
         true,
         Purpose::CleanUp,
         PlayWay::Native,
         false,
         {"no HERETIC IWAD", "c_drive is not set"}},
    };
    for (const auto& c : cases) {
        const ScopedEnv display("DISPLAY", c.display ? std::optional<std::string>(":0") : std::nullopt);
        const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        const run::WayChosen chosen =
            run::chooseWay(world.mission(c.game), world.settings(c.dosbox, c.headless), run::Forced::None, c.purpose);
        EXPECT_EQ(chosen.way, c.way) << c.name << ": " << chosen.why;
        EXPECT_EQ(chosen.plan.has_value(), c.plan) << c.name << ": " << chosen.why;
        for (const char* reason : c.reasons)
            EXPECT_NE(chosen.why.find(reason), std::string::npos) << c.name << ": " << chosen.why;
        EXPECT_EQ(chosen.why.find('\n'), std::string::npos) << c.name << ": one line";
        if (c.reasons.empty() && chosen.way == PlayWay::Dosbox) {
            EXPECT_EQ(chosen.why, "") << c.name;
        }
    }
}

TEST(WayChoice, WhatDosboxLacksIsSaidWithWhatToSet) {
    World world;
    const ScopedEnv display("DISPLAY", std::nullopt);
    RunSettings settings = world.settings(true, true);
    settings.cDrive = world.dir.path() / "gone";
    EXPECT_NE(run::chooseWay(world.mission("DOOM2"), settings, run::Forced::None)
                  .why.find("c_drive " + settings.cDrive.string() + " is not a folder"),
              std::string::npos);
    settings = world.settings(true, true);
    settings.dosbox = "no-such-dosbox";
    const std::string why = run::chooseWay(world.mission("DOOM2"), settings, run::Forced::None).why;
    EXPECT_NE(why.find("there is no program 'no-such-dosbox': install DOSBox (apt-get install dosbox) or set dosbox"),
              std::string::npos)
        << why;
}

TEST(WayChoice, APortAskedForIsTakenWithoutAWindowAndSaysWhatItLacks) {
    World world;
    const ScopedEnv display("DISPLAY", std::nullopt);
    // Set in zeph-run.conf, the port is the user's way: it says for itself that it has no display.
    RunSettings settings = world.settings(true, true);
    settings.doomPort = (world.dir.path() / "bin/crispy-doom").string();
    run::WayChosen chosen = run::chooseWay(world.mission("DOOM2"), settings, run::Forced::None);
    EXPECT_EQ(chosen.way, PlayWay::Native);
    EXPECT_TRUE(chosen.plan);
    settings.doomPort = (world.dir.path() / "bin/gone").string();
    chosen = run::chooseWay(world.mission("DOOM2"), settings, run::Forced::None);
    EXPECT_EQ(chosen.way, PlayWay::Native);
    EXPECT_NE(chosen.why.find("(doom_port) is not there"), std::string::npos) << chosen.why;
    EXPECT_EQ(chosen.why.find("DOSBox"), std::string::npos) << "DOSBox is not the way asked for: " << chosen.why;

    chosen = run::chooseWay(world.mission("DOOM2"), world.settings(false, true), run::Forced::Native);
    EXPECT_EQ(chosen.way, PlayWay::Native);
    EXPECT_TRUE(chosen.plan) << "--native: " << chosen.why;
    EXPECT_EQ(run::chooseWay(world.mission("DOOM2"), world.settings(false, false), run::Forced::Dosbox).way,
              PlayWay::Dosbox);
}

}  // namespace
}  // namespace zeph
