// zeph-run: the loader and the games together, the Linux counterpart of ZEPH.BAT. Starts zeph in
// the collection (the current folder); when zeph ends well having launched something, reads its
// launch record and plays a DOOM, DOOM II or HERETIC mission in a source port, or runs the new
// PLAYIT.BAT in DOSBox after checking what it needs. After a solution, a port's game or a DOSBox
// game in a window, the loader comes back, in the colours chosen at its welcome screen.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/dosbox_play.hpp"
#include "run/launch_reader.hpp"
#include "run/mission_folders.hpp"
#include "run/native_run.hpp"
#include "run/program_search.hpp"
#include "run/run_settings.hpp"
#include "run/solution_pager.hpp"
#include "run/way_choice.hpp"
#include "utility/collection_layout.hpp"
#include "utility/command_line.hpp"
#include "utility/printable.hpp"
#include "utility/text_file.hpp"
#include "utility/welcome_colours.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zeph::run;
using zeph::LaunchKind;
using zeph::LaunchRecord;

constexpr const char* kAbout =
    "Starts zeph in the collection folder (the current one) and plays what you pick.\n"
    "DOOM, DOOM II and HERETIC missions play in a source port (doom, crispy-doom,\n"
    "chocolate-doom, dsda-doom, and their HERETIC programs) on your IWAD, or on\n"
    "Freedoom's when you own none; their files are unpacked under\n"
    "$XDG_DATA_HOME/zeph/missions and their saves kept in $XDG_DATA_HOME/zeph/saves\n"
    "(~/.local/share/zeph), never in your DOS games' folders. The other games, and\n"
    "those three where no port or IWAD is found or no window can open (headless),\n"
    "run in DOSBox, with C: the folder of your DOS games, D: the CD-ROM (a folder or\n"
    "an ISO image) and the collection as a drive of its own. A solution is shown in\n"
    "DOSBox, or in $PAGER (else less) when DOSBox is not set up. After each game\n"
    "zeph comes back at its main menu, until its exit entry; a port's output goes to\n"
    "$XDG_STATE_HOME/zeph/port.log (~/.local/state/zeph), and when the port fails\n"
    "its last lines are shown. \"again\" plays the last mission again the same way;\n"
    "\"cleanup\" removes its unpacked files (its saves stay) or, in DOSBox, puts its\n"
    "game folder back (CLEANUP.BAT); \"cleanup --all\" removes every collection's\n"
    "unpacked missions and keeps every save. With --once, again, cleanup or\n"
    "--headless, zeph-run ends after one game.";
constexpr const char* kFooter =
    "Files: zeph-run.conf (cdrom, c_drive, dosbox, display, path, collection_drive,\n"
    "play_doom, play_doom2, play_heretic, doom_port, heretic_port, doom_iwad,\n"
    "doom2_iwad, heretic_iwad, skill, doom_port_args, heretic_port_args), and zeph's\n"
    "batch files and launch record (ZEPHLAST.INI), in the collection folder; the\n"
    "port's output in $XDG_STATE_HOME/zeph/port.log.\n"
    "Exit status: 0 after zeph's exit entry; zeph's own when it fails; the port's\n"
    "after one game (--once, again); 1 when something a launch needs is\n"
    "missing (a port, an IWAD, an archive, a display, a setting) or DOSBox fails;\n"
    "2 for a bad option or setting.\n"
    "See zeph-run(1).";

// Tells one state of a file from another without reading it: a file replaced by a rename has
// another inode, one rewritten in place another time or size. The defaults stand for a file stat
// cannot reach, so missing before and missing after compare equal.
struct Identity {
    ino_t inode = 0;
    std::int64_t modified = -1;
    off_t size = -1;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds in one number: 5 s and 20 ns become 5000000020, so two writes within
    // one second still differ where the file system keeps such times.
    return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_size};
}

// zeph beside this program (the build folder, or the installed bin), else on PATH.
fs::path zephProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (fs::path beside = findProgram((self.parent_path() / "zeph").string(), {}); !beside.empty()) return beside;
    }
    return findOnPath("zeph");
}

