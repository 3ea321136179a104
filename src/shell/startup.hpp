// The program's entry: shared state set up, settings read, welcome screen, main menu, goodbye.
#pragma once
#include <stdexcept>
#include <string>

#include "shell/context.hpp"

namespace zeph {

// A failure before the main menu is running; the program stops with its message.
struct StartupFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The marker of the highlighted menu entry, the PC's right-pointing triangle.
void setMenuMarker(State& state);
// loggedDrive and loggedDir from the disk's current drive and directory.
void readLoggedDirectory(Context& ctx);
// The state the run starts in, before DRIVES.DAT is read: every menu on its first entry, light
// grey on blue, and the drive and folder it was started in.
void setStartState(Context& ctx);

// What start-up runs of the floors above it, handed in by main: reading DRIVES.DAT and the main
// menu loop.
struct StartupSteps {
    void (*readSettings)(Context&);
    void (*mainLoop)(Context&);
};
void runStartup(Context& ctx, const StartupSteps& steps);

}  // namespace zeph
