#include "control/launch_end.hpp"

#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "shell/console.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

void showClosingText(Context& ctx) {
    clearScreen(ctx);
    const char* lines[] = {"",
                           "",
                           "",
                           "If for some reason the program does not play, do the following:",
                           "",
                           "To start the game, just type PLAYIT and hit your enter key!",
                           "Hope you have fun playing!",
                           "",
                           "ZEPH, THE 3D GAMES FRONT END LOADER, VERSION 1.0",
                           "BROUGHT TO YOU BY BRELLIX"};
    for (const char* line : lines) writeLine(ctx, line);
}

}  // namespace

void launchMission(Context& ctx) {
    writeLaunchScripts(ctx, ctx.state.launch);
    if (!ctx.state.noClosingText) showClosingText(ctx);
    throw ProgramEnd{0, {}};
}

void launchSolution(Context& ctx) {
    writeSolutionScript(ctx, ctx.state.launch.line);
    throw ProgramEnd{0, {}};
}

}  // namespace zeph
