// The details the builder writes beside each catalogue: what every line's archive holds, read as
// the archive streams past and kept by the cache for a re-run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "collection/builder.hpp"
#include "collection/level_text.hpp"
#include "level_archives.hpp"
#include "map_lumps.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/cp437.hpp"
#include "utility/mission_details.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::levelText;
using levels::Lumps;
using levels::wadOf;
using levels::writeZip;
using test::littleEndian;
using test::readText;
using test::spoilKeepingItsStamp;
using test::writeText;
using test::operator+;

// A square room of one-sided walls, its player start inside.
Lumps roomLumps(const std::string& marker, int side = 256) {
    std::string vertexes, linedefs;
    const int corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (const auto& c : corners) vertexes += littleEndian(c[0], 2) + littleEndian(c[1], 2);
    for (unsigned k = 0; k < 4; ++k) {
        linedefs += littleEndian(k, 2) + littleEndian((k + 1) % 4, 2) + littleEndian(1, 2) + std::string(4, '\0') +
            littleEndian(0, 2) + littleEndian(0xFFFF, 2);
    }
    const std::string things = littleEndian(side / 2, 2) + littleEndian(side / 2, 2) + littleEndian(0, 2) +
        littleEndian(1, 2) + littleEndian(7, 2);
    return {{marker, ""}, {"THINGS", things}, {"LINEDEFS", linedefs}, {"VERTEXES", vertexes}};
}

struct Built {
    test::TempDir dir;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    std::optional<fs::path> solutions;
    fs::path helpFile;
    unsigned jobs = 3;
    collection::BuildReport report;
    void build() {
        collection::BuildOptions options;
        options.sources = {src};
        options.collection = out;
        options.solutions = solutions;
        options.helpFile = helpFile;
        options.jobs = jobs;
        report = collection::buildCollection(options, {});
    }
    std::optional<MissionDetails> details(const std::string& catalogue, const std::string& archive) const {
        return readMissionDetails(out / detailsFileName(catalogue), archive);
    }
};

// Every archive name of every catalogue's lines.
std::vector<std::pair<std::string, std::string>> everyLine(const fs::path& collection) {
    std::vector<std::pair<std::string, std::string>> lines;
    const DosDisk disk(collection, collection);
    for (const CatalogueFolder& c : allCatalogues()) {
        const CatalogueIndex index(disk, c.catalogue);
        for (int n = 1; n <= index.count(); ++n)
            lines.emplace_back(c.catalogue, lineField(index.line(n), kArchiveField));
    }
    return lines;
}

void writeFixtures(Built& b) {
    const std::string abyss = levelText("Abyss", "A deep pit", "DOOM") + "Author : Jane Doe\r\n";
    writeZip(b.src / "doom/abyss.zip",
             {{"ABYSS.WAD", wadOf("PWAD", roomLumps("E1M1") + roomLumps("E1M2"))}, {"ABYSS.TXT", abyss}});
    writeZip(b.src / "doom2/pair.zip",
             {{"pair1.wad", wadOf("PWAD", roomLumps("MAP01"))},
              {"pair2.wad", wadOf("PWAD", roomLumps("MAP02") + roomLumps("MAP03"))}});
    writeZip(b.src / "heretic/serpent.zip",
             {{"SERPENT.WAD", wadOf("PWAD", roomLumps("E1M1"))},
              {"SERPENT.TXT", levelText("Serpent", "Scales", "Heretic")}});
    writeZip(b.src / "wolf/nazi.zip",
             {{"GAMEMAPS.WL6", "maps"}, {"MAPHEAD.WL6", "head"}, {"NAZI.TXT", "Title : Nazi"}});
    writeZip(b.src / "music/metal.zip", {{"METAL.WAD", wadOf("PWAD", {{"D_E1M1", "mus"}})}});
    writeZip(b.src / "sounds/bang.zip", {{"BANG.WAD", wadOf("PWAD", {{"DSPISTOL", "snd"}})}});
    b.solutions = b.dir.path() / "solutions";
    writeText(*b.solutions / "walk.txt", "Title : Walkthrough\r\nE1M1: go left.\r\n");
}

