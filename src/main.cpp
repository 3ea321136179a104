// zeph: builds the devices, runs start-up, and turns the program's end into an exit status.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "shell/startup.hpp"
#include "utility/dos_error.hpp"
#include "utility/program_end.hpp"
#include "utility/terminal_device.hpp"

int main() {
    using namespace zeph;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fputs("zeph: needs a terminal: run it in a terminal window, not with its input or output redirected\n",
                   stderr);
        return 1;
    }
    // Before anything else: such a terminal would show a screen nobody can use.
    if (const std::string why = unusableTerminal(); !why.empty()) {
        std::fprintf(stderr, "zeph: %s\n", why.c_str());
        return 1;
    }
    State state;
    Screen screen;
    TerminalDevice device;
    DosDisk disk = DosDisk::forProcess();
    Context ctx{state, screen, device, disk};

    int status = 0;
    std::string message;
    try {
        runStartup(ctx);
    } catch (const ProgramEnd& end) {
        status = end.status;
        message = end.message;
    } catch (const StartupFailure& failure) {
        message = failure.what();
        status = 1;
    } catch (const DosFailure& failure) {
        message = "error " + std::to_string(failure.code()) + " (" + describeDosError(failure.code()) +
                  "): " + failure.what();
        status = 1;
    } catch (const std::exception& e) {
        message = e.what();
        status = 1;
    }
    device.finish(screen);
    if (!message.empty()) std::fprintf(stderr, "zeph: %s\n", message.c_str());
    return status;
}
