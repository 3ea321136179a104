// The details' file: what is written is read back whole, one mission is read alone through the
// index, the writer keeps the bounds, and a damaged file or record reads as no details.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "test_support.hpp"
#include "utility/collection_layout.hpp"
#include "utility/mission_details.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using test::littleEndian;

MapDrawing roomDrawing() {
    const auto v = [](int x, int y) {
        return littleEndian(static_cast<std::uint16_t>(x), 2) + littleEndian(static_cast<std::uint16_t>(y), 2);
    };
    std::string lines;
    for (unsigned k = 0; k < 4; ++k)
        lines += littleEndian(k, 2) + littleEndian((k + 1) % 4, 2) + std::string(8, '\0') + littleEndian(0xFFFF, 2);
    return drawMap("", lines, v(0, 0) + v(512, 0) + v(512, 256) + v(0, 256));
}

MissionDetails fullDetails() {
    MissionDetails d;
    d.fields = {{"Title", "Canyon Run"}, {"Author", "J. \x84rger"}, {"Date", "12/03/95"}, {"Build Time", "2 weeks"}};
    d.text = std::string("Title : Canyon Run\r\n\xB3\xDB text with a NUL \0 inside\r\n", 49);
    d.wads = {{"CANYON.WAD", {"MAP01", "MAP02"}}, {"EXTRA.WAD", {}}, {"E1.WAD", {"E1M1"}}};
    d.patches = {"CANYON.DEH", "CANYON.WAD:DEHACKED"};
    d.replaces = {true, false, true, true, false};
    d.port = PortNeed::Boom;
    d.archiveBytes = 123456;
    d.unpackedBytes = 5'000'000'000ULL;
    d.drawing = roomDrawing();
    return d;
}

TEST(MissionDetails, WhatIsWrittenIsReadBackByItsArchiveName) {
    test::TempDir dir;
    const fs::path file = dir.path() / "DOOM2A-C.ZDT";
    MissionDetails plain;
    plain.fields = {{"Title", "Bare"}};
    writeDetailsFile(file, {{"canyon.zip", fullDetails()}, {"BARE.ZIP", plain}, {"ALPHA.ZIP", {}}});
    EXPECT_EQ(readMissionDetails(file, "CANYON.ZIP"), fullDetails());
    EXPECT_EQ(readMissionDetails(file, "canyon.zip  "), fullDetails()) << "the line's field, blanks and all";
    EXPECT_EQ(readMissionDetails(file, "BARE.ZIP"), plain);
    EXPECT_EQ(readMissionDetails(file, "ALPHA.ZIP"), MissionDetails{});
    EXPECT_EQ(readMissionDetails(file, "OTHER.ZIP"), std::nullopt);
    EXPECT_EQ(readMissionDetails(dir.path() / "MISSING.ZDT", "BARE.ZIP"), std::nullopt);
    ASSERT_EQ(::mkfifo((dir.path() / "FIFO.ZDT").c_str(), 0600), 0);
    EXPECT_EQ(readMissionDetails(dir.path() / "FIFO.ZDT", "BARE.ZIP"), std::nullopt) << "not waited on";
    fs::remove(dir.path() / "FIFO.ZDT");
    EXPECT_EQ(fieldValue(fullDetails(), "AUTHOR"), "J. \x84rger");
    EXPECT_EQ(fieldValue(fullDetails(), "Email"), "");

    const std::vector<DetailsEntry> all = readAllDetails(FileBytes(file));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].archive, "ALPHA.ZIP");
    EXPECT_EQ(all[1].archive, "BARE.ZIP");
    EXPECT_EQ(all[2].archive, "CANYON.ZIP");

    // Written whole through a scratch file of its own, which does not stay.
    writeDetailsFile(file, {{"BARE.ZIP", fullDetails()}});
    EXPECT_EQ(readMissionDetails(file, "BARE.ZIP"), fullDetails());
    EXPECT_EQ(readMissionDetails(file, "CANYON.ZIP"), std::nullopt);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DOOM2A-C.ZDT"});
}

