// Where zeph-run finds a mission's IWAD: the folders the ports search, in their order; an IWAD
// set in zeph-run.conf, taken as it is or refused with one line; and a port set by its bare name,
// found where the automatic search looks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cd_fixture.hpp"
#include "collection/collection_files.hpp"
#include "level_archives.hpp"
#include "run/iwad_search.hpp"
#include "run/native_play.hpp"
#include "run/run_settings.hpp"
#include "test_support.hpp"
#include "utility/printable.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

std::string iwadOf(const std::vector<std::string>& maps, const std::string& kind = "IWAD") {
    levels::Lumps lumps;
    for (const std::string& map : maps) lumps.emplace_back(map, "");
    return levels::wadOf(kind, lumps);
}

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The environment the IWAD folders come from, with none of the machine's own: a scratch HOME,
// no DOOMWADDIR, DOOMWADPATH or XDG_DATA_HOME, XDG_DATA_DIRS unset until a test sets it.
struct IwadEnvironment {
    test::TempDir dir;
    fs::path home = dir.path() / "home";
    ScopedEnv wadDir{"DOOMWADDIR", std::nullopt};
    ScopedEnv wadPath{"DOOMWADPATH", std::nullopt};
    ScopedEnv dataHome{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv homeSet{"HOME", home.string()};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", std::nullopt};
};

// Steam's folders of the classic games, in the order the ports search them.
std::vector<fs::path> steamFolders(const fs::path& home) {
    const fs::path common = home / ".steam/root/steamapps/common";
    return {common / "Doom 2/base",
            common / "Doom 2/finaldoombase",
            common / "Master Levels of Doom/doom2",
            common / "Ultimate Doom/base",
            common / "Final Doom/base",
            common / "DOOM 3 BFG Edition/base/wads",
            common / "Heretic Shadow of the Serpent Riders/base"};
}

std::vector<fs::path> dataFolders(const std::vector<fs::path>& dirs) {
    std::vector<fs::path> folders;
    folders.reserve(2 * dirs.size());
    for (const fs::path& dir : dirs) folders.push_back(dir / "games/doom");
    for (const fs::path& dir : dirs) folders.push_back(dir / "games/doom3bfg/base/wads");
    return folders;
}

std::vector<fs::path> joined(std::vector<fs::path> first, const std::vector<fs::path>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(IwadFolders, TheDataFoldersOfXdgDataDirsReplaceTheFixedOnesAndSteamComesLast) {
    IwadEnvironment env;
    const fs::path user = env.home / ".local/share/games/doom";
    const std::vector<fs::path> usual = dataFolders({"/usr/local/share", "/usr/share"});
    const std::vector<fs::path> steam = steamFolders(env.home);
    const struct {
        const char* what;
        std::optional<std::string> dataDirs;
        std::optional<std::string> home;
        std::vector<fs::path> folders;
    } cases[] = {
        {"unset", std::nullopt, env.home.string(), joined(joined({user}, usual), steam)},
        {"empty", "", env.home.string(), joined(joined({user}, usual), steam)},
        {"two folders", "/d1:/d2/", env.home.string(), joined(joined({user}, dataFolders({"/d1", "/d2/"})), steam)},
        {"relative and empty entries passed over", "share::./x:/d1", env.home.string(),
         joined(joined({user}, dataFolders({"/d1"})), steam)},
        {"only relative entries", "share:.", env.home.string(), joined(joined({user}, usual), steam)},
        {"a relative HOME", "/d1", "home", dataFolders({"/d1"})},
        {"no HOME", std::nullopt, std::nullopt, usual},
    };
    for (const auto& c : cases) {
        const ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(run::iwadFolders(std::nullopt), c.folders) << c.what;
    }
    const ScopedEnv dataHome("XDG_DATA_HOME", (env.dir.path() / "data").string());
    const ScopedEnv dataDirs("XDG_DATA_DIRS", "/d1");
    EXPECT_EQ(run::iwadFolders(env.dir.path() / "dos"),
              joined(joined({env.dir.path() / "dos", env.dir.path() / "data/games/doom"}, dataFolders({"/d1"})), steam))
        << "the DOS game's folder, then the user's data folder, before the system's";
}

// A file below the scratch folder, and the maps of its directory.
struct Placed {
    std::string file;
    std::vector<std::string> maps;
};
const std::string kSteam = "home/.steam/root/steamapps/common/";
const std::vector<std::string> kEpisodeMaps = {"E1M1", "E2M1"}, kDoom2Maps = {"MAP01"};

const struct {
    const char* what;
    const char* game;
    std::vector<Placed> files;
    std::string found;  // empty for none
} kSearches[] = {
    {"every data folder's games/doom before a DOOM 3 BFG folder",
     "DOOM2",
     {{"d1/games/doom3bfg/base/wads/DOOM2.WAD", kDoom2Maps}, {"d2/games/doom/doom2.wad", kDoom2Maps}},
     "d2/games/doom/doom2.wad"},
    {"the data folders before Steam's",
     "DOOM",
     {{kSteam + "Ultimate Doom/base/DOOM.WAD", kEpisodeMaps}, {"d2/games/doom3bfg/base/wads/DOOM.WAD", kEpisodeMaps}},
     "d2/games/doom3bfg/base/wads/DOOM.WAD"},
    {"Steam's in its order",
     "DOOM",
     {{kSteam + "DOOM 3 BFG Edition/base/wads/DOOM.WAD", kEpisodeMaps},
      {kSteam + "Ultimate Doom/base/DOOM.WAD", kEpisodeMaps}},
     kSteam + "Ultimate Doom/base/DOOM.WAD"},
    {"the game's own in Steam before Freedoom's in a data folder",
     "DOOM2",
     {{"d1/games/doom/freedoom2.wad", kDoom2Maps}, {kSteam + "Doom 2/base/DOOM2.WAD", kDoom2Maps}},
     kSteam + "Doom 2/base/DOOM2.WAD"},
    {"HERETIC from Steam",
     "HERETIC",
     {{kSteam + "Heretic Shadow of the Serpent Riders/base/HERETIC.WAD", kEpisodeMaps}},
     kSteam + "Heretic Shadow of the Serpent Riders/base/HERETIC.WAD"},
    {"Steam's shareware HERETIC is no full game",
     "HERETIC",
     {{kSteam + "Heretic Shadow of the Serpent Riders/base/heretic.wad", {"E1M1"}}},
     ""},
};

TEST(IwadSearch, FindsTheGamesOwnIwadInTheDataFoldersThenInSteamsInThePortsOrder) {
    for (const auto& c : kSearches) {
        IwadEnvironment env;
        const ScopedEnv dataDirs("XDG_DATA_DIRS",
                                 (env.dir.path() / "d1").string() + ":" + (env.dir.path() / "d2").string());
        for (const Placed& placed : c.files) put(env.dir.path() / placed.file, iwadOf(placed.maps));
        const std::optional<fs::path> found = run::findIwad(*gameRowNamed(c.game), run::iwadFolders(std::nullopt));
        EXPECT_EQ(found, c.found.empty() ? std::nullopt : std::optional(env.dir.path() / c.found)) << c.what;
    }
}

// A settings file of the CD-ROM and one more line, read in a scratch collection.
struct IwadSettings {
    IwadEnvironment env;
    fs::path collection = env.dir.path() / "collection";
    fs::path iwads = env.dir.path() / "iwads";

    IwadSettings() {
        fs::create_directories(collection / "cd");
        put(iwads / "tnt.wad", iwadOf({"MAP01", "MAP02"}));
        put(iwads / "doom.wad", iwadOf({"E1M1", "E2M1", "E3M1"}));
        put(iwads / "heretic1.wad", iwadOf({"E1M1", "E1M2"}));
        put(iwads / "level.wad", iwadOf({"MAP01"}, "PWAD"));
        put(env.home / "games/HERETIC.WAD", iwadOf({"E1M1", "E2M1"}));
        put(collection / "iwads/tnt.wad", iwadOf({"MAP01"}));
    }
    run::RunSettings read(const std::string& line) const {
        put(collection / "zeph-run.conf", "cdrom = cd\n" + line + "\n");
        return run::readRunSettings(collection / "zeph-run.conf", collection);
    }
};

TEST(IwadSettings, ASetIwadIsAWholePathToTheFullGameOrRefusedInOneLine) {
    IwadSettings s;
    const std::string iwads = s.iwads.string();
    const struct {
        const char* what;
        std::string line;
        const char* game;
        std::string taken;    // the IWAD set for game; empty for none
        std::string refusal;  // empty when the line is taken
    } cases[] = {
        {"a whole path", "doom2_iwad = " + iwads + "/tnt.wad", "DOOM2", iwads + "/tnt.wad", ""},
        {"from home", "heretic_iwad = ~/games/HERETIC.WAD", "HERETIC", (s.env.home / "games/HERETIC.WAD").string(), ""},
        {"empty: searched for", "doom_iwad =", "DOOM", "", ""},
        {"another game's setting leaves DOOM's alone", "doom2_iwad = " + iwads + "/tnt.wad", "DOOM", "", ""},
        {"relative, though the collection holds it", "doom2_iwad = iwads/tnt.wad", "DOOM2", "",
         "doom2_iwad: 'iwads/tnt.wad' is not a whole path"},
        {"missing", "doom2_iwad = " + iwads + "/doom2.wad", "DOOM2", "", "doom2_iwad: no file"},
        {"a level's PWAD", "doom2_iwad = " + iwads + "/level.wad", "DOOM2", "", "is not a full DOOM2 IWAD"},
        {"the shareware HERETIC", "heretic_iwad = " + iwads + "/heretic1.wad", "HERETIC", "",
         "heretic_iwad: " + iwads + "/heretic1.wad is not a full HERETIC IWAD (an IWAD holding E1M1 and E2M1)"},
        {"DOOM II's for DOOM", "doom_iwad = " + iwads + "/tnt.wad", "DOOM", "", "is not a full DOOM IWAD"},
        {"DOOM's for DOOM II", "doom2_iwad = " + iwads + "/doom.wad", "DOOM2", "", "is not a full DOOM2 IWAD"},
        {"a folder", "doom_iwad = " + iwads, "DOOM", "", "is not a full DOOM IWAD"},
        {"an escape", "doom_iwad = " + iwads + "/\x1b[2Jdoom.wad", "DOOM", "", "may not hold a control character"},
    };
    for (const auto& c : cases) {
        try {
            const run::RunSettings settings = s.read(c.line);
            EXPECT_EQ(c.refusal, "") << c.what << " was taken";
            EXPECT_EQ(run::iwadSetting(settings, *gameRowNamed(c.game)), fs::path(c.taken)) << c.what;
        } catch (const run::Failure& failure) {
            const std::string said = failure.what();
            ASSERT_NE(c.refusal, "") << c.what << ": " << said;
            EXPECT_NE(said.find(c.refusal), std::string::npos) << c.what << ": " << said;
            EXPECT_EQ(said.find('\n'), std::string::npos) << c.what << ": " << said;
            EXPECT_FALSE(holdsControl(said)) << c.what << ": " << said;
        }
    }
    const ScopedEnv relativeHome("HOME", "home");
    EXPECT_THROW(s.read("heretic_iwad = ~/games/HERETIC.WAD"), run::Failure) << "~ of a relative HOME";
}

// The settings a new collection is given, and the demo's, name the IWAD settings zeph-run reads,
// left empty for the search.
TEST(IwadSettings, ANewCollectionsAndTheDemosSettingsOfferThemEmpty) {
    IwadSettings s;
    const DosDisk disk(s.collection, s.collection);
    collection::writeExtras(disk, collection::BuildOptions{});
    const fs::path demo = fs::path(ZEPH_TEST_DIR) / "../demo/zeph-run.conf";
    for (const fs::path& written : {s.collection / "zeph-run.conf", demo}) {
        const std::string text = collection::readFile(written);
        fs::remove(s.collection / "zeph-run.conf");
        put(s.collection / "zeph-run.conf", text + "\ncdrom = cd\nc_drive =\n");
        const run::RunSettings settings = run::readRunSettings(s.collection / "zeph-run.conf", s.collection);
        for (const char* game : {"DOOM", "DOOM2", "HERETIC"}) {
            const GameRow& row = *gameRowNamed(game);
            EXPECT_NE(text.find("\n" + std::string(row.native.iwadSetting) + " =\n"), std::string::npos) << written;
            EXPECT_EQ(run::iwadSetting(settings, row), fs::path()) << written;
        }
    }
}

// A DOOM II mission of the CD fixture and a stand-in port set by its path.
struct NativeChoice {
    IwadEnvironment env;
    CdFixture cd;
    run::RunSettings settings;
    fs::path port = env.dir.path() / "port/chocolate-doom";

    NativeChoice() {
        put(port, "#!/bin/sh\n");
        ::chmod(port.c_str(), 0755);
        settings.doomPort = settings.hereticPort = port.string();
        settings.cdrom = cd.cd;
    }
    std::optional<run::NativePlan> plan(std::string& why) const {
        try {
            return run::planNative(cd.record, settings, std::nullopt);
        } catch (const run::Failure& lack) {
            why = lack.what();
            return std::nullopt;
        }
    }
};

TEST(NativeChoice, ASetIwadIsPlayedInPlaceOfTheOneFoundAndNoneFoundNamesTheSetting) {
    NativeChoice n;
    const ScopedEnv wadDir("DOOMWADDIR", (n.env.dir.path() / "found").string());
    put(n.env.dir.path() / "found/doom2.wad", iwadOf({"MAP01"}));
    std::string why;
    std::optional<run::NativePlan> plan = n.plan(why);
    ASSERT_TRUE(plan) << why;
    EXPECT_EQ(plan->iwad, n.env.dir.path() / "found/doom2.wad");
    const fs::path mine = n.env.dir.path() / "mine/plutonia.wad";
    put(mine, iwadOf({"MAP01"}));
    n.settings.iwads[static_cast<std::size_t>(gameRowNamed("DOOM2")->number)] = mine;
    plan = n.plan(why);
    ASSERT_TRUE(plan) << why;
    EXPECT_EQ(plan->iwad, mine);

    n.settings.iwads = {};
    const ScopedEnv none("DOOMWADDIR", std::nullopt);
    const ScopedEnv noSystemFolders("XDG_DATA_DIRS", (n.env.dir.path() / "empty").string());
    EXPECT_FALSE(n.plan(why));
    EXPECT_NE(why.find("or set doom2_iwad in zeph-run.conf"), std::string::npos) << why;
    n.cd.record.game = zeph::gameRowNamed("HERETIC");
    EXPECT_FALSE(n.plan(why));
    EXPECT_NE(why.find("or set heretic_iwad in zeph-run.conf"), std::string::npos) << why;
}

// A root shell's PATH often lacks /usr/games, where Debian puts the ports: a port set by its bare
// name is looked for there too, as the automatic search does.
TEST(NativeChoice, APortSetByItsBareNameIsFoundOnPathThenInUsrGames) {
    const fs::path installed = "/usr/games/chocolate-doom";
    if (::access(installed.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << installed << " (make deps installs it)";
    NativeChoice n;
    const fs::path mine = n.env.dir.path() / "mine/doom2.wad";
    put(mine, iwadOf({"MAP01"}));
    n.settings.iwads[static_cast<std::size_t>(gameRowNamed("DOOM2")->number)] = mine;
    const fs::path bin = n.env.dir.path() / "bin";
    const ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    n.settings.doomPort = "chocolate-doom";
    std::string why;
    std::optional<run::NativePlan> plan = n.plan(why);
    ASSERT_TRUE(plan) << why;
    EXPECT_EQ(plan->port.program, installed);
    put(bin / "chocolate-doom", "#!/bin/sh\n");
    ::chmod((bin / "chocolate-doom").c_str(), 0755);
    plan = n.plan(why);
    ASSERT_TRUE(plan) << why;
    EXPECT_EQ(plan->port.program, bin / "chocolate-doom") << "PATH's folders come first";
    n.settings.doomPort = "no-such-doom";
    EXPECT_FALSE(n.plan(why));
    EXPECT_NE(why.find("the port no-such-doom set in zeph-run.conf (doom_port) is not there"), std::string::npos)
        << why;
}

}  // namespace
}  // namespace zeph
