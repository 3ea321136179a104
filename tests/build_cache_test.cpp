// The builder's cache beside another program that holds it: the builder waits a while, then
// stops with one line, and the cache is left as it was; only a file that is no cache is replaced.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "collection/build_cache.hpp"
#include "collection/build_types.hpp"
#include "collection/builder.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using collection::BuildCache;
using collection::BuildFailure;
using collection::SourceStamp;
using namespace std::chrono_literals;

// A connection of another program to the cache file.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~OtherProgram() { sqlite3_close(db_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    void exec(const char* sql) const {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
    }
    // The first column of the first row the query gives.
    std::string value(const char* sql) const {
        std::string result;
        sqlite3_exec(
            db_, sql,
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
                return 0;
            },
            &result, nullptr);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

collection::Analysis leftOutAnalysis() {
    collection::Analysis analysis;
    analysis.leftOut = "holds nothing a game can play";
    return analysis;
}

const SourceStamp kStamp{100, 7, ""};

// A cache with one row, of /levels/old.zip, as an earlier run left it.
fs::path cacheWithOneRow(const test::TempDir& dir) {
    fs::path file = dir.path() / "zeph-make-collection.cache";
    BuildCache cache(file);
    cache.keep("/levels/old.zip", kStamp, leftOutAnalysis(), {});
    cache.commit();
    return file;
}

bool knowsOldRow(const fs::path& file) {
    const BuildCache cache(file, 200ms);
    return cache.find("/levels/old.zip", kStamp).has_value();
}

void expectOneLineNamingTheHolder(const std::string& message, const fs::path& file) {
    EXPECT_NE(message.find("another program holds it"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

TEST(BuildCache, ACommitThatAnotherProgramsReadHoldsUpStopsAndLeavesTheCacheAsItWas) {
    const test::TempDir dir;
    const fs::path file = cacheWithOneRow(dir);
    {
        const OtherProgram reader(file);
        reader.exec("BEGIN");
        reader.exec("SELECT count(*) FROM sources");  // a read lock, held to the transaction's end
        BuildCache cache(file, 200ms);
        cache.keep("/levels/new.zip", kStamp, leftOutAnalysis(), {});
        try {
            cache.commit();
            ADD_FAILURE() << "the commit went through a reader's lock";
        } catch (const BuildFailure& failure) {
            expectOneLineNamingTheHolder(failure.what(), file);
        }
        reader.exec("COMMIT");
        EXPECT_EQ(reader.value("PRAGMA integrity_check"), "ok");
    }
    EXPECT_TRUE(knowsOldRow(file)) << "the failed commit was rolled back";
    const BuildCache again(file, 200ms);
    EXPECT_FALSE(again.find("/levels/new.zip", kStamp)) << "nothing of it was kept";
}

TEST(BuildCache, AHolderThatLetsGoWithinTheWaitIsWaitedFor) {
    const test::TempDir dir;
    const fs::path file = cacheWithOneRow(dir);
    BuildCache cache(file, 10s);
    cache.keep("/levels/new.zip", kStamp, leftOutAnalysis(), {});
    {
        const OtherProgram reader(file);
        reader.exec("BEGIN");
        reader.exec("SELECT count(*) FROM sources");
        std::jthread release([&] {
            std::this_thread::sleep_for(300ms);
            reader.exec("COMMIT");
        });
        EXPECT_NO_THROW(cache.commit());
    }
    const BuildCache again(file, 200ms);
    EXPECT_TRUE(again.find("/levels/new.zip", kStamp));
}

TEST(BuildCache, AFileThatIsNoCacheIsStartedAfreshAndABusyOneIsNeverRemoved) {
    const test::TempDir dir;
    const fs::path garbage = dir.path() / "garbage.cache";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');
    {
        BuildCache cache(garbage, 200ms);
        cache.keep("/levels/new.zip", kStamp, leftOutAnalysis(), {});
        cache.commit();
    }
    EXPECT_TRUE(BuildCache(garbage, 200ms).find("/levels/new.zip", kStamp)) << "a cache again";

    const fs::path file = cacheWithOneRow(dir);
    struct stat before {};
    ::stat(file.c_str(), &before);
    {
        const OtherProgram holder(file);
        holder.exec("BEGIN EXCLUSIVE");
        try {
            const BuildCache cache(file, 200ms);
            ADD_FAILURE() << "the cache was opened through an exclusive hold";
        } catch (const BuildFailure& failure) {
            expectOneLineNamingTheHolder(failure.what(), file);
        }
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0) << "the busy cache was removed";
        EXPECT_EQ(after.st_ino, before.st_ino) << "the busy cache was replaced";
        holder.exec("COMMIT");
    }
    EXPECT_TRUE(knowsOldRow(file));
}

// The builder's run itself, its cache held by another program while the workers flush what they
// read: the run stops with the line on the caller's thread, and the cache keeps what it had.
TEST(BuildCache, ABuildWhoseCacheAnotherProgramHoldsStopsWithOneLine) {
    const test::TempDir dir;
    const fs::path src = dir.path() / "src", out = dir.path() / "collection";
    levels::writeZip(src / "first.zip", {{"FIRST.WAD", levels::wadOf("PWAD", {{"MAP01", ""}})}});
    collection::BuildOptions options;
    options.sources = {src};
    options.collection = out;
    options.jobs = 3;
    collection::buildCollection(options, {});
    // More than one batch, so that a worker writes into the cache while the reader holds it.
    for (int i = 0; i < 300; ++i) {
        levels::writeZip(src / ("level" + std::to_string(i) + ".zip"),
                         {{"L.WAD", levels::wadOf("PWAD", {{"MAP01", ""}})}});
    }
    const fs::path file = out / "zeph-make-collection.cache";
    const OtherProgram reader(file);
    reader.exec("BEGIN");
    reader.exec("SELECT count(*) FROM sources");
    try {
        collection::buildCollection(options, {});
        ADD_FAILURE() << "the build went through a reader's lock";
    } catch (const BuildFailure& failure) {
        expectOneLineNamingTheHolder(failure.what(), file);
    }
    reader.exec("COMMIT");
    EXPECT_EQ(reader.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(reader.value("SELECT count(*) FROM sources"), "1") << "the first run's row, and no other";
}

}  // namespace
}  // namespace zeph
