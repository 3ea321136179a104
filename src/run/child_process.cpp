#include "run/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "run/program_search.hpp"
#include "utility/terminfo.hpp"

namespace zeph::run {
namespace {

// SIGINT and SIGQUIT are ignored here while a child runs, as system() does.
class IgnoredInterrupts {
public:
    // The previous handling is saved for the destructor, which puts it back on each way out of
    // runChild.
    IgnoredInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGINT, &ignore, &interrupt_);
        ::sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~IgnoredInterrupts() {
        ::sigaction(SIGINT, &interrupt_, nullptr);
        ::sigaction(SIGQUIT, &quit_, nullptr);
    }
    // A copy would put the old handling back a second time, perhaps while a child is still
    // running.
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

private:
    struct sigaction interrupt_ {
    }, quit_{};
};

[[noreturn]] void becomeChild(const std::filesystem::path& program, const std::vector<std::string>& argv,
                              const ChildOptions& options, int outputFd) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (options.log >= 0) {
        ::dup2(options.log, STDOUT_FILENO);
        ::dup2(options.log, STDERR_FILENO);
    }
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(127);
    if (outputFd >= 0) ::dup2(outputFd, STDOUT_FILENO);
    if (options.quiet) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            if (outputFd < 0) ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    ::_exit(127);
}

// A child killed by SIGKILL (9) gets status 137. Exit status 127 is what becomeChild uses when
// exec fails, so it is reported as not started.
ChildEnd endOf(int status) {
    ChildEnd end;
    if (WIFSIGNALED(status)) {
        end.signalled = true;
        end.status = 128 + WTERMSIG(status);
    } else {
        end.status = WEXITSTATUS(status);
        end.started = end.status != 127;
    }
    return end;
}

// Waits for the child, stopping it at the limit: TERM, then KILL five seconds later.
int waitFor(pid_t pid, const std::optional<std::chrono::seconds>& limit, bool& timedOut) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
    bool terminated = false;
    for (;;) {
        int status = 0;
        // Without a limit the call blocks until the child ends; with one it only looks, and the
        // loop sleeps 20 ms between looks.
        const pid_t done = ::waitpid(pid, &status, limit ? WNOHANG : 0);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return 0;
        if (!limit) continue;
        const auto now = Clock::now();
        // With a limit of 600 s, TERM is sent once at 600 s, and from 605 s KILL is repeated until
        // the child has been collected.
        if (now >= deadline && !terminated) {
            ::kill(pid, SIGTERM);
            terminated = timedOut = true;
        } else if (terminated && now >= deadline + std::chrono::seconds(5)) {
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void readAll(int fd, std::string& into) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the output, which comes only when every copy of the pipe's writing
        // end is closed.
        if (n <= 0) return;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

ChildEnd runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    const std::filesystem::path program = argv.empty() ? std::filesystem::path() : findOnPath(argv[0]);
    if (program.empty()) return ChildEnd{127, false, false, false};
    const IgnoredInterrupts ignored;
    int pipeFds[2] = {-1, -1};
    if (options.output != nullptr && ::pipe2(pipeFds, O_CLOEXEC) != 0) return ChildEnd{127, false, false, false};
    const pid_t pid = ::fork();
    if (pid < 0) return ChildEnd{127, false, false, false};
    if (pid == 0) becomeChild(program, argv, options, pipeFds[1]);
    if (options.output != nullptr) {
        ::close(pipeFds[1]);
        readAll(pipeFds[0], *options.output);
        ::close(pipeFds[0]);
    }
    bool timedOut = false;
    ChildEnd end = endOf(waitFor(pid, options.limit, timedOut));
    end.timedOut = timedOut;
    return end;
}

namespace {

// What zeph leaves undone when it is killed: its alternate screen, a hidden cursor, colours.
void giveTerminalBack(const termios& modes) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &modes);
    std::string why, reset;
    if (terminfo::load(why)) {
        reset = terminfo::text("sgr0") + terminfo::text("cnorm") + terminfo::text("rmcup");
        terminfo::unload();
    }
    // Used when terminfo gives nothing: plain attributes, visible cursor, and back from the
    // alternate screen.
    if (reset.empty()) reset = "\033[0m\033[?25h\033[?1049l";
    reset += "\r\n";
    if (::write(STDOUT_FILENO, reset.data(), reset.size()) < 0) {
        // Nothing more can be done for a terminal that takes no bytes.
    }
}

}  // namespace

ChildEnd runInTerminal(const std::vector<std::string>& argv) {
    termios modes{};
    // The modes are read before the child starts, since it may change them.
    const bool terminal = ::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &modes) == 0;
    const ChildEnd end = runChild(argv);
    // A child that exits by itself is left to restore the terminal; one killed by a signal had no
    // chance to.
    if (terminal && end.signalled) giveTerminalBack(modes);
    return end;
}

}  // namespace zeph::run
