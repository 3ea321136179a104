// Which way a mission plays when the game is left to auto: a port needs a window to show, and
// when neither a port nor DOSBox can play, the one line says why for both.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "cd_fixture.hpp"
#include "level_archives.hpp"
#include "run/iwad_search.hpp"
#include "run/way_choice.hpp"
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
        record.game = zeph::gameRowNamed(game);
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

// Chooses the way for game with DISPLAY set or not, WAYLAND_DISPLAY unset.
run::WayChosen chosenFor(const World& world, const std::string& game, bool dosbox, bool headless, bool display,
                         Purpose purpose) {
    const ScopedEnv session("DISPLAY", display ? std::optional<std::string>(":0") : std::nullopt);
    const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    return run::chooseWay(world.mission(game), world.settings(dosbox, headless), run::Forced::None, purpose);
}

bool hasHereticIwad() { return run::findIwad(*gameRowNamed("HERETIC"), run::iwadFolders(std::nullopt)).has_value(); }

TEST(WayChoice, AutoPlaysInDosboxWhenNoPortsWindowCanOpen) {
    World world;
    const struct {
        const char* name;
        const char* game;
        bool headless, display;
        Purpose purpose;
        PlayWay way;
    } cases[] = {
        {"a window, a port and an IWAD", "DOOM2", false, true, Purpose::Play, PlayWay::Native},
        {"headless", "DOOM2", true, true, Purpose::Play, PlayWay::Dosbox},
        {"no graphical session", "DOOM2", false, false, Purpose::Play, PlayWay::Dosbox},
        {"a cleanup, which needs no window", "DOOM2", true, false, Purpose::CleanUp, PlayWay::Native},
        {"HERETIC without its IWAD", "HERETIC", false, true, Purpose::Play, PlayWay::Dosbox},
    };
    for (const auto& c : cases) {
        if (std::string(c.game) == "HERETIC" && hasHereticIwad()) continue;
        const run::WayChosen chosen = chosenFor(world, c.game, true, c.headless, c.display, c.purpose);
        EXPECT_EQ(chosen.way, c.way) << c.name << ": " << chosen.why;
        EXPECT_EQ(chosen.plan.has_value(), c.way == PlayWay::Native) << c.name << ": " << chosen.why;
        EXPECT_EQ(chosen.why, "") << c.name;
    }
}

TEST(WayChoice, WhenNeitherWayCanPlayOneLineGivesBothReasons) {
    World world;
    if (hasHereticIwad()) GTEST_SKIP() << "this machine has a HERETIC IWAD where the ports look";
    const struct {
        const char* name;
        const char* game;
        bool headless, display;
        Purpose purpose;
        const char *port, *dosbox;  // the start of each reason
    } cases[] = {
        {"headless", "DOOM2", true, true, Purpose::Play, "display = headless (or --headless) asks for no window",
         "c_drive is not set"},
        {"no graphical session", "DOOM2", false, false, Purpose::Play, "there is no display for its window",
         "c_drive is not set"},
        {"HERETIC without its IWAD", "HERETIC", false, true, Purpose::Play,
         "no HERETIC IWAD (heretic.wad) found, and HERETIC has no free one: put yours in",
         "c_drive is not set: set it"},
        {"HERETIC's cleanup", "HERETIC", false, true, Purpose::CleanUp, "no HERETIC IWAD", "c_drive is not set"},
    };
    for (const auto& c : cases) {
        const run::WayChosen chosen = chosenFor(world, c.game, false, c.headless, c.display, c.purpose);
        EXPECT_EQ(chosen.way, PlayWay::Native) << c.name << ": native, for cleanup to remove what is unpacked";
        EXPECT_FALSE(chosen.plan) << c.name;
        const std::string start = "neither way plays " + std::string(c.game) + ": in a port, " + c.port;
        EXPECT_EQ(chosen.why.rfind(start, 0), 0u) << c.name << ": " << chosen.why;
        EXPECT_NE(chosen.why.find(std::string("; in DOSBox, ") + c.dosbox), std::string::npos)
            << c.name << ": " << chosen.why;
        EXPECT_EQ(chosen.why.find('\n'), std::string::npos) << c.name << ": one line";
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