TEST(MissionDetails, TheWriterKeepsTheBoundsAndOneRecordAnArchive) {
    MissionDetails big;
    big.text = std::string(kMostDetailsText + 100, 't');
    for (int k = 0; k < 100; ++k)
        big.fields.push_back({std::string(40, 'N'), std::string(kMostFieldValueBytes + 1, 'v')});
    big.wads.assign(kMostDetailWads + 3, {"A.WAD", std::vector<std::string>(kMostWadMaps + 1, "MAP01LONGNAME")});
    big.patches.assign(kMostPatches + 1, std::string(300, 'p'));
    test::TempDir dir;
    const fs::path file = dir.path() / "COMBOS2.ZDT";
    writeDetailsFile(file, {{"AVERYLONGNAME.ZIP", big}, {"  ", fullDetails()}, {"averylongnam", {}}});
    const std::optional<MissionDetails> read = readMissionDetails(file, "AVERYLONGNAM");
    ASSERT_TRUE(read.has_value()) << "a name cut to the line's twelve columns, the first of two kept";
    EXPECT_EQ(read->text.size(), kMostDetailsText);
    ASSERT_EQ(read->fields.size(), kMostDetailFields);
    EXPECT_EQ(read->fields[0].name.size(), kMostFieldNameBytes);
    EXPECT_EQ(read->fields[0].value.size(), kMostFieldValueBytes);
    ASSERT_EQ(read->wads.size(), kMostDetailWads);
    EXPECT_EQ(read->wads[0].maps, std::vector<std::string>(kMostWadMaps, "MAP01LON"));
    EXPECT_EQ(read->patches, std::vector<std::string>(kMostPatches, std::string(kMostDetailNameBytes, 'p')));
    EXPECT_EQ(readAllDetails(FileBytes(file)).size(), 1u) << "a blank name is no line's";
}

// Counts what a reader asks of its file.
class CountingBytes final : public ByteSource {
public:
    explicit CountingBytes(const ByteSource& inner) : inner_(inner) {}
    std::uint64_t size() const override { return inner_.size(); }
    bool readAt(std::uint64_t offset, std::string& into) const override {
        ++reads, bytes += into.size();
        return inner_.readAt(offset, into);
    }
    mutable std::uint64_t reads = 0, bytes = 0;

private:
    const ByteSource& inner_;
};

TEST(MissionDetails, OneMissionIsReadAloneInABigFile) {
    test::TempDir dir;
    std::vector<DetailsEntry> entries;
    const int missions = 20000;
    for (int k = 0; k < missions; ++k) {
        MissionDetails d;
        d.fields = {{"Title", "Mission " + std::to_string(k)}};
        d.text = std::string(2000, static_cast<char>('a' + k % 26));
        entries.push_back({"M" + std::to_string(k * 7919 % missions) + ".ZIP", d});
    }
    const fs::path file = dir.path() / "DOOMP-R.ZDT";
    writeDetailsFile(file, entries);
    const FileBytes bytes(file);
    ASSERT_GT(bytes.size(), 40'000'000u);
    for (const int k : {0, 1, missions / 2, missions - 1}) {
        const CountingBytes counted(bytes);
        const std::optional<MissionDetails> d =
            readMissionDetails(counted, entries[static_cast<std::size_t>(k)].archive);
        ASSERT_TRUE(d.has_value()) << k;
        EXPECT_EQ(d->fields, entries[static_cast<std::size_t>(k)].details.fields);
        EXPECT_LE(counted.reads, 3 + std::ceil(std::log2(missions)) + 1) << "the head, the tail, halving, the record";
        EXPECT_LT(counted.bytes, 2000 + 1024) << "the one record and a few index entries";
    }
}

// A file of one record as the format lays it out, whatever the record's bytes.
std::string fileAround(const std::string& record, std::string key = "X.ZIP") {
    key.resize(12, '\0');
    return std::string("ZEPHDTL\x1A", 8) + record + key + littleEndian(8, 8) + littleEndian(record.size(), 4) +
        littleEndian(8 + record.size(), 8) + littleEndian(1, 4) + "ZDX1";
}
std::string item(int tag, const std::string& payload) {
    return std::string(1, static_cast<char>(tag)) + littleEndian(payload.size(), 4) + payload;
}

