// One build of a collection at a time, and a worker's failure carried to the one who asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "collection/build_types.hpp"
#include "collection/builder.hpp"
#include "collection/in_parallel.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/run_lock.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(InParallel, AWorkersExceptionReachesTheCallerAfterEveryThreadEnded) {
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    try {
        collection::inParallel(1000, 4, [&](std::size_t i) {
            ++running;
            if (i == 5) {
                --running;
                throw std::runtime_error("piece 5 failed");
            }
            std::this_thread::sleep_for(1ms);
            ++done;
            --running;
        });
        ADD_FAILURE() << "the worker's exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "piece 5 failed");
    }
    EXPECT_EQ(running, 0) << "a worker was still at work when the caller went on";
    EXPECT_LT(done, 999) << "the others went on taking work after the failure";
}

// Holds the builder's lock file as another build would: locked, with its process id in it.
class OtherBuild {
public:
    explicit OtherBuild(const fs::path& collection, const std::string& id) {
        fs::create_directories(collection);
        fd_ = ::open((collection / "zeph-make-collection.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(::write(fd_, id.data(), id.size()), static_cast<ssize_t>(id.size()));
    }
    ~OtherBuild() { end(); }
    OtherBuild(const OtherBuild&) = delete;
    OtherBuild& operator=(const OtherBuild&) = delete;
    void end() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

TEST(RunLock, TheHolderGivesItsProcessIdAndALinkAtTheLocksNameIsNeverFollowed) {
    const test::TempDir dir;
    dir.write("precious.txt", "the user's own");
    const fs::path file = dir.path() / "run.lock";
    fs::create_symlink(dir.path() / "precious.txt", file);
    {
        const RunLock first(file);
        ASSERT_TRUE(first.held());
        EXPECT_FALSE(fs::is_symlink(file));
        const RunLock second(file);
        EXPECT_FALSE(second.held()) << "two holders at once";
        EXPECT_EQ(second.holder(), ::getpid());
    }
    EXPECT_EQ(dir.read("precious.txt"), "the user's own");
    const RunLock after(file);
    EXPECT_TRUE(after.held()) << "the lock went with its holder";
}

struct Collection {
    test::TempDir dir;
    collection::BuildOptions options;
    Collection() {
        levels::writeZip(dir.path() / "src/canyon.zip", {{"CANYON.WAD", levels::wadOf("PWAD", {{"E1M1", ""}})}});
        options.sources = {dir.path() / "src"};
        options.collection = dir.path() / "collection";
    }
};

TEST(RunLock, ASecondBuildWithoutWaitingStopsAtOnceNamingTheFirst) {
    const Collection c;
    const OtherBuild first(c.options.collection, "4242\n");
    collection::BuildOptions options = c.options;
    options.wait = false;
    try {
        collection::buildCollection(options, {});
        ADD_FAILURE() << "two builds ran at once";
    } catch (const collection::BuildFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("process 4242"), std::string::npos) << failure.what();
    }
    EXPECT_FALSE(fs::exists(c.options.collection / "zeph-make-collection.cache")) << "it did not stop at once";
}

TEST(RunLock, ASecondBuildWaitsSayingSoOnceAndThenBuilds) {
    const Collection c;
    OtherBuild first(c.options.collection, "junk \x1b]0;x\x07");  // a holder it cannot name
    std::promise<void> told;
    std::atomic<int> lines{0};
    std::string said;
    auto second = std::async(std::launch::async, [&] {
        return collection::buildCollection(c.options, {}, [&](const std::string& line) {
            said = line;
            if (++lines == 1) told.set_value();
        });
    });
    ASSERT_EQ(told.get_future().wait_for(10s), std::future_status::ready) << "the second build did not say it waits";
    EXPECT_EQ(second.wait_for(300ms), std::future_status::timeout) << "it did not wait";
    EXPECT_FALSE(fs::exists(c.options.collection / "DOOMA-C.DAT"));
    first.end();
    ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(second.get().lines.at("DOOMA-C.DAT"), 1);
    EXPECT_EQ(lines, 1);
    EXPECT_NE(said.find("another zeph-make-collection"), std::string::npos) << said;
}

}  // namespace
}  // namespace zeph
