// The programs zeph-run starts: zeph in the terminal, DOSBox, the source port, the pager. Each
// is started without a shell, so no text of a setting or a catalogue is ever read as a command,
// and by the whole path the one program search found, so no folder but PATH's absolute ones is
// ever searched.
#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeph::run {

struct ChildOptions {
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child only
    std::optional<std::chrono::seconds> limit;                     // stopped after this long
    bool quiet = false;                                            // its output goes nowhere
    std::string* output = nullptr;                                 // its standard output, when given
    int log = -1;  // a file open for writing that takes its standard output and error, when given
    std::filesystem::path workingFolder;  // its current folder; empty: ours
};

struct ChildEnd {
    int status = 0;  // the exit status, or 128 + the signal that ended it
    bool signalled = false;
    bool timedOut = false;  // stopped at the limit
    bool started = true;    // false when the program could not be started at all
};

// Runs the program argv[0] stands for (findOnPath) with its arguments and waits for it; Ctrl+C
// and Ctrl+\ go to it alone meanwhile. A program not found is not started.
ChildEnd runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Runs zeph in the terminal; whatever ends it, even SIGKILL, the terminal gets its modes back
// and leaves the alternate screen.
ChildEnd runInTerminal(const std::vector<std::string>& argv);

}  // namespace zeph::run
