// The port's log: what a source port prints goes to $XDG_STATE_HOME/zeph/port.log, never to the
// terminal, which is zeph's; a port that fails is shown by the log's last lines.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "run/child_process.hpp"
#include "utility/host_file.hpp"

namespace zeph::run {

struct PortLog {
    HostFile file;
    std::filesystem::path path;
};

// The log anew, open for writing: a file of this run's own takes the name port.log in one step,
// so the last launch's log (or a link planted there) is replaced, never written through. Throws
// Failure or DosFailure.
PortLog openPortLog();

// The last count lines of the log, from its last 64 KiB at most, each made printable for the
// terminal; none when it cannot be read.
std::vector<std::string> lastLogLines(const std::filesystem::path& log, std::size_t count);

// "ended with status 3", "was stopped by signal 11".
std::string describeEnd(const ChildEnd& end);

// What zeph-run says when a port ends otherwise than with 0: one line naming the mission, the
// port and how it ended, the log's last ten lines, and where the log is.
std::string failedPortReport(const std::string& mission, const std::string& port, const ChildEnd& end,
                             const std::filesystem::path& log);

}  // namespace zeph::run
