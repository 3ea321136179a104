// The IWAD search among what else a folder of IWADs may hold: a FIFO, a folder, links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "level_archives.hpp"
#include "run/iwad_search.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

std::string doom2Iwad() { return levels::wadOf("IWAD", {{"MAP01", ""}}); }

// The search's answer, or nothing when it has not come within seconds: then whatever waits on
// the FIFO is let go by a writer that comes and goes, so the test ends either way.
std::optional<std::optional<fs::path>> searchedPromptly(const std::vector<fs::path>& folders, const fs::path& fifo) {
    std::future<std::optional<fs::path>> search =
        std::async(std::launch::async, [&] { return run::findIwad(*gameRowNamed("DOOM2"), folders); });
    if (search.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return search.get();
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    search.wait();
    return std::nullopt;
}

TEST(IwadSearch, OnlyAPlainFileCountsAndAFifoOfTheNameHoldsNothingUp) {
    const struct {
        const char* what;
        std::function<void(const fs::path& name, const fs::path& fifo, const fs::path& real)> make;
        bool firstTaken;
    } cases[] = {
        {"a FIFO", [](const fs::path& name, const fs::path&, const fs::path&) { ::mkfifo(name.c_str(), 0644); }, false},
        {"a link to a FIFO",
         [](const fs::path& name, const fs::path& fifo, const fs::path&) { fs::create_symlink(fifo, name); }, false},
        {"a folder", [](const fs::path& name, const fs::path&, const fs::path&) { fs::create_directory(name); }, false},
        {"a link to the IWAD",
         [](const fs::path& name, const fs::path&, const fs::path& real) { fs::create_symlink(real, name); }, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path first = dir.path() / "first", later = dir.path() / "later";
        fs::create_directories(first);
        fs::create_directories(later);
        dir.write("later/DOOM2.WAD", doom2Iwad());
        const fs::path fifo = dir.path() / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        c.make(first / "doom2.wad", fifo, later / "DOOM2.WAD");
        const std::optional<std::optional<fs::path>> found = searchedPromptly({first, later}, first / "doom2.wad");
        ASSERT_TRUE(found) << c.what << ": the search waited on it";
        EXPECT_EQ(*found, c.firstTaken ? first / "doom2.wad" : later / "DOOM2.WAD") << c.what;
    }
}

}  // namespace
}  // namespace zeph
