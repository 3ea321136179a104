#include "shell/startup.hpp"

#include "shell/console.hpp"
#include "shell/welcome.hpp"
#include "utility/drive_routines.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

void showClosingMessage(Context& ctx) {
    clearScreen(ctx);
    moveCursor(ctx, 13, 25);
    writeLine(ctx, "THAT'S ALL FOLKS!!!!");
    moveCursor(ctx, 24, 1);
}

// Found here rather than at the first pick or setup change, where it could only be an error
// number.
void requireWritableFolder(const Context& ctx) {
    if (ctx.disk.currentDirectoryWritable()) return;
    throw StartupFailure("the folder " + ctx.disk.currentHostDirectory().string() +
                         " must be writable: the marks of played missions, the settings and the batch files are "
                         "written there");
}

}  // namespace

void setMenuMarker(State& s) { s.menuMarker = std::string(1, '\x10'); }

void readLoggedDirectory(Context& ctx) {
    State& s = ctx.state;
    s.loggedDrive = std::string(1, static_cast<char>(getDrive(ctx.disk)));
    // A field of 64 blanks for getDirectory to fill; the trim then removes the padding.
    s.loggedDir = std::string(64, ' ');
    if (getDirectory(ctx.disk, s.loggedDir) != -1) s.loggedDir = trimBoth(s.loggedDir);
}

void setStartState(Context& ctx) {
    State& s = ctx.state;
    for (int menu = 1; menu <= 6; ++menu) s.menuSelection[static_cast<std::size_t>(menu)] = 1;
    setMenuMarker(s);
    s.screenBack = 1;
    s.screenFore = 7;
    readLoggedDirectory(ctx);
    s.startDrive = s.loggedDrive;
    s.startDir = s.loggedDir;
}

void runStartup(Context& ctx, const StartupSteps& steps) {
    State& s = ctx.state;
    clearScreen(ctx);
    setStartState(ctx);
    steps.readSettings(ctx);
    requireWritableFolder(ctx);
    if (s.startColours) {
        takeWelcomeColours(ctx, *s.startColours);
    } else {
        showWelcome(ctx);
    }
    steps.mainLoop(ctx);
    showClosingMessage(ctx);
}

}  // namespace zeph
