// SIGKILL at random moments of the two rewrites that hold data: the played mark of a catalogue
// and DRIVES.DAT. Afterwards each file is the old or the new version, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "control/catalogue_file.hpp"
#include "control/settings_file.hpp"
#include "utility/scripted_device.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
constexpr int kTrials = 200;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
        for (int round = 0;; ++round) work(round);
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(KillTrials, TheCatalogueIsAlwaysWholeWithOnlyMarksChanged) {
    const fs::path dir = scratchFolder();
    std::string original;
    for (int i = 0; i < 20000; ++i) {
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
        const std::string now = readFile(dir / "CAT.DAT");
        ASSERT_EQ(now.size(), original.size()) << "trial " << trial;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != original[i]) {
                ASSERT_EQ(now[i], '*') << "trial " << trial << ", byte " << i;
                ASSERT_EQ(i % 114, 12u) << "trial " << trial << ": only column 13 may change";
            }
        }
    }
    // A TEMP.DAT left by a kill is never taken for the catalogue: the next mark removes it.
    std::string beforeLast = readFile(dir / "CAT.DAT");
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
        {"C:\\DOOM", "C:\\DOOM2", "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D", "C:\\SPEAR", "C:\\HERETIC", "D:\\", "PKUNZIP", "TYPE"},
        {"E:\\G\\DOOM", "E:\\G\\DOOM2", "E:\\G\\ROTT", "E:\\G\\DESCENT", "E:\\G\\WOLF3D", "E:\\G\\SPEAR", "E:\\G\\HERETIC",
         "F:\\", "UNZIP", "LIST"},
    };
    auto write = [&](int which) {
        State state;
        Screen screen;
        ScriptedDevice device;
        DosDisk disk(dir, dir);
        Context ctx{state, screen, device, disk};
        for (std::size_t i = 0; i < 10; ++i) state.settings[i + 1] = versions[which][i];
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

}  // namespace
}  // namespace zeph
