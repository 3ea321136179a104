// Catalogues of 10,000, 100,000 and 1,000,000 lines in the full format, each measured beside its
// floor in the same run:
//  - Enter on the game's entry to the whole list on screen, beside `wc -l` on the same file;
//  - peak memory of a process that shows the million-line list;
//  - bytes written to a real terminal for a Down inside the page and a Down that scrolls;
//  - the played-mark rewrite, beside a plain streaming rewrite with fsync and rename.
//
//   bench_catalogue [--lines N ...]        (the default is all three sizes)
//   bench_catalogue --load FILE            (internal: load and show, print peak memory)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/catalogue.hpp"
#include "utility/catalogue_file.hpp"
#include "shell/startup.hpp"
#include "utility/scripted_device.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace zeph;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// About 240 bytes a line: archive, mark, an 84-column description and ten file names.
void writeCatalogue(const fs::path& path, int lines) {
    static const char* kWords[] = {"flooded", "techbase", "gothic", "castle", "lava", "canyon", "crypt", "arena",
                                   "imps", "secret", "outpost", "reactor", "moon", "hangar", "sewer", "temple"};
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 1; i <= lines; ++i) {
        std::string description = "MISSION " + std::to_string(i) + " -";
        for (int w = 0; description.size() < 60 + static_cast<std::size_t>(i % 20); ++w) {
            description += std::string(" ") + kWords[(i * 7 + w * 3) % 16];
        }
        line = padded("M" + std::to_string(i) + ".ZIP", 12) + (i % 11 == 0 ? '*' : ' ') + ' ' + padded(description, 84) + "  ";
        for (int k = 1; k <= 10; ++k) line += padded("F" + std::to_string(k) + "_" + std::to_string(i % 1000) + ".WAD", 12) + "  ";
        line += "\r\n";
        out << line;
    }
}

double timeWcLines(const fs::path& file) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execlp("wc", "wc", "-l", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return msSince(start);
}

// Enter on the game's entry: the picker's screen, the catalogue read, the list drawn; the clock
// stops when the program first waits for a key.
double timeListOnScreen(const fs::path& folder, const std::string& name, long* peakKb = nullptr) {
    State state;
    Screen screen;
    ScriptedDevice device;
    DosDisk disk(folder, folder);
    Context ctx{state, screen, device, disk};
    buildFrames(state);
    state.screenFore = 7;
    state.screenBack = 1;
    state.panelAttr = 78;
    state.catalogueFile = name;
    state.pickerTitle = "DOOM!";
    const auto start = Clock::now();
    try {
        pickDescription(ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {
    }
    const double ms = msSince(start);
    if (peakKb != nullptr) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) *peakKb = std::stol(line.substr(6));
        }
    }
    return ms;
}

double timeMarkRewrite(const fs::path& folder, const std::string& name, int line) {
    DosDisk disk(folder, folder);
    const auto start = Clock::now();
    CatalogueIndex index(disk, name);
    markCatalogueLine(disk, name, index, line);
    return msSince(start);
}

// The floor: read the file through a buffer, write it beside, flush, rename over it.
double timeStreamingRewrite(const fs::path& file) {
    const auto start = Clock::now();
    const fs::path scratch = file.string() + ".floor";
    const int in = open(file.c_str(), O_RDONLY);
    const int out = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;) {
        if (write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
    }
    fsync(out);
    close(out);
    close(in);
    rename(scratch.c_str(), file.c_str());
    const int dir = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
    return msSince(start);
}

// --- A real terminal -----------------------------------------------------------------------

struct Terminal {
    pid_t pid = -1;
    int master = -1;
};

std::string readQuiet(int master, int quietMs) {
    std::string out;
    char buffer[65536];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, quietMs) <= 0) return out;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool waitFor(int master, const std::string& text, int timeoutMs) {
    std::string seen;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (Clock::now() < end) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
    }
    return false;
}

