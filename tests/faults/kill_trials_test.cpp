// SIGKILL at random moments of the rewrites that hold data: the played mark of a catalogue,
// DRIVES.DAT and a collection rebuild. Afterwards each file is the old or the new version, whole,
// and every catalogue line names an archive that is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "collection/builder.hpp"
#include "control/settings_file.hpp"
#include "level_archives.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/scripted_device.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
// Kills per test for the catalogue and for DRIVES.DAT; the rebuild test has its own count of 40.
constexpr int kTrials = 200;

// A file that cannot be opened reads as an empty string rather than an error, so a vanished
// catalogue shows up as a wrong size.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Sorted because directory order is unspecified, which lets the tests compare a whole folder with
// a fixed list.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// mkdtemp replaces the X's inside pattern itself, so the string returned is the folder just made.
// The caller removes it.
fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zeph-kill-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
}

// Runs work over and over in a child and kills it after a random wait.
template <typename Work>
void killDuring(std::mt19937& random, Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Endless on purpose: a child that left this loop would go on to run the rest of the test
        // beside its parent. Round starts at 0 in each child, so only what work captures can make
        // one trial differ from the next.
        for (int round = 0;; ++round) work(round);
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
    ::kill(pid, SIGKILL);
    // Waiting until the child is gone keeps its last writes from overlapping with the caller's
    // reads, and leaves no zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(KillTrials, TheCatalogueIsAlwaysWholeWithOnlyMarksChanged) {
    const fs::path dir = scratchFolder();
    std::string original;
    for (int i = 0; i < 20000; ++i) {
        // Each line is 112 characters plus CR LF, so 114 bytes. The longest name, M19999.ZIP, has
        // 10 characters, so column 13 starts out blank on every line and a mark there is visible
        // as a change.
        std::string line = "M" + std::to_string(i) + ".ZIP";
        line.resize(14, ' ');
        line += "Mission " + std::to_string(i);
        line.resize(112, ' ');
        original += line + "\r\n";
    }
    std::ofstream(dir / "CAT.DAT", std::ios::binary) << original;
    std::mt19937 random(7);
    for (int trial = 0; trial < kTrials; ++trial) {
        killDuring(random, [&](int round) {
            DosDisk disk(dir, dir);
            CatalogueIndex index(disk, "CAT.DAT");
            markCatalogueLine(disk, "CAT.DAT", index, 1 + (round * 7919 + trial) % index.count());
        });
        // Marks pile up from trial to trial while original stays unmarked, so any number of stars
        // is accepted but no other difference.
        const std::string now = readFile(dir / "CAT.DAT");
        // Must stop the test on a mismatch, since the loop below indexes both strings by the same
        // position.
        ASSERT_EQ(now.size(), original.size()) << "trial " << trial;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != original[i]) {
                ASSERT_EQ(now[i], '*') << "trial " << trial << ", byte " << i;
                // Byte 126, for example, is 114 + 12: column 13 of the second line.
                ASSERT_EQ(i % 114, 12u) << "trial " << trial << ": only column 13 may change";
            }
        }
    }
    // A TEMP.DAT left by a kill is never taken for the catalogue: the next mark removes it.
    std::string beforeLast = readFile(dir / "CAT.DAT");
    // This mark runs in the test's own process and is not killed, so it has to cope with whatever
    // the last kill left.
    DosDisk disk(dir, dir);
    {
        CatalogueIndex index(disk, "CAT.DAT");
        markCatalogueLine(disk, "CAT.DAT", index, 1);
    }
    beforeLast[12] = '*';
    EXPECT_EQ(readFile(dir / "CAT.DAT"), beforeLast);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"CAT.DAT"})) << "no scratch file remains, nothing else came";
    fs::remove_all(dir);
}

