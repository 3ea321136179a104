#include "shell/startup.hpp"

#include "shell/console.hpp"
#include "shell/welcome.hpp"
#include "utility/drive_routines.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

std::string frameLine(int width, char first, char fill, char last) {
    std::string line(static_cast<std::size_t>(width), fill);
    line.front() = first;
    line.back() = last;
    return line;
}

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA', kTeeRight = '\xCC', kTeeLeft = '\xB9';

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

void buildFrames(State& s) {
    struct FrameSet {
        int width;
        std::string *top, *side, *rule, *bottom;
    };
    const FrameSet sets[] = {
        {50, &s.frameTop50, &s.frameSide50, &s.frameRule50, &s.frameBottom50},
        {60, &s.frameTop60, &s.frameSide60, &s.frameRule60, &s.frameBottom60},
        {66, &s.frameTop66, &s.frameSide66, &s.frameRule66, &s.frameBottom66},
    };
    for (const FrameSet& f : sets) {
        *f.top = frameLine(f.width, kTopLeft, kHorizontal, kTopRight);
        *f.side = frameLine(f.width, kVertical, ' ', kVertical);
        *f.rule = frameLine(f.width, kTeeRight, kHorizontal, kTeeLeft);
        *f.bottom = frameLine(f.width, kBottomLeft, kHorizontal, kBottomRight);
    }
    s.menuMarker = std::string(1, '\x10');
}

void readLoggedDirectory(Context& ctx) {
    State& s = ctx.state;
    s.loggedDrive = std::string(1, static_cast<char>(getDrive(ctx.disk)));
    s.loggedDir = std::string(64, ' ');
    if (getDirectory(ctx.disk, s.loggedDir) != -1) s.loggedDir = trimBoth(s.loggedDir);
}

void runStartup(Context& ctx, const StartupSteps& steps) {
    State& s = ctx.state;
    clearScreen(ctx);
    for (int menu = 1; menu <= 6; ++menu) s.menuSelection[static_cast<std::size_t>(menu)] = 1;
    buildFrames(s);
    s.screenBack = 1;
    s.screenFore = 7;
    readLoggedDirectory(ctx);
    s.startDrive = s.loggedDrive;
    s.startDir = s.loggedDir;
    steps.readSettings(ctx);
    requireWritableFolder(ctx);
    showWelcome(ctx);
    steps.mainLoop(ctx);
    showClosingMessage(ctx);
}

}  // namespace zeph
