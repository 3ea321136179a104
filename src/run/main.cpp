// zeph-run: the loader and DOSBox together, the Linux counterpart of ZEPH.BAT. Starts zeph in the
// collection (the current folder); when zeph ends well having written a new PLAYIT.BAT, checks
// what it needs and runs it in DOSBox. A solution's PLAYIT.BAT ends in ZEPH.BAT, which asks for
// the loader again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/last_launch.hpp"
#include "run/run_settings.hpp"
#include "utility/collection_layout.hpp"
#include "utility/command_line.hpp"
#include "utility/dos_disk.hpp"
#include "utility/printable.hpp"
#include "utility/text_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zeph::run;

constexpr const char* kAbout =
    "Starts zeph in the collection folder (the current one) and runs each new\n"
    "PLAYIT.BAT it writes in DOSBox, with C: the folder of your DOS games, D: the\n"
    "CD-ROM (a folder or an ISO image) and the collection as a drive of its own.\n"
    "After a solution's text, zeph starts anew. \"again\" plays the last mission\n"
    "again (its RUNME.BAT), \"cleanup\" puts its game folder back (CLEANUP.BAT).";
constexpr const char* kFooter =
    "Files: zeph-run.conf (c_drive, cdrom, dosbox, display, path, collection_drive),\n"
    "the batch files zeph writes, and .zeph-run-last (the last mission's game\n"
    "folder), in the collection folder.\n"
    "Exit status: zeph's own; 1 when a batch file would fail (a setting points to\n"
    "nothing) or DOSBox fails; 2 for a bad option or setting.\n"
    "See zeph-run(1).";
constexpr const char* kExitLine = "@ECHO               Brellix";

struct Identity {
    ino_t inode = 0;
    std::int64_t modified = -1;
    off_t size = -1;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_size};
}

// zeph beside this program (the build folder, or the installed bin), else on PATH.
fs::path zephProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path beside = self.parent_path() / "zeph";
        if (::access(beside.c_str(), X_OK) == 0) return beside;
    }
    return findOnPath("zeph");
}

int againOrCleanup(const DosWorld& world, const std::string& command) {
    std::string why;
    const std::optional<std::string> game = lastLaunch(world.collection(), why);
    if (!game) {
        say(why.empty() ? "no last launch to run " + command + " for: pick a mission in zeph first" : why);
        return 1;
    }
    const std::optional<fs::path> folder = world.onC(*game);
    if (!folder) {
        say("the game directory " + *game + " of the last launch is gone from " + world.settings().cDrive.string());
        return 1;
    }
    const std::string batch = command == "cleanup" ? "CLEANUP.BAT" : "RUNME.BAT";
    const zeph::DosDisk disk(*folder, *folder);
    if (!disk.exists(batch)) {
        say(*game + " holds no " + batch + ": its mission was cleaned up already");
        return 1;
    }
    if (!world.runBatch(batch, *game)) return 1;
    if (command == "cleanup") forgetLaunch(world.collection());
    return 0;
}

std::string contentsOf(const fs::path& file) {
    return zeph::readBoundedFile(file, zeph::kMostTextBytes).value_or(std::string());
}

// One round: zeph, then what it wrote. Nothing when the loop goes on (a solution asked for the
// loader again); else the exit status.
std::optional<int> playRound(const DosWorld& world, const fs::path& zeph) {
    const fs::path playit = world.collection() / "PLAYIT.BAT";
    const fs::path restartTag = world.collection() / std::string(zeph::kRestartTag);
    std::error_code error;
    fs::remove(restartTag, error);
    const Identity before = identityOf(playit);
    const ChildEnd end = runInTerminal({zeph.string()});
    // A failed run, or one that wrote nothing new, leaves nothing to run.
    if (end.status != 0) return end.status;
    if (identityOf(playit) == before) return 0;
    std::string text = contentsOf(playit);
    if (text == std::string(kExitLine) + "\r\n") {
        std::puts(std::string(kExitLine).substr(6).c_str());
        return 0;
    }
    std::string game;
    if (const std::string missing = world.missingForPlayit(text, game); !missing.empty()) {
        say(missing);
        return 1;
    }
    if (!game.empty()) zeph::run::rememberLaunch(world.collection(), game);
    if (!world.runBatch("PLAYIT.BAT", "")) return 1;
    if (!fs::exists(restartTag, error)) return 0;
    if (world.settings().headless) {
        // A solution's text was shown: let it be read before the loader comes back.
        std::fputs("Hit Enter to go back to the loader. ", stdout);
        std::fflush(stdout);
        std::ifstream tty("/dev/tty");
        std::string answer;
        std::getline(tty, answer);
    }
    return std::nullopt;
}

int play(const DosWorld& world) {
    const fs::path zeph = zephProgram();
    if (zeph.empty()) {
        say("no zeph program beside zeph-run or on the PATH");
        return 2;
    }
    for (;;) {
        if (const std::optional<int> status = playRound(world, zeph)) return *status;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(kAbout, "zeph-run");
    zeph::describeProgram(app, "Usage: zeph-run [--headless] [--config FILE] [again | cleanup]", kFooter);
    bool headless = false;
    std::string config, command;
    app.add_flag("--headless", headless, "no DOSBox window or sound; what DOS prints is shown here");
    app.add_option("--config", config, "the settings file (default: ./zeph-run.conf)")->type_name("FILE");
    app.add_option("command", command, "again | cleanup")->check(CLI::IsMember({"again", "cleanup"}));
    if (const std::optional<int> status = zeph::parseCommandLine(app, argc, argv)) return *status;
    std::error_code error;
    const fs::path collection = fs::current_path(error);
    try {
        if (error || !isUsableHostPath(collection.string())) {
            throw UsageFailure(
                zeph::printableText("the collection folder " + collection.string() +
                                    " has a control character or \" in its name: DOSBox cannot mount it"));
        }
        RunSettings settings =
            readRunSettings(config.empty() ? collection / "zeph-run.conf" : fs::path(config), collection);
        settings.headless = settings.headless || headless;
        const auto set = [](const char* name) { return std::getenv(name) != nullptr && *std::getenv(name) != '\0'; };
        const bool graphical = set("DISPLAY") || set("WAYLAND_DISPLAY");
        if (!settings.headless && !graphical) {
            throw UsageFailure(
                "display = windowed, but there is no graphical session (neither DISPLAY nor "
                "WAYLAND_DISPLAY is set): use --headless or set display = headless in zeph-run.conf");
        }
        const DosWorld world(std::move(settings), collection);
        return command.empty() ? play(world) : againOrCleanup(world, command);
    } catch (const UsageFailure& failure) {
        std::fprintf(stderr, "zeph-run: %s\n", failure.what());
        return 2;
    } catch (const std::exception& failure) {
        say(failure.what());
        return 1;
    }
}
