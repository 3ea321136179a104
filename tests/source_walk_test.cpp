// The walk of the source folders while the folders change under it: a folder that goes away
// before the walk reads it is named as gone, and the rest of the sources are still found.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "collection/source_scan.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "PK";
}

std::vector<std::string> archiveNames(const std::vector<collection::Source>& sources) {
    std::vector<std::string> names;
    names.reserve(sources.size());
    for (const collection::Source& s : sources) names.push_back(s.archive.filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Vanishing {
    const char* how;
    std::function<void(const fs::path&)> change;  // done to the folder as the walk comes to it
};

TEST(SourceWalk, AFolderThatGoesMidWalkIsNamedAsGoneAndTheRestIsFound) {
    const Vanishing ways[] = {
        {"removed", [](const fs::path& folder) { fs::remove_all(folder); }},
        {"made a file",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             touch(folder);
         }},
        {"moved away", [](const fs::path& folder) { fs::rename(folder, folder.parent_path().parent_path() / "away"); }},
    };
    for (const Vanishing& way : ways) {
        SCOPED_TRACE(way.how);
        test::TempDir dir;
        const fs::path src = dir.path() / "src";
        for (const char* archive : {"a/one.zip", "b/two.zip", "b/deeper/three.zip", "c/four.zip", "five.zip"})
            touch(src / archive);
        collection::BuildOptions options;
        options.sources = {src};
        options.collection = dir.path() / "collection";
        std::vector<collection::LeftOut> passed;
        const auto sources = collection::findSources(options, passed, [&](const fs::path& folder) {
            if (folder == src / "b") way.change(folder);
        });
        EXPECT_EQ(archiveNames(sources), (std::vector<std::string>{"five.zip", "four.zip", "one.zip"}));
        ASSERT_EQ(passed.size(), 1u);
        EXPECT_EQ(passed[0].source, src / "b");
        EXPECT_NE(passed[0].reason.find("is gone"), std::string::npos) << passed[0].reason;
        EXPECT_FALSE(passed[0].failure) << "what went with it is no archive that could not be read";
    }
}

TEST(SourceWalk, TheWalkStillFollowsNoLinkAndPassesTheCollectionOver) {
    test::TempDir dir;
    const fs::path src = dir.path() / "src", elsewhere = dir.path() / "elsewhere";
    touch(src / "a/one.zip");
    touch(elsewhere / "outside.zip");
    touch(src / "collection/cd/DOOM2/WADS-A-C/OLD.ZIP");
    fs::create_directory_symlink(elsewhere, src / "link");
    collection::BuildOptions options;
    options.sources = {src};
    options.collection = src / "collection";
    std::vector<collection::LeftOut> passed;
    EXPECT_EQ(archiveNames(collection::findSources(options, passed)), std::vector<std::string>{"one.zip"});
    EXPECT_TRUE(passed.empty());
}

}  // namespace
}  // namespace zeph