TEST(BuilderDetails, EveryLineOfTheFixturesHasItsDetails) {
    Built b;
    writeFixtures(b);
    b.build();
    const auto lines = everyLine(b.out);
    ASSERT_EQ(lines.size(), 8u) << "a mission each of DOOM, DOOM II, HERETIC and WOLF, music, sound twice, a text";
    for (const auto& [catalogue, archive] : lines)
        EXPECT_TRUE(b.details(catalogue, archive)) << archive << " of " << catalogue << " has no details";

    const MissionDetails abyss = b.details("DOOMA-C.DAT", "ABYSS.ZIP").value();
    EXPECT_EQ(fieldValue(abyss, "title"), "Abyss");
    EXPECT_EQ(fieldValue(abyss, "Author"), "Someone") << "the first Author line of the text holds";
    EXPECT_EQ(fieldValue(abyss, "Description"), "A deep pit and more of it on the next line.");
    EXPECT_NE(abyss.text.find("Jane Doe"), std::string::npos);
    ASSERT_EQ(abyss.wads.size(), 1u);
    EXPECT_EQ(abyss.wads[0], (WadMaps{"ABYSS.WAD", {"E1M1", "E1M2"}}));
    EXPECT_EQ(abyss.port, PortNeed::Vanilla);
    EXPECT_EQ(abyss.archiveBytes, fs::file_size(b.src / "doom/abyss.zip"));
    ASSERT_TRUE(abyss.drawing) << "a room of its first map";
    EXPECT_FALSE(abyss.drawing->blank());

    const MissionDetails pair = b.details("COMBOS2.DAT", "PAIR.ZIP").value();
    const std::vector<WadMaps> pairMaps = {{"PAIR1.WAD", {"MAP01"}}, {"PAIR2.WAD", {"MAP02", "MAP03"}}};
    EXPECT_EQ(pair.wads, pairMaps) << "each WAD's maps, in order, under its name on the CD";
    EXPECT_GT(pair.unpackedBytes, 0u);
    EXPECT_TRUE(pair.drawing);
    EXPECT_TRUE(b.details("HERETIC.DAT", "SERPENT.ZIP").value().drawing) << "HERETIC's maps are DOOM's format";

    EXPECT_FALSE(b.details("WOLF.DAT", "NAZI.ZIP").value().drawing) << "WOLF's maps are not read";
    EXPECT_EQ(fieldValue(b.details("WOLF.DAT", "NAZI.ZIP").value(), "Title"), "Nazi");
    const MissionDetails metal = b.details("MUSIC1.DAT", "METAL.ZIP").value();
    EXPECT_TRUE(metal.replaces.music);
    EXPECT_FALSE(metal.replaces.sounds);
    EXPECT_FALSE(metal.drawing);
    EXPECT_TRUE(b.details("SOUNDS2.DAT", "BANG.ZIP").value().replaces.sounds);
    const MissionDetails walk = b.details(std::string(kSolutionsCatalogue), "WALK.TXT").value();
    EXPECT_EQ(walk.text, "Title : Walkthrough\r\nE1M1: go left.\r\n");
    EXPECT_TRUE(fs::exists(b.out / detailsFileName("DOOM2A-C.DAT"))) << "a catalogue without lines has its file too";
}

TEST(BuilderDetails, AMapWithBoomsSpecialsOrLumpsNeedsBoom) {
    struct Case {
        const char* name;
        Lumps lumps;
        PortNeed need;
    };
    const Case cases[] = {
        {"vanilla", test::mapLumps("MAP01", {1, 141}, {0, 17}), PortNeed::Vanilla},
        {"generalized line", test::mapLumps("MAP01", {1, 0x3000}), PortNeed::Boom},
        {"line in a gap", test::mapLumps("MAP01", {85}), PortNeed::Boom},
        {"sector", test::mapLumps("MAP01", {0}, {18}), PortNeed::Boom},
        {"second map", test::mapLumps("MAP01") + test::mapLumps("MAP02", {242}), PortNeed::Boom},
        {"switches", test::mapLumps("MAP01") + Lumps{{"SWITCHES", "x"}}, PortNeed::Boom},
    };
    for (const Case& c : cases) {
        Built b;
        writeZip(b.src / "doom2/level.zip", {{"LEVEL.WAD", wadOf("PWAD", c.lumps)}});
        b.build();
        const std::optional<MissionDetails> details = b.details("DOOM2J-L.DAT", "LEVEL.ZIP");
        ASSERT_TRUE(details) << c.name;
        EXPECT_EQ(details->port, c.need) << c.name;
    }
}