TEST(KillTrials, DrivesDatIsAlwaysOneOfTheTwoVersions) {
    const fs::path dir = scratchFolder();
    const std::vector<std::string> versions[2] = {
        {"C:\\DOOM", "C:\\DOOM2", "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D", "C:\\SPEAR", "C:\\HERETIC", "D:\\",
         "PKUNZIP", "TYPE"},
        {"E:\\G\\DOOM", "E:\\G\\DOOM2", "E:\\G\\ROTT", "E:\\G\\DESCENT", "E:\\G\\WOLF3D", "E:\\G\\SPEAR",
         "E:\\G\\HERETIC", "F:\\", "UNZIP", "LIST"},
    };
    auto write = [&](int which) {
        State state;
        Screen screen;
        ScriptedDevice device;
        DosDisk disk(dir, dir);
        Context ctx{state, screen, device, disk};
        state.settings = Settings::fromLines(versions[which]);
        writeSettingsFile(ctx);
    };
    write(0);
    std::mt19937 random(11);
    for (int trial = 0; trial < kTrials; ++trial) {
        killDuring(random, [&](int round) { write(round % 2); });
        const auto values = readListItems(readFile(dir / "DRIVES.DAT"), 10);
        ASSERT_TRUE(values == versions[0] || values == versions[1]) << "trial " << trial;
    }
    write(1);
    EXPECT_EQ(readListItems(readFile(dir / "DRIVES.DAT"), 10), versions[1]);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"DRIVES.DAT"})) << "no scratch file remains, nothing else came";
    fs::remove_all(dir);
}

// Every line of every catalogue names an archive on the CD (or, for a plain solution, in the
// collection).
void expectUsable(const fs::path& collection, int trial) {
    for (const auto& entry : fs::directory_iterator(collection)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".DAT" || name == "DRIVES.DAT") continue;
        std::istringstream lines(readFile(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // getline takes off only the LF, so a line that was written whole still ends in CR.
            ASSERT_EQ(line.back(), '\r') << name << " is cut short, trial " << trial;
            const std::string archive = lineField(line, kArchiveField);
            bool found = false;
            // Searches all folders under cd and compares the bare file name, so the folder an
            // archive sits in does not matter.
            for (const auto& cd : fs::recursive_directory_iterator(collection / "cd"))
                found = found || cd.path().filename() == archive;
            ASSERT_TRUE(found) << name << " names " << archive << ", which is not there, trial " << trial;
        }
    }
}

TEST(KillTrials, ARebuildKilledAnywhereLeavesAUsableCollectionAndTheNextOneFinishes) {
    const fs::path dir = scratchFolder();
    // Starts from an empty src, or files of the previous version would stay. Version 0 leaves out
    // 0, 4, 8 and so on, 30 archives remaining; version 1 leaves out 3, 7, 11 and brings those
    // back. Every third number gets a name too long for 8.3.
    auto corpus = [&](int version) {
        fs::remove_all(dir / "src");
        for (int i = 0; i < 40; ++i) {
            if ((i + version) % 4 == 0) continue;  // each version drops some and adds others
            const std::string name = "level" + std::to_string(i) + (i % 3 == 0 ? "longer" : "");
            levels::writeZip(dir / "src" / (name + ".zip"),
                             {{name + ".wad", levels::wadOf("PWAD", {{"MAP01", std::string(4000, 'm')}})}});
        }
    };
    auto build = [&] {
        collection::BuildOptions options;
        options.sources = {dir / "src"};
        options.collection = dir / "collection";
        options.jobs = 2;
        collection::buildCollection(options, {});
    };
    // One complete build before the first kill, so that each trial interrupts the rebuild of an
    // existing collection.
    corpus(0);
    build();
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        // Versions run 1, 2, 3, 1 and so on, so the sources differ from those of the trial before
        // and each rebuild has changes to make.
        corpus(trial % 3 + 1);
        const pid_t pid = ::fork();
        // Unlike killDuring, this child builds once and may finish before the kill. _exit then
        // ends it without running the test program's own cleanup; the signal does no harm, as the
        // child has not been waited for yet.
        if (pid == 0) {
            build();
            ::_exit(0);
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 60000)(random));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        expectUsable(dir / "collection", trial);
        // A failed ASSERT inside expectUsable returns only from that function, so the loop has to
        // ask for it.
        if (HasFatalFailure()) break;
    }
    build();
    expectUsable(dir / "collection", -1);
    for (const auto& entry : fs::recursive_directory_iterator(dir / "collection")) {
        EXPECT_EQ(entry.path().filename().string().find("zeph-new"), std::string::npos) << entry.path();
    }
    // The sources stay as they are between the two builds, so any difference would come from what
    // the killed builds left behind.
    const std::string finished = readFile(dir / "collection" / "DOOM2J-L.DAT");
    fs::remove_all(dir / "collection");
    build();
    EXPECT_EQ(readFile(dir / "collection" / "DOOM2J-L.DAT"), finished) << "the same as a build from nothing";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zeph