void send(const Terminal& t, const std::string& keys) {
    if (write(t.master, keys.data(), keys.size()) < 0) std::perror("write");
}

Terminal startZeph(const fs::path& folder) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Terminal t;
    t.pid = forkpty(&t.master, nullptr, nullptr, &size);
    if (t.pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        execl(ZEPH_BINARY, ZEPH_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return t;
}

struct DownBytes {
    std::size_t insidePage = 0;
    std::size_t scrolling = 0;
};

DownBytes measureDownBytes(const fs::path& folder) {
    fs::copy_file(fs::path(ZEPH_DEMO) / "DRIVES.DAT", folder / "DRIVES.DAT", fs::copy_options::overwrite_existing);
    Terminal t = startZeph(folder);
    const std::string down = "\033[B";
    DownBytes result;
    if (waitFor(t.master, "HIT ANY OTHER KEY", 5000)) {
        send(t, "\r");
        waitFor(t.master, "Change Help", 5000);
        send(t, "\r");
        waitFor(t.master, "EXECUTE MARKED OPTION", 5000);
        send(t, down + down + "\r");
        waitFor(t.master, "COMBINATION", 5000);
        send(t, down + "\r");
        waitFor(t.master, "Mission Description", 20000);
        readQuiet(t.master, 300);
        send(t, down);
        result.insidePage = readQuiet(t.master, 100).size();
        for (int i = 0; i < 12; ++i) {
            send(t, down);
            readQuiet(t.master, 50);
        }
        send(t, down);
        result.scrolling = readQuiet(t.master, 100).size();
    }
    kill(t.pid, SIGTERM);
    readQuiet(t.master, 200);
    waitpid(t.pid, nullptr, 0);
    close(t.master);
    return result;
}

long peakMemoryKbOfChild(const char* self, const fs::path& file) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        execl(self, self, "--load", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[64] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    return n > 0 ? std::atol(buffer) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        const fs::path file = argv[2];
        long peak = 0;
        timeListOnScreen(file.parent_path(), file.filename().string(), &peak);
        std::printf("%ld\n", peak);
        return 0;
    }
    std::vector<int> sizes;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) sizes.push_back(std::atoi(argv[i + 1]));
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};

    char pattern[] = "/tmp/zeph-catalogue-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (int lines : sizes) {
        const fs::path file = folder / "DOOMA-C.DAT";
        writeCatalogue(file, lines);
        const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
        timeWcLines(file);  // a hot cache for both
        std::vector<double> wc, shown, floor, mark;
        for (int run = 0; run < 5; ++run) {
            wc.push_back(timeWcLines(file));
            shown.push_back(timeListOnScreen(folder, "DOOMA-C.DAT"));
        }
        for (int run = 0; run < 3; ++run) {
            floor.push_back(timeStreamingRewrite(file));
            mark.push_back(timeMarkRewrite(folder, "DOOMA-C.DAT", lines / 2));
        }
        std::printf("%d lines (%.0f MB):\n", lines, megabytes);
        std::printf("  list on screen   %8.1f ms   wc -l %8.1f ms   ratio %.2f (target 2.5)\n", median(shown),
                    median(wc), median(shown) / median(wc));
        std::printf("  mark rewrite     %8.1f ms   floor %8.1f ms   ratio %.2f (target 1.25)\n", median(mark),
                    median(floor), median(mark) / median(floor));
        const DownBytes bytes = measureDownBytes(folder);
        std::printf("  Down inside the page: %zu bytes, Down that scrolls: %zu bytes (targets 100 and 300)\n",
                    bytes.insidePage, bytes.scrolling);
        if (lines == sizes.back()) {
            std::printf("  peak memory showing the list: %.1f MB (target 100)\n",
                        static_cast<double>(peakMemoryKbOfChild(argv[0], file)) / 1024.0);
        }
    }
    fs::remove_all(folder);
    return 0;
}
