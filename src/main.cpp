// zeph: builds the devices, runs start-up, and turns the program's end into an exit status.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "control/main_control.hpp"
#include "control/settings_file.hpp"
#include "shell/startup.hpp"
#include "utility/command_line.hpp"
#include "utility/dos_error.hpp"
#include "utility/printable.hpp"
#include "utility/program_end.hpp"
#include "utility/terminal_device.hpp"
#include "utility/welcome_colours.hpp"

namespace {

constexpr const char* kAbout =
    "A keyboard-driven loader for a CD-ROM collection of add-on levels for DOOM,\n"
    "DOOM2, HERETIC, RISE OF THE TRIAD, DESCENT, WOLFENSTEIN 3D and SPEAR OF\n"
    "DESTINY, on an 80 x 25 text screen. Run it in the collection's folder: pick a\n"
    "game and a mission, and zeph writes PLAYIT.BAT, RUNME.BAT and CLEANUP.BAT,\n"
    "which unpack the mission into the game's folder, start the game, play it\n"
    "again and put the folder back. zeph-run plays them in DOSBox.";

constexpr const char* kFooter =
    "Files, in the current folder, which must be writable: DRIVES.DAT (the ten\n"
    "settings), ZEPH.HLP (help), the *.DAT catalogues (a played line is marked),\n"
    "PLAYIT.BAT, RUNME.BAT, CLEANUP.BAT and ZEPHARGS.RSP (written).\n"
    "--colours and --no-closing-text are for zeph-run, which starts zeph again after\n"
    "a game in the colours chosen at its welcome screen.\n"
    "Exit status: 0 after the exit entry or a written script; 1 when DRIVES.DAT is\n"
    "missing or short, the folder cannot be written, there is no usable terminal,\n"
    "or after an unexpected error; 2 bad options; 128 + the signal's number after\n"
    "a signal, 130 after Ctrl+C.\n"
    "See zeph(1).";

// What the command line asks of the run.
struct Options {
    std::optional<zeph::WelcomeColours> colours;
    bool noClosingText = false;
};

std::string checkColours(const std::string& value) {
    return zeph::parseWelcomeColours(value) ? std::string()
                                            : "takes TEXT,BACKGROUND,PANEL_TEXT,PANEL_BACKGROUND as the welcome "
                                              "screen chooses them (text 0-15 on background 0-7), as 7,1,15,4";
}

// Before anything else, and without a terminal: --help and --version only talk. The status to
// end with, when the command line says so.
std::optional<int> readCommandLine(int argc, char** argv, Options& options) {
    CLI::App app(kAbout, "zeph");
    zeph::describeProgram(app, "Usage: zeph [--colours T,B,PT,PB] [--no-closing-text]", kFooter);
    std::string colours;
    app.add_option("--colours", colours, "start in these colours, without the welcome screen")
        ->type_name("T,B,PT,PB")
        ->check(CLI::Validator(checkColours, "", "colours"));
    app.add_flag("--no-closing-text", options.noClosingText,
                 "end a launch without the text on how to start PLAYIT.BAT");
    const std::optional<int> status = zeph::parseCommandLine(app, argc, argv);
    if (!colours.empty()) options.colours = zeph::parseWelcomeColours(colours);
    return status;
}

// Why zeph cannot run on this input and output, or empty.
std::string unusableTerminalWhy() {
    // Both ends matter: a redirected input or a redirected output is refused, even when the other
    // is a terminal.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        return "needs a terminal: run it in a terminal window, not with its input or output redirected";
    }
    // Such a terminal would show a screen nobody can use.
    return zeph::unusableTerminal();
}

// How the run ended, carried as a value so that main can finish the device before it prints. An
// empty message prints nothing.
struct Ending {
    int status = 0;
    std::string message;
};

// Turns each way out of the loader into an Ending. Handlers are tried in order, so the general
// std::exception comes last, where it cannot take a case that has a more exact message.
Ending runLoader(zeph::Context& ctx) {
    using namespace zeph;
    try {
        // Start-up receives the settings reader and the main control as functions to call.
        runStartup(ctx, {readSettingsFile, runMainControl});
    } catch (const ProgramEnd& end) {
        // The planned way out: a script writer throws ProgramEnd with status 0 and no message, and
        // it arrives here from however deep in the menus.
        return {end.status, end.message};
    } catch (const StartupFailure& failure) {
        return {1, failure.what()};
    } catch (const DosFailure& failure) {
        // Gives the DOS number, its description and the detail: code 52 reads "error 52 (", the
        // description, "): " and the detail.
        return {1,
                "error " + std::to_string(failure.code()) + " (" + describeDosError(failure.code()) +
                    "): " + failure.what()};
    } catch (const std::exception& e) {
        return {1, e.what()};
    }
    // A plain return from start-up counts as success, with status 0.
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zeph;
    // Only the character set: it tells whether the terminal takes UTF-8.
    std::setlocale(LC_CTYPE, "");
    Options options;
    if (const std::optional<int> status = readCommandLine(argc, argv, options)) return *status;
    if (const std::string why = unusableTerminalWhy(); !why.empty()) {
        std::fprintf(stderr, "zeph: %s\n", printableText(why).c_str());
        return 1;
    }
    State state;
    state.startColours = options.colours;
    state.noClosingText = options.noClosingText;
    Screen screen;
    TerminalDevice device;
    DosDisk disk = DosDisk::forProcess();
    Context ctx{state, screen, device, disk};
    const Ending ending = runLoader(ctx);
    device.finish(screen);
    if (!ending.message.empty()) std::fprintf(stderr, "zeph: %s\n", printableText(ending.message).c_str());
    return ending.status;
}
