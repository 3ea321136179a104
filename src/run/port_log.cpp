#include "run/port_log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "run/mission_folders.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/held_folder.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLogName = "port.log";
constexpr off_t kMostTailBytes = 64 * 1024;
constexpr std::size_t kShownLines = 10;

// The end of the file from at most kMostTailBytes before it, or nothing.
std::string tailOf(const HostFile& file, bool& cut) {
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) return {};
    const off_t from = st.st_size > kMostTailBytes ? st.st_size - kMostTailBytes : 0;
    cut = from > 0;
    std::string tail(static_cast<std::size_t>(st.st_size - from), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
        const ssize_t n = ::pread(file.fd(), tail.data() + got, tail.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    tail.resize(got);
    return tail;
}

}  // namespace

PortLog openPortLog() {
    const HeldFolder state = HeldFolder::make(zephStateFolder());
    const std::string scratch = scratchNameFor(kLogName);
    if (state.holds(scratch)) state.remove(scratch);
    PortLog log{state.createFile(scratch, 0600), state.path() / kLogName};
    try {
        state.rename(scratch, state, kLogName);
    } catch (...) {
        state.remove(scratch);
        throw;
    }
    return log;
}

std::vector<std::string> lastLogLines(const fs::path& log, std::size_t count) {
    std::string tail;
    bool cut = false;
    try {
        const HeldFolder folder = HeldFolder::open(log.parent_path());
        tail = tailOf(folder.openFile(log.filename().string()), cut);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> lines = splitOn(tail, '\n');
    // A line cut by the bound, and the empty piece after the last line end, are no lines.
    if (cut && !lines.empty()) lines.erase(lines.begin());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = printableText(line);
    }
    return lines;
}

std::string describeEnd(const ChildEnd& end) {
    if (end.signalled) return "was stopped by signal " + std::to_string(end.status - 128);
    return "ended with status " + std::to_string(end.status);
}

std::string failedPortReport(const std::string& mission, const std::string& port, const ChildEnd& end,
                             const fs::path& log) {
    const std::vector<std::string> lines = lastLogLines(log, kShownLines);
    std::string report = "zeph-run: " + printableText(mission + " in " + port + " " + describeEnd(end)) + "\n";
    if (lines.empty()) report += "    (the port wrote nothing)\n";
    for (const std::string& line : lines) report += "    " + line + "\n";
    report += "zeph-run: " + printableText("all it wrote is in " + log.string()) + "\n";
    return report;
}

}  // namespace zeph::run
