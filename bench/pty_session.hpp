// A program on a pseudo-terminal of 80 x 25, started with posix_spawn (a fork of a large
// process would add its own milliseconds to every start), and the clock read when its output
// arrives: a figure runs until the last byte of the screen it waits for.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

inline double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The environment of this process with some names set or removed ("NAME=" removes NAME).
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const std::string& c) { return c.substr(0, c.find('=')) == name; });
        if (!changed) env.push_back(entry);
    }
    for (const std::string& c : changes) {
        if (c.back() != '=') env.push_back(c);
    }
    return env;
}

inline pid_t spawn(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<std::string>& env,
                   int in, int out, int closeInChild = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Milliseconds from spawn to exit of a command whose output is thrown away.
inline double timeCommand(const std::vector<std::string>& argv, const fs::path& folder) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const auto start = Clock::now();
    const pid_t pid = spawn(argv, folder, environmentWith({}), null, null);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = msBetween(start, Clock::now());
    close(null);
    return ms;
}

inline long statusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

class PtySession {
public:
    PtySession(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<std::string>& env) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        started_ = Clock::now();
        pid_ = spawn(argv, folder, env, slave, slave, slave);
        close(slave);
    }
    ~PtySession() { stop(); }
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

    void send(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) < 0) std::perror("write");
    }

    struct Screen {
        bool seen = false;       // the text came
        Clock::time_point last;  // when the last byte of the screen came
        std::size_t bytes = 0;
        long peakAnonKb = 0;  // the highest RssAnon seen while waiting, sampled each millisecond
        std::string text;     // the bytes, when a screen of a few is waited for
    };

    // Reads until text has come (empty: any byte) and then nothing for quietMs.
    Screen waitFor(const std::string& text, int quietMs = 40, int timeoutMs = 60000, bool sampleMemory = false) {
        Screen s;
        std::string seen;
        const auto give_up = Clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[65536];
        while (Clock::now() < give_up) {
            const bool waitingForText = !(text.empty() ? s.bytes > 0 : seen.find(text) != std::string::npos);
            pollfd fd{master_, POLLIN, 0};
            const int ready = poll(&fd, 1, sampleMemory ? 1 : (waitingForText ? 100 : quietMs));
            if (sampleMemory) s.peakAnonKb = std::max(s.peakAnonKb, statusKb(pid_, "RssAnon:"));
            if (ready > 0) {
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                s.last = Clock::now();
                s.bytes += static_cast<std::size_t>(n);
                if (text.empty() && s.text.size() < 4096) s.text.append(buffer, static_cast<std::size_t>(n));
                if (waitingForText) seen.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (!waitingForText && msBetween(s.last, Clock::now()) >= quietMs) break;
        }
        s.seen = text.empty() ? s.bytes > 0 : seen.find(text) != std::string::npos;
        return s;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitFor("", 50, 500);
        waitpid(pid_, nullptr, 0);
        close(master_);
        pid_ = -1;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    Clock::time_point started_;
};

// Runs the rest of the process, children included, on the first n processors (0: all).
class Processors {
public:
    explicit Processors(int n) {
        sched_getaffinity(0, sizeof all_, &all_);
        if (n <= 0) return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu) {
            if (CPU_ISSET(cpu, &all_)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof some, &some);
    }
    ~Processors() { sched_setaffinity(0, sizeof all_, &all_); }
    static int count() {
        cpu_set_t set;
        sched_getaffinity(0, sizeof set, &set);
        return CPU_COUNT(&set);
    }

private:
    cpu_set_t all_;
};

}  // namespace bench
