// Starts zeph on a pseudo-terminal of 80 x 25 and measures what a user never sees: the time to
// the last byte of the first full screen beside less's, and the processor time and wake-ups
// while it waits at a screen.
//
//   bench_idle [ZEPH_BINARY] [IDLE_SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.hpp"

namespace {

using bench::Clock;
namespace fs = std::filesystem;

// Both fields stay at -1 until forkpty fills them. There is no destructor, so the process and the
// terminal's master end live until stop() is called, once for each child.
struct Child {
    pid_t pid = -1;
    int master = -1;
};

Child startZeph(const std::string& binary, const fs::path& folder) {
    // The size goes to forkpty, so the terminal already measures 80 x 25 when the program first
    // asks.
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Child child;
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    // Only the child gets 0 here. It leaves by _exit, because exit would also flush the copy of
    // the parent's unwritten stdio output that the fork gave it.
    if (child.pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Reads the terminal's output until it holds the text, or the time runs out.
bool readUntil(int master, const std::string& text, std::string& seen, int timeoutMs) {
    // One deadline covers the whole wait, so output that keeps trickling in cannot extend it.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (Clock::now() < end) {
        // The whole of seen is searched, so a text split over two reads is still found. A text
        // left there by an earlier call returns at once, without reading.
        if (seen.find(text) != std::string::npos) return true;
        pollfd fd{master, POLLIN, 0};
        const int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        // The clock may pass the deadline after the loop's check. A negative timeout would make
        // poll wait forever, hence the floor of 0.
        if (poll(&fd, 1, std::max(left, 0)) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        // On Linux, reading the master fails once the program has closed its side, so this also
        // ends the wait when it exits early.
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen.find(text) != std::string::npos;
}

// Keeps the terminal drained for a while, so the program never blocks on its output.
std::size_t drainFor(int master, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::size_t bytes = 0;
    char buffer[65536];
    while (Clock::now() < end) {
        pollfd fd{master, POLLIN, 0};
        const int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        // A remainder under a millisecond is cut to 0; waiting at least 1 ms keeps the loop from
        // spinning through it.
        if (poll(&fd, 1, std::max(left, 1)) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes += static_cast<std::size_t>(n);
        }
    }
    return bytes;
}

// Totals since the process started; a span is measured by subtracting two of them.
struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage usageOf(pid_t pid) {
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name sits in parentheses and may itself hold spaces or a ')', so the split
    // starts after the last one. Skipping ") " makes the state letter values[0].
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string v; fields >> v;) values.push_back(v);
    // Fields 14 and 15 of the stat line (utime, stime) are 12 and 13 after the command name.
    const long ticks = std::stol(values.at(11)) + std::stol(values.at(12));
    // At 100 ticks a second, 7 ticks give 0.07 s, and nothing finer than 0.01 s shows.
    usage.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Both prefixes are needed: a line starting with "nonvoluntary" does not start with
        // "voluntary".
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            usage.switches += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return usage;
}

// The order matters: the output is drained after the signal so a program blocked on a full
// terminal can finish, and the master closes only after the exit status is collected, since
// closing it would hang up the terminal. Death by SIGTERM (15) returns 143.
int stop(Child& child) {
    kill(child.pid, SIGTERM);
    drainFor(child.master, 0.2);
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path scratchCollection() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/zeph-bench-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEPH_DEMO) / "DRIVES.DAT", folder / "DRIVES.DAT");
    return folder;
}

}  // namespace

// The first full screen of zeph beside that of less on a page of text, both started the same way.
void measureFirstScreen(const std::string& binary, const fs::path& folder) {
    std::ofstream page(folder / "PAGE.TXT");
    for (int line = 1; line <= 40; ++line) page << "line " << line << " of a page of text\n";
    page.close();
    // LESS is removed so that a user's default options cannot change what less draws.
    const std::vector<std::string> env = bench::environmentWith({"TERM=xterm-256color", "NO_COLOR=", "LESS="});
    std::vector<double> zeph, less;
    for (int run = 0; run < 20; ++run) {
        bench::PtySession z({binary}, folder, env);
        // The figure ends at the last byte's arrival, so the quiet period waitFor needs to decide
        // the screen is complete is not counted.
        zeph.push_back(bench::msBetween(z.started(), z.waitFor("HIT ANY OTHER KEY TO CONTINUE").last));
        bench::PtySession l({"less", "PAGE.TXT"}, folder, env);
        const bench::PtySession::Screen shown = l.waitFor("line 24 of");
        if (shown.seen) less.push_back(bench::msBetween(l.started(), shown.last));
    }
    if (less.empty()) {
        std::printf("first full screen: median %.2f ms (20 starts; less is not installed)\n", bench::median(zeph));
    } else {
        std::printf("first full screen: median %.2f ms   less %.2f ms   ratio %.2f (goal 1.2; 20 starts each)\n",
                    bench::median(zeph), bench::median(less), bench::median(zeph) / bench::median(less));
    }
}

int main(int argc, char** argv) {
    const std::string binary = argc > 1 ? argv[1] : ZEPH_BINARY;
    const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    const fs::path folder = scratchCollection();
    const std::string lastText = "HIT ANY OTHER KEY TO CONTINUE";
    measureFirstScreen(binary, folder);

    Child child = startZeph(binary, folder);
    // Shared by the three waits below, which look for different texts, so an earlier screen cannot
    // satisfy a later wait.
    std::string seen;
    readUntil(child.master, lastText, seen, 5000);
    write(child.master, "\r", 1);  // on to the panel colours
    readUntil(child.master, "Change Help Screen Colors", seen, 5000);
    write(child.master, "\r", 1);  // on to the main menu
    readUntil(child.master, "HIT RETURN TO EXECUTE MARKED OPTION", seen, 5000);
    // Lets the menu finish drawing, so that work falls before the first reading.
    drainFor(child.master, 0.5);
    const Usage before = usageOf(child.pid);
    const std::size_t bytes = drainFor(child.master, idleSeconds);
    const Usage after = usageOf(child.pid);
    const int status = stop(child);
    std::printf(
        "idle at the main menu for %.0f s: %.3f s of processor time, %ld wake-ups (%.2f a second), %zu bytes written\n",
        idleSeconds, after.cpuSeconds - before.cpuSeconds, after.switches - before.switches,
        static_cast<double>(after.switches - before.switches) / idleSeconds, bytes);
    std::printf("exit status after SIGTERM: %d\n", status);
    fs::remove_all(folder);
    return 0;
}