TEST(BuilderDetails, APatchInsideAWadAndBesideItAreNamed) {
    Built b;
    writeZip(b.src / "doom2/patched.zip",
             {{"PATCHED.WAD", wadOf("PWAD", test::mapLumps("MAP01") + Lumps{{"DEHACKED", "Patch File"}})},
              {"EXTRA.DEH", "Patch File for DeHackEd"}});
    writeZip(b.src / "doom2/plain.zip", {{"PLAIN.WAD", wadOf("PWAD", test::mapLumps("MAP01"))}});
    b.build();
    const std::vector<std::string> patches = {"PATCHED.WAD:DEHACKED", "EXTRA.DEH"};
    EXPECT_EQ(b.details("DOOM2P-R.DAT", "PATCHED.ZIP").value().patches, patches);
    EXPECT_TRUE(b.details("DOOM2P-R.DAT", "PLAIN.ZIP").value().patches.empty());
}

TEST(BuilderDetails, AnUnchangedRerunWritesTheSameDetailsWithoutReadingArchives) {
    Built b;
    writeFixtures(b);
    b.build();
    std::map<std::string, std::string> files;
    for (const CatalogueFolder& c : allCatalogues())
        files[c.catalogue] = readText(b.out / detailsFileName(c.catalogue));
    struct stat before {};
    ::stat((b.out / "DOOMA-C.ZDT").c_str(), &before);
    for (const auto& entry : fs::recursive_directory_iterator(b.src)) {
        if (entry.is_regular_file()) spoilKeepingItsStamp(entry.path());
    }
    fs::remove(b.out / "COMBOS2.ZDT");
    b.build();
    EXPECT_TRUE(b.report.leftOut.empty()) << "no archive was opened: " << b.report.leftOut.front().reason;
    for (const auto& [catalogue, bytes] : files)
        EXPECT_EQ(readText(b.out / detailsFileName(catalogue)), bytes) << catalogue << ", from the cache alone";
    struct stat after {};
    ::stat((b.out / "DOOMA-C.ZDT").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged details file is not rewritten";
}

// Reads of archives made to hurt: every one builds, and its details keep to their bounds.
TEST(BuilderDetails, HostileTextsAndMapsKeepToTheirBounds) {
    Built b;
    std::string text = "Title : Long\r\n";
    for (int k = 0; k < 100; ++k) text += "Title" + std::to_string(k) + " : " + std::string(5000, 'v') + "\r\n";
    text += std::string(400 << 10, '\x01') + "\r\n";
    // Stored: a text of so few distinct bytes packs past the bound on unpacking.
    writeZip(b.src / "doom2/long.zip",
             {{"LONG.WAD", wadOf("PWAD", roomLumps("MAP01"))}, {"LONG.TXT", text, levels::Packing::Store}});
    std::string wild;  // lines between vertices far past the end, and two-sided lines of any number
    for (unsigned k = 0; k < 70000; ++k) wild += littleEndian(k, 2) + littleEndian(65535 - k, 2) + std::string(10, 'w');
    Lumps wildMap = roomLumps("MAP01", 30000);
    wildMap[2].second += wild;
    writeZip(b.src / "doom2/wild.zip", {{"WILD.WAD", wadOf("PWAD", wildMap)}});
    // More than memory holds of a WAD: its map lies past the bound, in the scratch file.
    writeZip(b.src / "doom2/big.zip",
             {{"BIG.WAD", wadOf("PWAD", Lumps{{"FILLER", std::string(6 << 20, 'f')}} + roomLumps("MAP01")),
               levels::Packing::Store}});
    Lumps huge = roomLumps("MAP01");
    huge[2].second = std::string(14 * 400000, '\0');  // a LINEDEFS lump past the drawing's bound
    writeZip(b.src / "doom2/huge.zip", {{"HUGE.WAD", wadOf("PWAD", huge), levels::Packing::Store}});
    b.build();
    ASSERT_TRUE(b.report.leftOut.empty()) << b.report.leftOut.front().reason;

    const MissionDetails along = b.details("DOOM2J-L.DAT", "LONG.ZIP").value();
    EXPECT_EQ(along.text.size(), kMostDetailsText);
    EXPECT_EQ(along.fields.size(), kMostDetailFields);
    for (const DetailField& field : along.fields) EXPECT_LE(field.value.size(), kMostFieldValueBytes);
    EXPECT_TRUE(b.details("DOOM2V-Z.DAT", "WILD.ZIP").value().drawing) << "what can be drawn is";
    const MissionDetails big = b.details("DOOM2A-C.DAT", "BIG.ZIP").value();
    EXPECT_EQ(big.wads.at(0).maps, std::vector<std::string>{"MAP01"});
    EXPECT_TRUE(big.drawing) << "its map read back from the scratch file";
    EXPECT_FALSE(b.details("DOOM2G-I.DAT", "HUGE.ZIP").value().drawing);
    for (const auto& entry : fs::recursive_directory_iterator(b.out))
        EXPECT_EQ(entry.path().filename().string().find(".zeph-new-"), std::string::npos) << entry.path();
}

// One worker holds WAD after WAD past what memory keeps: each reads back its own bytes, never what
// a bigger WAD before it left.
TEST(BuilderDetails, EachBigWadReadsItsOwnMapBackWhateverCameBefore) {
    Built b;
    b.jobs = 1;
    const std::size_t fillers[] = {6 << 20, 1 << 20, 3 << 20};
    // Rooms that draw apart: each its start somewhere else.
    const auto roomOf = [](int k) {
        Lumps room = roomLumps("MAP01", 1000);
        room[1].second = littleEndian(100 + 300 * k, 2) + littleEndian(100 + 200 * k, 2) + littleEndian(0, 2) +
            littleEndian(1, 2) + littleEndian(7, 2);
        return room;
    };
    for (int k = 0; k < 3; ++k) {
        const std::string name = std::string(1, static_cast<char>('a' + k)) + "big";
        writeZip(b.src / "doom2" / (name + ".zip"),
                 {{name + ".WAD", wadOf("PWAD", Lumps{{"FILLER", std::string(fillers[k], 'f')}} + roomOf(k)),
                   levels::Packing::Store}});
    }
    b.build();
    for (int k = 0; k < 3; ++k) {
        const Lumps room = roomOf(k);
        const std::string archive = std::string(1, static_cast<char>('A' + k)) + "BIG.ZIP";
        const MissionDetails d = b.details("DOOM2A-C.DAT", archive).value();
        ASSERT_TRUE(d.drawing) << archive;
        EXPECT_EQ(*d.drawing, drawMap(room[1].second, room[2].second, room[3].second)) << archive;
    }
}

TEST(BuilderDetails, ZephHlpIsReplacedOnlyWhenAnEarlierBuilderWroteIt) {
    const std::string earlier = readText(fs::path(ZEPH_TEST_DIR) / "golden/earlier_builder.hlp");
    ASSERT_FALSE(earlier.empty());
    std::string touched = earlier;
    touched[100] = static_cast<char>(touched[100] ^ 1);
    struct Case {
        const char* name;
        std::optional<std::string> had;
        bool replaced;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"an earlier builder's", earlier, true},
        {"the user's, of the same size", touched, false},
        {"the user's own", std::string("my own notes"), false},
    };
    for (const Case& c : cases) {
        Built b;
        writeZip(b.src / "doom/a.zip", {{"A.WAD", wadOf("PWAD", roomLumps("E1M1"))}});
        b.helpFile = b.dir.path() / "new.hlp";
        writeText(b.helpFile, "the help of this builder");
        if (c.had) writeText(b.out / "ZEPH.HLP", *c.had);
        b.build();
        EXPECT_EQ(readText(b.out / "ZEPH.HLP"), c.replaced ? "the help of this builder" : *c.had) << c.name;
    }
}

}  // namespace
}  // namespace zeph