int againOrCleanup(const DosWorld& world, const std::string& command, Forced forced) {
    const std::optional<LaunchRecord> record = readLaunchRecord(world.collection()).usable();
    if (!record || record->kind != LaunchKind::Mission)
        throw Failure("no last launch to run " + command + " for: pick a mission in zeph first");
    const WayChosen chosen =
        chooseWay(*record, world.settings(), forced, command == "cleanup" ? Purpose::CleanUp : Purpose::Play);
    if (chosen.way == PlayWay::Dosbox) {
        dosAgainOrCleanup(world, *record, command);
        return 0;
    }
    if (command == "cleanup") {
        cleanUpNatively(*record, world.settings().cdrom);
        return 0;
    }
    if (!chosen.plan) throw Failure(chosen.why);
    return playNatively(*record, world.settings(), *chosen.plan, true);
}

std::string contentsOf(const fs::path& file) {
    // An unreadable file gives an empty text, which cannot equal the exit line, so playRound goes
    // on as for a launch.
    return zeph::readBoundedFile(file, zeph::kMostTextBytes).value_or(std::string());
}

// Lets what was said be read before the loader takes the screen again.
void waitForEnter(const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    std::ifstream tty("/dev/tty");
    std::string answer;
    std::getline(tty, answer);
}

// How this run goes on after a game: once, or back to the loader.
struct Loop {
    Forced forced = Forced::None;
    bool once = false;                            // --once, or headless: the first game ends the run
    std::optional<zeph::WelcomeColours> colours;  // zeph's, from its last launch
};

// After a port's game: the end of the run (its status), or nothing when the loader comes back,
// once a failure was read.
std::optional<int> afterPort(int status, const Loop& loop) {
    if (loop.once) return status;
    if (status != 0) waitForEnter("Hit Enter to go back to the loader. ");
    return std::nullopt;
}

// What a new launch asks for; nothing when the loader is to come back (after a solution, a
// port's game, a DOSBox game in a window).
std::optional<int> playLaunch(const DosWorld& world, const std::optional<LaunchRecord>& record, const Loop& loop) {
    if (record && record->kind == LaunchKind::Solution && !hasDosbox(world.settings())) {
        showSolution(*record, world.settings(), world.collection());
        return std::nullopt;
    }
    if (record) {
        const WayChosen chosen = chooseWay(*record, world.settings(), loop.forced);
        if (chosen.way == PlayWay::Native) {
            if (!chosen.plan) throw Failure(chosen.why);
            return afterPort(playNatively(*record, world.settings(), *chosen.plan, false), loop);
        }
    }
    const fs::path restartTag = world.collection() / std::string(zeph::kRestartTag);
    std::error_code error;
    runPlayitInDosbox(world, record);
    if (!fs::exists(restartTag, error)) return loop.once ? std::optional<int>(0) : std::nullopt;
    // A solution's text was shown: let it be read before the loader comes back.
    if (world.settings().headless) waitForEnter("Hit Enter to go back to the loader. ");
    return std::nullopt;
}

// zeph as zeph-run starts it: without the DOS text on how to start PLAYIT.BAT, and after a
// launch in the colours chosen at its welcome screen, which it then skips.
std::vector<std::string> zephCommand(const fs::path& zeph, const Loop& loop) {
    std::vector<std::string> command{zeph.string(), "--no-closing-text"};
    if (loop.colours) {
        command.emplace_back("--colours");
        command.push_back(zeph::formatWelcomeColours(*loop.colours));
    }
    return command;
}

// One round: zeph, then what it launched. Nothing when the loop goes on (the loader comes back);
// else the exit status.
std::optional<int> playRound(const DosWorld& world, const fs::path& zeph, Loop& loop) {
    const fs::path playit = world.collection() / "PLAYIT.BAT";
    std::error_code error;
    fs::remove(world.collection() / std::string(zeph::kRestartTag), error);
    const Identity before = identityOf(playit);
    const std::string idBefore = launchIdIn(world.collection());
    const ChildEnd end = runInTerminal(zephCommand(zeph, loop));
    // A failed run, or one that wrote nothing new, leaves nothing to run.
    if (end.status != 0) return end.status;
    if (identityOf(playit) == before) return 0;
    const std::string text = contentsOf(playit);
    if (text == std::string(zeph::kExitLine) + "\r\n") {
        std::puts(std::string(zeph::kExitWords).c_str());
        return 0;
    }
    std::optional<LaunchRecord> record = readLaunchRecord(world.collection()).usable();
    if (record && record->id == idBefore) record.reset();
    if (record && record->colours) loop.colours = record->colours;
    return playLaunch(world, record, loop);
}

