// A source port's output goes to its log in zeph-run's state folder, never to the terminal; a
// port that fails is said in one line with the log's last lines, shown without their control
// bytes, and the log's path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "cd_fixture.hpp"
#include "run/child_process.hpp"
#include "run/mission_folders.hpp"
#include "run/native_run.hpp"
#include "run/port_log.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

run::ChildOptions toLog(const run::PortLog& log) {
    run::ChildOptions options;
    options.log = log.file.fd();
    return options;
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PortLog, TheStateFolderIsAbsoluteOrRefused) {
    const struct {
        std::optional<std::string> state, home;
        std::optional<std::string> folder;  // nothing: refused
    } cases[] = {
        {"/state", "/home/u", "/state/zeph"},
        {std::nullopt, "/home/u", "/home/u/.local/state/zeph"},
        {"", "/home/u", "/home/u/.local/state/zeph"},
        {"state", "/home/u", "/home/u/.local/state/zeph"},  // a relative one is passed over
        {"state", "home", std::nullopt},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedEnv state("XDG_STATE_HOME", c.state);
        const ScopedEnv home("HOME", c.home);
        if (c.folder) {
            EXPECT_EQ(run::zephStateFolder(), *c.folder);
        } else {
            EXPECT_THROW(run::zephStateFolder(), run::Failure) << c.home.value_or("(unset)");
        }
    }
}

TEST(PortLog, EachLaunchReplacesTheLogAndNeverWritesThroughALink) {
    test::TempDir dir;
    const ScopedEnv state("XDG_STATE_HOME", (dir.path() / "state").string());
    const fs::path precious = dir.path() / "precious";
    std::ofstream(precious) << "mine";
    {
        const run::PortLog log = run::openPortLog();
        EXPECT_EQ(log.path, dir.path() / "state/zeph/port.log");
        const run::ChildEnd end = run::runChild({"/bin/sh", "-c", "echo to-out; echo to-err >&2"}, toLog(log));
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(contentsOf(dir.path() / "state/zeph/port.log"), "to-out\nto-err\n");
    fs::remove(dir.path() / "state/zeph/port.log");
    fs::create_symlink(precious, dir.path() / "state/zeph/port.log");
    {
        const run::PortLog log = run::openPortLog();
        run::runChild({"/bin/sh", "-c", "echo second"}, toLog(log));
    }
    EXPECT_EQ(contentsOf(precious), "mine");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "state/zeph/port.log"));
    EXPECT_EQ(contentsOf(dir.path() / "state/zeph/port.log"), "second\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "state/zeph"), {}), 1) << "no scratch is left";
}

TEST(PortLog, TheLastTenLinesAreShownWithoutTheirControlBytes) {
    test::TempDir dir;
    std::string text;
    for (int k = 1; k <= 12; ++k) text += "line " + std::to_string(k) + "\r\n";
    text += "R_Init \x1b]0;owned\x07 done";  // the last line has no line end
    dir.write("port.log", text);
    const std::vector<std::string> lines = run::lastLogLines(dir.path() / "port.log", 10);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "line 4");
    EXPECT_EQ(lines[8], "line 12");
    EXPECT_EQ(lines.back(), "R_Init \\x1b]0;owned\\x07 done");

    // A log of megabytes is read from its end only, and a line cut there is not shown.
    dir.write("big.log", std::string(3'000'000, 'x') + "\nlast\n");
    EXPECT_EQ(run::lastLogLines(dir.path() / "big.log", 10), std::vector<std::string>{"last"});
    dir.write("empty.log", "");
    EXPECT_TRUE(run::lastLogLines(dir.path() / "empty.log", 10).empty());
    EXPECT_TRUE(run::lastLogLines(dir.path() / "missing.log", 10).empty());
    fs::create_symlink(dir.path() / "port.log", dir.path() / "link.log");
    EXPECT_TRUE(run::lastLogLines(dir.path() / "link.log", 10).empty()) << "read through a link";
}

TEST(PortLog, AFailedPortIsSaidWithItsLastLinesAndNothingOfItReachesTheTerminal) {
    CdFixture f;
    const ScopedEnv state("XDG_STATE_HOME", (f.dir.path() / "state").string());
    const ScopedEnv display("DISPLAY", ":0");
    const fs::path port = f.dir.path() / "chocolate-doom";
    std::ofstream(port) << "#!/bin/sh\nfor k in 1 2 3 4 5 6 7 8 9 10 11; do echo \"out $k\"; done\n"
                           "echo 'W_Init: bad' >&2\nexit \"${PORT_STATUS:-0}\"\n";
    ::chmod(port.c_str(), 0755);
    run::RunSettings settings;
    settings.cdrom = f.cd;
    f.record.title = "SEVENTH HEAVEN \x84";  // code page 437's a with dots
    const run::NativePlan plan{run::portAt(port), "/iwads/freedoom2.wad"};
    const fs::path log = f.dir.path() / "state/zeph/port.log";
    for (const char* status : {"0", "3"}) {
        const ScopedEnv portStatus("PORT_STATUS", status);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int ended = run::playNatively(f.record, settings, plan, false);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ended, std::stoi(status));
        EXPECT_EQ(out, "Starting SEVENTH HEAVEN \xc3\xa4 in chocolate-doom on freedoom2.wad\n");
        EXPECT_NE(contentsOf(log).find("out 1\n"), std::string::npos);
        EXPECT_NE(contentsOf(log).find("W_Init: bad\n"), std::string::npos);
        if (std::string(status) == "0") {
            EXPECT_EQ(said, "") << "a port that ends well shows nothing of its log";
            continue;
        }
        EXPECT_EQ(said,
                  "zeph-run: SEVENTH HEAVEN \xc3\xa4 in chocolate-doom ended with status 3\n"
                  "    out 3\n    out 4\n    out 5\n    out 6\n    out 7\n    out 8\n    out 9\n"
                  "    out 10\n    out 11\n    W_Init: bad\n"
                  "zeph-run: all it wrote is in " +
                      log.string() + "\n");
    }
}

TEST(PortLog, HowThePortEndedIsSaid) {
    test::TempDir dir;
    run::ChildEnd killed;
    killed.signalled = true;
    killed.status = 128 + 11;
    const std::string report = run::failedPortReport("CANYON RUN", "crispy-doom", killed, dir.path() / "gone.log");
    EXPECT_EQ(report,
              "zeph-run: CANYON RUN in crispy-doom was stopped by signal 11\n    (the port wrote nothing)\n"
              "zeph-run: all it wrote is in " +
                  (dir.path() / "gone.log").string() + "\n");
    const run::ChildEnd failed{255, false, false, true};
    EXPECT_EQ(run::describeEnd(failed), "ended with status 255");
}

}  // namespace
}  // namespace zeph
