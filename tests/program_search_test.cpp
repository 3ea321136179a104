// The one search for the programs zeph-run starts, and that each is started by the whole path it
// found: a program of the name put in the collection (the current folder) is never run, whatever
// PATH holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/port_search.hpp"
#include "run/program_search.hpp"
#include "run/solution_pager.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

// An environment variable set (or, given nothing, unset) for one test and put back after it.
class EnvFor {
public:
    EnvFor(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvFor() { set(old_); }
    EnvFor(const EnvFor&) = delete;
    EnvFor& operator=(const EnvFor&) = delete;

private:
    void set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(old_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path old_;
};

// mytool three times: in the collection, in its relative folder bin, and in an absolute folder.
// Each copy notes in the log which it is, the path it was started by and its arguments.
struct Planted {
    test::TempDir dir;
    fs::path collection = dir.path() / "collection";
    fs::path absolute = dir.path() / "programs";
    fs::path log = dir.path() / "ran";
    CurrentFolder inCollection{(fs::create_directories(collection / "bin"), collection)};

    Planted() {
        plant(collection / "mytool", "collection");
        plant(collection / "bin" / "mytool", "relative");
        plant(absolute / "mytool", "absolute");
    }
    void plant(const fs::path& file, const std::string& which) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\necho \"" << which << " $0 $*\" >> '" << log.string() << "'\n";
        ::chmod(file.c_str(), 0755);
    }
    std::string ran() const { return dir.has("ran") ? dir.read("ran") : ""; }
};

TEST(ProgramSearch, OnlyPathsAbsoluteFoldersAreSearched) {
    Planted p;
    const std::string a = p.absolute.string();
    const fs::path notExecutable = p.dir.path() / "plain";
    fs::create_directories(notExecutable);
    std::ofstream(notExecutable / "mytool") << "#!/bin/sh\n";
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {a + ":", true},  {":" + a, true},    {"::", false},      {"", false},
        {".:" + a, true}, {"bin:" + a, true}, {"bin:.::", false}, {notExecutable.string() + ":" + a, true},
    };
    for (const auto& c : cases) {
        const EnvFor path("PATH", c.path);
        EXPECT_EQ(run::findOnPath("mytool"), c.found ? p.absolute / "mytool" : fs::path()) << "PATH=" << c.path;
    }
    const EnvFor path("PATH", ":" + a);
    EXPECT_EQ(run::findOnPath("./mytool"), p.collection / "./mytool") << "a path named is itself, made whole";
    EXPECT_EQ(run::findOnPath("bin/mytool"), p.collection / "bin" / "mytool");
    EXPECT_EQ(run::findOnPath(""), fs::path());
    const EnvFor unset("PATH", std::nullopt);
    EXPECT_TRUE(run::findOnPath("sh").is_absolute()) << "no PATH: /usr/bin and /bin";
}

TEST(ProgramSearch, APortSetByNameIsSoughtInPathsAbsoluteFoldersAndUsrGames) {
    Planted p;
    const EnvFor path("PATH", ":bin:.:" + p.absolute.string() + "::");
    EXPECT_EQ(run::portFolders(), (std::vector<fs::path>{p.absolute, "/usr/games"}));
    EXPECT_EQ(run::findPort(PortFamily::Doom, "mytool", run::portFolders())->program, p.absolute / "mytool");
    const EnvFor empty("PATH", ":");
    EXPECT_FALSE(run::findPort(PortFamily::Doom, "mytool", run::portFolders())) << "the collection's mytool";
    const fs::path games = p.dir.path() / "games";
    p.plant(games / "mytool", "games");
    EXPECT_EQ(run::findPort(PortFamily::Doom, "mytool", {games})->program, games / "mytool");
}

// Each way zeph-run starts a program: by name, DOSBox as zeph-run.conf names it, $PAGER with its
// words. True when the program was started.
struct Start {
    const char* what;
    std::function<bool(const Planted&)> start;
    std::string argumentsAfterPath;  // what the log shows after the program's whole path; DIR is the test's folder
    long linesWhenMissing;           // what zeph-run says when it is not found
};

const Start kStarts[] = {
    {"a program by its name",
     [](const Planted&) {
         return run::runChild({"mytool", "one"}).started;
     },
     " one", 0},
    {"DOSBox",
     [](const Planted& p) {
         run::RunSettings settings;
         settings.cDrive = settings.cdrom = p.collection;
         settings.dosbox = "mytool";
         // Said as zeph-run's main says it.
         try {
             run::DosWorld(settings, p.collection).runBatch("PLAYIT.BAT", "");
             return true;
         } catch (const run::Failure& failure) {
             run::say(failure.what());
             return false;
         }
     },
     " -conf /tmp/zeph-run.", 1},
    {"the pager with its words",
     [](const Planted& p) {
         const EnvFor pager("PAGER", "mytool -R  -X");
         const EnvFor data("XDG_DATA_HOME", (p.dir.path() / "data").string());
         std::ofstream(p.collection / "SOLVE.TXT") << "jump";
         LaunchRecord record;
         record.kind = LaunchKind::Solution;
         record.archive = "SOLVE.TXT";
         testing::internal::CaptureStdout();
         run::showSolution(record, run::RunSettings{}, p.collection);
         return testing::internal::GetCapturedStdout().empty();
     },
     " -R -X DIR/data/zeph/.zeph-new-page-", 1},
};

TEST(ProgramSearch, EveryProgramIsStartedByTheWholePathFoundAndNeverFromTheCollection) {
    for (const Start& s : kStarts) {
        Planted p;
        const EnvFor path("PATH", ":" + p.absolute.string() + ":");
        EXPECT_TRUE(s.start(p)) << s.what;
        std::string expected = "absolute " + (p.absolute / "mytool").string() + s.argumentsAfterPath;
        if (const auto dir = expected.find("DIR"); dir != std::string::npos) expected.replace(dir, 3, p.dir.path());
        const std::string ran = p.ran();
        EXPECT_EQ(ran.substr(0, expected.size()), expected) << s.what;
        EXPECT_EQ(std::count(ran.begin(), ran.end(), '\n'), 1) << s.what << ": " << ran;
    }
    for (const Start& s : kStarts) {
        Planted p;
        const EnvFor path("PATH", "::bin:.");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.start(p)) << s.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.ran(), "") << s.what << ": the collection's own was run";
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), s.linesWhenMissing) << s.what << ": " << said;
    }
}

}  // namespace
}  // namespace zeph
