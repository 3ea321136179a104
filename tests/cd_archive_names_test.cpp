// The 8.3 names the CD's archives get from their sources' names: the name people know where it
// fits, a made-up tail only for a long name or a clash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "collection/builder.hpp"
#include "collection/cd_names.hpp"
#include "collection/dos_short_name.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/dos_names.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

int run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

collection::ArchivePlan missionFrom(const std::string& source, const std::string& folder = "DOOM2/WADS-D-F") {
    collection::ArchivePlan plan;
    plan.source = fs::path("/src") / source;
    plan.entries = {{"DOOM2D-F.DAT", folder}};
    return plan;
}

// The CD name of each source, placed in one folder in this order.
std::vector<std::string> namesOf(const std::vector<std::string>& sources) {
    std::vector<collection::ArchiveRecord> records(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) records[i].analysis.plans.push_back(missionFrom(sources[i]));
    std::vector<collection::LeftOut> leftOut;
    collection::place(records, {}, "/out", leftOut);
    EXPECT_TRUE(leftOut.empty());
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const collection::ArchiveRecord& r : records) {
        for (const collection::Placed& p : r.placed) names.push_back(p.dosName);
    }
    return names;
}

TEST(CdArchiveNames, ATarballIsNamedByItsStemBeforeTheDoubleExtension) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"depot.tar.gz", "DEPOT.ZIP"},       {"depot.tar.bz2", "DEPOT.ZIP"}, {"depot.tar.xz", "DEPOT.ZIP"},
        {"depot.tar.Z", "DEPOT.ZIP"},        {"DEPOT.TAR.GZ", "DEPOT.ZIP"},  {"depot.tgz", "DEPOT.ZIP"},
        {"depot.tar", "DEPOT.ZIP"},          {"Night.zip", "NIGHT.ZIP"},     {"d-2_x!.tar.xz", "D-2_X!.ZIP"},
        {"eight888.tar.gz", "EIGHT888.ZIP"},
    };
    for (const Case& c : cases) EXPECT_EQ(namesOf({c.source}), std::vector<std::string>{c.expected}) << c.source;
}

TEST(CdArchiveNames, OnlyALongStemOrAClashGetsAMadeUpTail) {
    struct Case {
        const char* source;
        std::string kept;  // the letters of the stem that stay before the tail
    };
    const Case cases[] = {{"ninechars.tar.gz", "NINEC"},
                          {"my level.tar.gz", "MYLEV"},
                          {"caf\xC3\xA9.tar.gz", "CAF"},
                          {"a.b.tar.gz", "AB"}};
    for (const Case& c : cases) {
        const std::vector<std::string> names = namesOf({c.source});
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(isPlainDosName(names[0])) << c.source << " gave " << names[0];
        EXPECT_EQ(names[0].substr(0, c.kept.size()), c.kept) << c.source << " gave " << names[0];
        EXPECT_EQ(names[0].size(), c.kept.size() + 3 + 4) << c.source << " gave " << names[0] << ": a tail of three";
    }
    const std::vector<std::string> clash = namesOf({"depot.zip", "depot.tar.gz", "DEPOT.7z"});
    ASSERT_EQ(clash.size(), 3u);
    EXPECT_EQ(clash[0], "DEPOT.ZIP") << "the first keeps its name";
    EXPECT_NE(clash[1], clash[2]);
    for (const std::string& other : {clash[1], clash[2]}) {
        EXPECT_NE(other, "DEPOT.ZIP");
        EXPECT_TRUE(isPlainDosName(other)) << other;
    }
}

// Each file below the CD folder by its name.
std::map<std::string, fs::path> cdFiles(const fs::path& cd) {
    std::map<std::string, fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(cd)) {
        if (entry.is_regular_file()) found[entry.path().filename().string()] = entry.path();
    }
    return found;
}

TEST(CdArchiveNames, TarballsOfEveryPackingReachTheCdUnderTheirOwnNames) {
    test::TempDir dir;
    const fs::path src = dir.path() / "src", work = dir.path() / "work";
    fs::create_directories(src);
    fs::create_directories(work);
    const std::map<std::string, std::string> packings = {{"gzipped.tar.gz", "z"},
                                                         {"bzipped.tar.bz2", "j"},
                                                         {"xzipped.tar.xz", "J"},
                                                         {"squeezed.tar.Z", "Z"},
                                                         {"tgzd.tgz", "z"}};
    for (const auto& [name, flag] : packings) {
        // Each its own level, or the later ones would be copies of the first.
        std::ofstream(work / "LEVEL.WAD", std::ios::binary) << levels::wadOf("PWAD", {{"MAP01", ""}, {"THINGS", name}});
        const std::string command =
            "cd '" + work.string() + "' && bsdtar -c" + flag + "f '" + (src / name).string() + "' LEVEL.WAD";
        ASSERT_EQ(run(command), 0) << command;
    }
    collection::BuildOptions options;
    options.sources = {src};
    options.collection = dir.path() / "collection";
    const collection::BuildReport report = collection::buildCollection(options, {});
    EXPECT_TRUE(report.leftOut.empty());
    const std::map<std::string, fs::path> onCd = cdFiles(options.collection / "cd");
    for (const char* name : {"GZIPPED.ZIP", "BZIPPED.ZIP", "XZIPPED.ZIP", "SQUEEZED.ZIP", "TGZD.ZIP"})
        EXPECT_EQ(onCd.count(name), 1u) << name;
}

}  // namespace
}  // namespace zeph