TEST(MissionDetails, ADamagedFileOrRecordReadsAsNoDetails) {
    const std::string good = encodeMissionDetails(fullDetails());
    ASSERT_EQ(readMissionDetails(MemoryBytes(fileAround(good)), "X.ZIP"), fullDetails()) << "the layout as written";
    ASSERT_TRUE(readMissionDetails(MemoryBytes(fileAround(item(200, "later") + item(2, "t"))), "X.ZIP"))
        << "a later builder's item is skipped";
    const std::string whole = fileAround(good);
    const std::string cells(kDrawingColumns * kDrawingRows, ' ');
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"nothing", ""},
        {"the head alone", whole.substr(0, 8)},
        {"another head", "ZEPHDTL2" + whole.substr(8)},
        {"another tail", whole.substr(0, whole.size() - 1) + "2"},
        {"cut short", whole.substr(0, whole.size() - 20) + whole.substr(whole.size() - 16)},
        {"a count of billions", whole.substr(0, whole.size() - 8) + littleEndian(0xFFFFFFFF, 4) + "ZDX1"},
        {"a record past the index",
         fileAround(good).replace(8 + good.size() + 20, 4, littleEndian(good.size() + 1, 4))},
        {"a record inside the head", fileAround(good).replace(8 + good.size() + 12, 8, littleEndian(2, 8))},
        {"an item longer than its record", fileAround(good.substr(0, good.size() - 1))},
        {"half an item's head", fileAround(good + "\x02\x01")},
        {"a text over the bound", fileAround(item(2, std::string(kMostDetailsText + 1, 't')))},
        {"two texts", fileAround(item(2, "a") + item(2, "b"))},
        {"a map before any WAD", fileAround(item(4, "MAP01"))},
        {"a map name over the bound", fileAround(item(3, "A.WAD") + item(4, "MAP01XXXX"))},
        {"a field name longer than its item", fileAround(item(1, "\x09Title"))},
        {"a field with no name byte", fileAround(item(1, ""))},
        {"a port of a third kind", fileAround(item(7, "\x02"))},
        {"replacements of unknown bits", fileAround(item(6, "\x40"))},
        {"sizes of seven bytes", fileAround(item(8, std::string(7, '\0')))},
        {"a drawing cut short", fileAround(item(9, cells + cells.substr(1)))},
        {"a drawing of another glyph", fileAround(item(9, "A" + cells.substr(1) + std::string(cells.size(), '\0')))},
        {"a drawing of an unknown ink", fileAround(item(9, cells + std::string(cells.size() - 1, '\0') + "\x04"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readMissionDetails(MemoryBytes(c.file), "X.ZIP"), std::nullopt) << c.what;
        EXPECT_TRUE(readAllDetails(MemoryBytes(c.file)).empty()) << c.what;
    }
    std::string fields;
    for (std::size_t k = 0; k <= kMostDetailFields; ++k) fields += item(1, "\x01N");
    EXPECT_EQ(decodeMissionDetails(fields), std::nullopt) << "one field too many";
    EXPECT_TRUE(decodeMissionDetails(fields.substr(item(1, "\x01N").size())).has_value());
}

// Records that overlap have the file read no more than once over.
TEST(MissionDetails, OverlappingRecordsAreReadNoFurtherThanTheFile) {
    const std::string record = encodeMissionDetails(fullDetails());
    std::string index;
    const int entries = 500;
    for (int k = 0; k < entries; ++k) {
        std::string key = "K" + std::to_string(1000 + k);
        key.resize(12, '\0');
        index += key + littleEndian(8, 8) + littleEndian(record.size(), 4);
    }
    const std::string file = std::string("ZEPHDTL\x1A", 8) + record + index + littleEndian(8 + record.size(), 8) +
        littleEndian(entries, 4) + "ZDX1";
    const MemoryBytes bytes(file);
    const CountingBytes counted(bytes);
    EXPECT_EQ(readAllDetails(counted).size(), 1u);
    EXPECT_LT(counted.bytes, file.size() + 2 * record.size());
    EXPECT_EQ(readMissionDetails(bytes, "K1499"), fullDetails()) << "each is still found alone";
}

TEST(MissionDetails, TheFilesBesideTheCataloguesAreTheCollectionsOwn) {
    EXPECT_EQ(detailsFileName("DOOM2A-C.DAT"), "DOOM2A-C.ZDT");
    EXPECT_EQ(detailsFileName("SOLVES.DAT"), "SOLVES.ZDT");
    for (const CatalogueFolder& c : allCatalogues()) EXPECT_TRUE(isCollectionFileName(detailsFileName(c.catalogue)));
    EXPECT_TRUE(isCollectionFileName("dooma-c.zdt"));
    EXPECT_FALSE(isCollectionFileName("LEVEL.ZDT"));
}

}  // namespace
}  // namespace zeph