int play(const DosWorld& world, Loop loop) {
    const fs::path zeph = zephProgram();
    if (zeph.empty()) throw Failure("no zeph program beside zeph-run or on the PATH", kBadUsage);
    for (;;) {
        if (const std::optional<int> status = playRound(world, zeph, loop)) return *status;
    }
}

// The settings, and what must hold before the loader starts: a pick must not end in a window that
// cannot open (again and cleanup know their way first, and a port says for itself that it has
// no display), and told to use DOSBox, zeph-run says what it lacks.
RunSettings settingsForRun(const std::string& config, const fs::path& collection, bool headless, bool dosbox,
                           const std::string& command) {
    const fs::path file = config.empty() ? collection / "zeph-run.conf" : fs::path(config);
    RunSettings settings = readRunSettings(file, collection);
    settings.headless = settings.headless || headless;
    if (!settings.headless && !hasGraphicalSession() && command.empty()) {
        throw Failure(
            "display = windowed, but there is no graphical session (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set) for a port's or DOSBox's window: use --headless (DOSBox without a "
            "window) or set display = headless in zeph-run.conf",
            kBadUsage);
    }
    if (dosbox) requireDosbox(settings, file);
    return settings;
}

// cleanup --all.
void addAllFlag(CLI::App& app, bool& all, const std::string& command) {
    app.add_flag("--all", all, "with cleanup: every mission of every collection");
    app.parse_complete_callback([&all, &command] {
        if (all && command != "cleanup") throw CLI::ValidationError("--all goes with cleanup only");
    });
}

int cleanUpAll() {
    sweepDataFolder();
    return cleanUpEveryMission();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kAbout, "zeph-run");
    zeph::describeProgram(app,
                          "Usage: zeph-run [--once] [--headless] [--dosbox|--native] [--config FILE]\n"
                          "                [again|cleanup]\n"
                          "       zeph-run cleanup --all",
                          kFooter);
    bool headless = false, dosbox = false, native = false, once = false, all = false;
    app.add_flag("--once", once, "end after one game, with its status, not back in zeph");
    std::string config, command;
    app.add_flag("--headless", headless, "no DOSBox window or sound; what DOS prints is shown here");
    auto* dosboxFlag = app.add_flag("--dosbox", dosbox, "play DOOM, DOOM II and HERETIC in DOSBox this time");
    app.add_flag("--native", native, "play them in a source port this time")->excludes(dosboxFlag);
    app.add_option("--config", config, "the settings file (default: ./zeph-run.conf)")->type_name("FILE");
    app.add_option("command", command, "again | cleanup")->check(CLI::IsMember({"again", "cleanup"}));
    addAllFlag(app, all, command);
    if (const std::optional<int> status = zeph::parseCommandLine(app, argc, argv)) return *status;
    std::error_code error;
    const fs::path collection = fs::current_path(error);
    try {
        // Every collection's missions: neither the settings nor this folder count.
        if (all) return cleanUpAll();
        if (error || !isUsableHostPath(collection.string())) {
            throw Failure(zeph::printableText("the collection folder " + collection.string() +
                                              " has a control character or \" in its name: DOSBox cannot mount it"),
                          kBadUsage);
        }
        // A run that was killed half-way left its scratch for whichever comes next.
        sweepDataFolder();
        RunSettings settings = settingsForRun(config, collection, headless, dosbox, command);
        const DosWorld world(std::move(settings), collection);
        const Forced forced = dosbox ? Forced::Dosbox : native ? Forced::Native : Forced::None;
        if (!command.empty()) return againOrCleanup(world, command, forced);
        return play(world, Loop{forced, once || world.settings().headless, std::nullopt});
    } catch (const Failure& failure) {
        say(failure.what());
        return failure.status();
    } catch (const std::exception& failure) {
        say(failure.what());
        return 1;
    }
}
