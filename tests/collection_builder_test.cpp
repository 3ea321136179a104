#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fstream>

#include "catalogue_lines.hpp"
#include "collection/build_cache.hpp"
#include "collection/builder.hpp"
#include "collection/dos_short_name.hpp"
#include "collection/level_text.hpp"
#include "collection/zip_reader.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/cp437.hpp"
#include "utility/dos_names.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using collection::BuildOptions;
using collection::BuildReport;
using levels::levelText;
using levels::Member;
using levels::Packing;
using levels::wadOf;
using levels::writeZip;
using test::namesOf;
using test::spoilKeepingItsStamp;
using test::writeText;

// The smallest level the builder accepts: an empty marker lump and one lump of data. The marker
// names the map, so E1M1 or MAP01 decides between the DOOM and DOOM2 catalogues when nothing else
// names a game.
std::string mapWad(const std::string& marker) {
    return wadOf("PWAD", {{marker, ""}, {"THINGS", std::string(20, 'x')}});
}

// One archive of every kind the builder takes, and of every kind it leaves out.
void writeCorpus(const fs::path& src) {
    // The member has a lower-case name, which DOS cannot take, and the text lies beside the
    // archive in another case than the archive's name, so the two must be matched without regard
    // to case.
    writeZip(src / "doom/abyssal.zip", {{"abyssal.wad", mapWad("E1M1")}});
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the \xBc escape.
    writeText(src / "doom/ABYSSAL.TXT",
              levelText("Caf\xC3\xA9 \xE2\x80\x93 \xC3\xBc"
                        "ber",
                        "A deep pit"));
    writeZip(src / "doom2/Night.zip",
             {{"NIGHT.WAD", mapWad("MAP01")}, {"NIGHT.TXT", levelText("Night shift", "Dark", "DOOM2")}});
    // Two level files in one archive make it a combination, which goes to a COMBOS catalogue
    // rather than a letter group.
    writeZip(src / "doom/trilogy.zip", {{"TRIL1.WAD", mapWad("E1M1")}, {"TRIL2.WAD", mapWad("E2M1")}});
    writeZip(src / "doom2/pair.zip", {{"PAIR1.WAD", mapWad("MAP01")}, {"PAIR2.WAD", mapWad("MAP02")}});
    writeZip(src / "heretic/serpent.zip", {{"SERPENT.WAD", mapWad("E1M1")}});
    // The marker alone would pass for DOOM and the folder names no game, so only the text can send
    // this one to Heretic; serpent.zip above has only its folder to go by.
    writeZip(src / "misc/cursed.zip",
             {{"CURSED.WAD", mapWad("E2M3")}, {"CURSED.TXT", levelText("Cursed", "x", "Heretic")}});
    writeZip(src / "wolf/nazi.zip", {{"GAMEMAPS.WL6", "maps"}, {"MAPHEAD.WL6", "head"}});
    writeZip(src / "spear/sod.zip", {{"GAMEMAPS.SOD", "maps"}, {"MAPHEAD.SOD", "head"}});
    writeZip(src / "rott/rottmap.zip", {{"ROTTMAP.RTL", "levels"}});
    writeZip(src / "descent/luna.zip", {{"LUNA.HOG", "hog"}, {"LUNA.MSN", "msn"}, {"LUNA.TXT", "notes"}});
    // The add-ons have no map marker: D_E1M1 points to DOOM and D_RUNNIN to DOOM2, while DSPISTOL
    // fits both games.
    writeZip(src / "music/metal.zip", {{"METAL.WAD", wadOf("PWAD", {{"D_E1M1", "mus"}})}});
    writeZip(src / "music/synth.zip", {{"SYNTH.WAD", wadOf("PWAD", {{"D_RUNNIN", "mus"}})}});
    writeZip(src / "sounds/boom.zip", {{"BOOM.WAD", wadOf("PWAD", {{"DSPISTOL", "snd"}})}});
    writeZip(src / "doom/deep/longnamed.zip", {{"levels/averyveryverylongname.wad", mapWad("E3M1")}});
    // The level is good but packed by a method DOS tools cannot unpack, so it is taken and has to
    // be repacked.
    writeZip(src / "doom/bzip.zip", {{"BZ.WAD", mapWad("E1M2"), Packing::Bzip2}});
    writeZip(src / "doom/iwad.zip", {{"DOOM.WAD", wadOf("IWAD", {{"E1M1", ""}})}});
    writeZip(src / "doom/locked.zip", {{"LOCKED.WAD", mapWad("E1M1"), Packing::Encrypted}});
    writeZip(src / "doom/climb.zip", {{"../evil.wad", mapWad("E1M1")}});
    writeZip(src / "doom/empty.zip", {{"README.TXT", "nothing here"}});
    std::string liar = mapWad("E1M1");
    // The count follows the four letters PWAD, lowest byte first, so this claims 127 lumps where
    // the file has two.
    liar[4] = '\x7f';  // a lump count far beyond the bytes
    writeZip(src / "doom/liar.zip", {{"LIAR.WAD", liar}});
    writeZip(src / "doom/bomb.zip", {{"BOMB.WAD", mapWad("E1M1")}, {"FILLER.DAT", std::string(1 << 20, '\0')}});
    // Stored, so the damage below hits the member's own bytes: a local header of 30 bytes and a
    // name of 11 put the data at 41, and the 64 added letters make it reach well past byte 80.
    writeZip(src / "doom/corrupt.zip", {{"CORRUPT.WAD", mapWad("E1M1") + std::string(64, 'c'), Packing::Store}});
    // Opened for reading as well as writing, because writing alone would empty the file.
    std::fstream broken(src / "doom/corrupt.zip", std::ios::in | std::ios::out | std::ios::binary);
    broken.seekp(80);
    broken.put('!');  // inside the stored data: the CRC no longer matches
}

struct Built {
    test::TempDir dir;
    // Both paths are made from dir, so dir has to stay declared before them: members are
    // initialised in the order of their declaration.
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    BuildReport report;
    BuildReport build() {
        BuildOptions options;
        options.sources = {src};
        options.collection = out;
        options.jobs = 3;
        // Keeps the report for later checks as well as returning it; a further build replaces it.
        // The empty second argument means no progress callback.
        return report = collection::buildCollection(options, {});
    }
    // The line of a catalogue that names the archive, as zeph reads it.
    std::string line(const std::string& catalogue, const std::string& archive) const {
        // Opens the catalogue afresh on every call, so the answer is what is on disk now. Lines
        // count from 1, and an archive that no line names gives an empty string.
        const DosDisk disk(out, out);
        const CatalogueIndex index(disk, catalogue);
        for (int n = 1; n <= index.count(); ++n) {
            if (lineField(index.line(n), kArchiveField) == archive) return index.line(n);
        }
        return {};
    }
};

TEST(CollectionBuilder, EveryKindOfArchiveFindsItsCatalogueAndADosReadyCdArchive) {
    Built b;
    writeCorpus(b.src);
    b.build();
    struct Case {
        const char* catalogue;
        const char* folder;
        std::string archive;
        std::vector<std::string> names;
        std::string description;
    };
    // The short form ends in a hash, so the expected name is computed rather than written out.
    const std::string longName = collection::shortDosName("averyveryverylongname.wad");
    // In the descriptions \x90 and \x9A are the capital E acute and U umlaut of code page 437: the
    // title is put in capitals, the description keeps its case, and the en dash becomes a hyphen.
    // Archives without a usable text are described by their own name. LUNA.TXT is not listed among
    // the names, as it is neither level nor mission file.
    const Case cases[] = {
        {"DOOMA-C.DAT",
         "DOOM/WADS-A-C",
         "ABYSSAL.ZIP",
         {"ABYSSAL.WAD"},
         "CAF\x90 - \x9A"
         "BER - A deep pit and more of it on the next line."},
        {"DOOM2M-O.DAT",
         "DOOM2/WADS-M-O",
         "NIGHT.ZIP",
         {"NIGHT.WAD"},
         "NIGHT SHIFT - Dark and more of it on the next line."},
        {"COMBOS1.DAT", "DOOM/COMBOS", "TRILOGY.ZIP", {"TRIL1.WAD", "TRIL2.WAD"}, "TRILOGY"},
        {"COMBOS2.DAT", "DOOM2/COMBOS", "PAIR.ZIP", {"PAIR1.WAD", "PAIR2.WAD"}, "PAIR"},
        {"HERETIC.DAT", "HERETIC", "SERPENT.ZIP", {"SERPENT.WAD"}, "SERPENT"},
        {"HERETIC.DAT", "HERETIC", "CURSED.ZIP", {"CURSED.WAD"}, "CURSED - x and more of it on the next line."},
        {"WOLF.DAT", "WOLF", "NAZI.ZIP", {"GAMEMAPS.WL6", "MAPHEAD.WL6"}, "NAZI"},
        {"SPEAR.DAT", "SPEAR", "SOD.ZIP", {"GAMEMAPS.SOD", "MAPHEAD.SOD"}, "SOD"},
        {"TRIAD.DAT", "TRIAD", "ROTTMAP.ZIP", {"ROTTMAP.RTL"}, "ROTTMAP"},
        {"DESCENT.DAT", "DESCENT", "LUNA.ZIP", {"LUNA.HOG", "LUNA.MSN"}, "LUNA"},
        {"DOOMA-C.DAT", "DOOM/WADS-A-C", "BZIP.ZIP", {"BZ.WAD"}, "BZIP"},
        {"DOOMJ-L.DAT", "DOOM/WADS-J-L", collection::shortDosName("longnamed.zip"), {longName}, "LONGNAMED"},
    };
    for (const Case& c : cases) {
        const std::string line = b.line(c.catalogue, c.archive);
        // The checks below index into the line, so an empty one has to end the test here.
        ASSERT_FALSE(line.empty()) << c.archive << " not in " << c.catalogue;
        // Columns count from 1 and string positions from 0, hence the - 1.
        EXPECT_EQ(line[kMarkColumn - 1], ' ') << c.archive;
        EXPECT_EQ(lineField(line, {kDescriptionColumn, kDescriptionWidth}), c.description) << c.archive;
        EXPECT_EQ(namesOf(line), c.names) << c.archive;
        const collection::ZipReader cd(b.out / "cd" / c.folder / c.archive);
        for (const std::string& name : c.names) {
            const auto& members = cd.members();
            const auto found =
                std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == name; });
            ASSERT_NE(found, members.end()) << name << " in " << c.archive;
            EXPECT_TRUE(collection::isDosMethod(found->method)) << name;
            EXPECT_FALSE(collection::readMember(cd, *found, 1 << 20).empty());
        }
        // A name that is already a DOS name is its own short form, so equality shows that every
        // member name in the CD archive is one.
        for (const auto& member : cd.members())
            EXPECT_EQ(member.name, collection::shortDosName(member.name)) << c.archive;
    }
    EXPECT_EQ(b.dir.read("collection/cd/WOLF/NAZI.ZIP"), b.dir.read("src/wolf/nazi.zip"))
        << "an archive DOS reads is taken as it is";
    // The source is overwritten in place, so a hard or symbolic link in the CD folder would show
    // the new text.
    writeText(b.src / "wolf/nazi.zip", "overwritten by its owner");
    EXPECT_NE(b.dir.read("collection/cd/WOLF/NAZI.ZIP"), "overwritten by its owner")
        << "and shares nothing with its source";
    const collection::ZipReader stray(b.out / "cd/DOOM/WADS-A-C/BOMB.ZIP");
    ASSERT_EQ(stray.members().size(), 1u) << "a filler that unpacks to 100 times its size stays out, the level in";
    EXPECT_EQ(stray.members()[0].name, "BOMB.WAD");

    const std::string music = b.line("MUSIC1.DAT", "METAL.ZIP");
    EXPECT_EQ(lineField(music, kAddOnFolderField), "MUSIC\\DOOM");
    EXPECT_EQ(lineField(music, kAddOnFileField), "METAL.WAD");
    EXPECT_EQ(lineField(b.line("MUSIC2.DAT", "SYNTH.ZIP"), kAddOnFolderField), "MUSIC\\DOOM2");
    EXPECT_FALSE(b.line("SOUNDS1.DAT", "BOOM.ZIP").empty()) << "a sound add-on no game is named for goes to both";
    EXPECT_FALSE(b.line("SOUNDS2.DAT", "BOOM.ZIP").empty());
    EXPECT_TRUE(fs::exists(b.out / "cd/SOUNDS/DOOM2/BOOM.ZIP"));

    std::map<std::string, std::string> reasons;
    // Keyed by file name without its folder, which works because no two archives of the corpus
    // share one.
    for (const auto& left : b.report.leftOut) reasons[left.source.filename().string()] = left.reason;
    const std::map<std::string, std::string> expected = {
        {"iwad.zip", "IWAD"},
        {"locked.zip", "encrypted"},
        {"climb.zip", "climbs out"},
        {"empty.zip", "nothing a game can play"},
        {"liar.zip", "lies about its directory"},
        {"corrupt.zip", "CRC"},
    };
    // Has to come before the loop, where reasons[archive] would add an empty entry for a missing
    // name and hide a wrong count. It also proves that bomb.zip, which only lost its filler, is
    // not reported.
    EXPECT_EQ(reasons.size(), expected.size());
    for (const auto& [archive, reason] : expected) {
        EXPECT_NE(reasons[archive].find(reason), std::string::npos) << archive << ": " << reasons[archive];
        EXPECT_NE(b.dir.read("collection/zeph-make-collection.log").find(archive), std::string::npos) << archive;
    }
    int catalogues = 0;
    // Looks at the top folder only, without going down into cd.
    for (const auto& entry : fs::directory_iterator(b.out)) catalogues += entry.path().extension() == ".DAT" ? 1 : 0;
    EXPECT_EQ(catalogues, 31) << "the thirty catalogues and DRIVES.DAT";
}

TEST(CollectionBuilder, ARebuildKeepsMarksAddsWhatIsNewAndDropsWhatIsGone) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    writeZip(b.src / "a/bravo.zip", {{"BRAVO.WAD", mapWad("E1M1")}});
    b.build();
    {
        const DosDisk disk(b.out, b.out);
        CatalogueIndex index(disk, "DOOMA-C.DAT");
        ASSERT_EQ(index.count(), 2);
        markCatalogueLine(disk, "DOOMA-C.DAT", index, 2);  // BRAVO, as zeph marks a pick
    }
    fs::remove(b.src / "a/alpha.zip");
    writeZip(b.src / "a/charlie.zip", {{"CHARLIE.WAD", mapWad("E1M1")}});
    b.build();
    EXPECT_EQ(b.line("DOOMA-C.DAT", "ALPHA.ZIP"), "");
    EXPECT_FALSE(fs::exists(b.out / "cd/DOOM/WADS-A-C/ALPHA.ZIP")) << "an archive no line names is removed";
    EXPECT_EQ(b.line("DOOMA-C.DAT", "BRAVO.ZIP")[kMarkColumn - 1], '*') << "the mark survives";
    EXPECT_EQ(b.line("DOOMA-C.DAT", "CHARLIE.ZIP")[kMarkColumn - 1], ' ');
    // BRAVO and CHARLIE: the dropped line is not counted and the kept one is counted once.
    EXPECT_EQ(b.report.lines["DOOMA-C.DAT"], 2);
}

TEST(CollectionBuilder, AMarkFollowsItsArchiveIntoAnotherLetterGroup) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    b.build();
    {
        const DosDisk disk(b.out, b.out);
        CatalogueIndex index(disk, "DOOMA-C.DAT");
        markCatalogueLine(disk, "DOOMA-C.DAT", index, 1);
    }
    // The archive itself does not change, only a text appears beside it, and the builder must
    // still notice. The letter group follows the title: Zenith moves the line from A-C to V-Z,
    // while the archive is still called ALPHA.ZIP.
    writeText(b.src / "a/alpha.txt", levelText("Zenith", "Renamed by its author"));
    b.build();
    EXPECT_EQ(b.line("DOOMA-C.DAT", "ALPHA.ZIP"), "");
    const std::string moved = b.line("DOOMV-Z.DAT", "ALPHA.ZIP");
    // An empty line would have no mark column to look at.
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved[kMarkColumn - 1], '*') << "the mark went with it";
    EXPECT_FALSE(fs::exists(b.out / "cd/DOOM/WADS-A-C/ALPHA.ZIP"));
}

// How many lines all the catalogues hold.
int allLines(const Built& b) {
    // Counts lines, not archives: an add-on listed for both games would count twice.
    int lines = 0;
    for (const auto& [catalogue, count] : b.report.lines) lines += count;
    return lines;
}

TEST(CollectionBuilder, EachArchiveIsReadOnceAndItsOwnCollectionNever) {
    Built b;
    // Names DOS cannot take: the CD archives are repacked, and differ from their sources.
    writeZip(b.src / "doom/alpha.zip", {{"alpha.wad", mapWad("E1M1")}});
    writeZip(b.src / "doom2/level.zip", {{"one.wad", mapWad("MAP01")}});
    writeZip(b.src / "more/level.zip", {{"two.wad", mapWad("MAP01")}});
    writeZip(b.src / "most/level.zip", {{"three.wad", mapWad("MAP01")}});
    writeZip(b.src / "copies/alpha.zip", {{"alpha.wad", mapWad("E1M1")}});
    // copies/ exists because an archive was just written there; copying over it makes the two
    // files equal byte for byte, which is what counts as a copy. Without overwrite_existing the
    // call would fail.
    fs::copy_file(b.src / "doom/alpha.zip", b.src / "copies/alpha.zip", fs::copy_options::overwrite_existing);
    // Run from inside the levels folder, the collection beside the levels, the folders given twice.
    for (int run = 0; run < 3; ++run) {
        BuildOptions options;
        // The folders overlap: doom is inside the first, and the third repeats it. Each archive
        // must still be counted once.
        options.sources = {b.src, b.src / "doom", b.src};
        // The collection lies inside its own source folder, so from the second run on its cd
        // archives would be found as levels unless it is skipped. The four lines are alpha once
        // and level three times, as those three differ in content.
        options.collection = b.src / "my-collection";
        b.out = options.collection;
        b.report = collection::buildCollection(options, {});
        EXPECT_EQ(allLines(b), 4) << "run " << run << ": the three of one name each, the copy once";
        EXPECT_TRUE(b.report.leftOut.empty()) << run;
    }
    EXPECT_EQ(b.report.lines["DOOM2J-L.DAT"], 3);
    const std::string log = b.dir.read("src/my-collection/zeph-make-collection.log");
    // The copies folder sorts before doom, so the archive in doom is the one reported as the copy.
    EXPECT_NE(log.find("doom/alpha.zip: is a copy of " + (b.src / "copies/alpha.zip").string()), std::string::npos)
        << log;
}

TEST(CollectionBuilder, ARunLeavesNoScratchFileWhateverEarlierRunsLeft) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"alpha.wad", mapWad("E1M1")}});  // repacked
    b.build();
    // What runs killed half-way leave, of every kind: a dead writer's, one without a writer.
    const char* planted[] = {"cd/DOOM/WADS-A-C/.ALPHA.ZIP.zeph-new",
                             "cd/DOOM/WADS-A-C/.ALPHA.ZIP.zeph-new.Xa3b9Q",
                             "cd/DOOM/WADS-A-C/.zeph-new-ALPHA.ZIP.999999999",
                             "cd/DOOM/WADS-A-C/.zeph-new-ALPHA.ZIP.999999999.aB3xYz",
                             ".zeph-new-DOOMA-C.DAT.999999998",
                             ".zeph-new-zeph-make-collection.log.999999997",
                             "cd/.zeph-new-x"};
    for (const char* name : planted) writeText(b.out / name, "half-written");
    // A scratch folder with a file in it, which can only go if its contents are removed too.
    fs::create_directories(b.out / "cd/DOOM/WADS-A-C/.zeph-new-members-ALPHA.ZIP.999999996");
    writeText(b.out / "cd/DOOM/WADS-A-C/.zeph-new-members-ALPHA.ZIP.999999996/0", "unpacked");
    // UTIME_NOW gives the source a new modification time, so the second run reads and repacks it
    // instead of taking everything from its cache, and passes through the code that makes scratch
    // files.
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, (b.src / "a/alpha.zip").c_str(), now, 0);
    b.build();
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(b.out)) {
        // The shared part of the name covers both forms, zeph-new at the end and at the start.
        if (entry.path().filename().string().find("zeph-new") != std::string::npos)
            left.push_back(entry.path().string());
    }
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left[0]);
    // The cleaning must not take the real archive's line along with the litter.
    EXPECT_FALSE(b.line("DOOMA-C.DAT", "ALPHA.ZIP").empty());
}

// A run killed half-way through reading the sources keeps in its cache what it had read.
TEST(CollectionBuilder, ARunKilledHalfWayKeepsWhatItRead) {
    Built b;
    // There are more archives than the 500 after which the run is killed, so the kill falls before
    // the reading is done.
    for (int i = 0; i < 600; ++i) writeZip(b.src / ("level" + std::to_string(i) + ".zip"), {{"L.WAD", mapWad("E1M1")}});
    // The build needs a process of its own to be killed in. The child has a copy of b, and neither
    // SIGKILL nor _exit runs destructors, so the temporary folder stays for the parent to inspect.
    const pid_t child = ::fork();
    if (child == 0) {
        BuildOptions options;
        options.sources = {b.src};
        options.collection = b.out;
        options.jobs = 1;
        collection::buildCollection(options, [](std::size_t done, std::size_t, const std::string&) {
            // SIGKILL cannot be caught, so nothing gets a chance to flush or close the cache. If
            // the count never reached 500, the child would exit normally and the assertion on its
            // status would fail.
            if (done == 500) ::kill(::getpid(), SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was to be killed";
    const collection::BuildCache cache(b.out / "zeph-make-collection.cache");
    int known = 0;
    for (int i = 0; i < 600; ++i) {
        const fs::path archive = b.src / ("level" + std::to_string(i) + ".zip");
        struct stat st {};
        ::stat(archive.c_str(), &st);
        // Has to be the stamp the builder itself would make, or find reports nothing: the size,
        // then the modification time in nanoseconds, so 2 s and 5 ns are 2000000005. The cast
        // comes first to do the multiplication in 64 bits.
        const collection::SourceStamp stamp{
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, ""};
        known += cache.find(archive, stamp) ? 1 : 0;
    }
    // Not all 500 need to be there: up to 244 of the latest may be lost with the process, but what
    // was saved earlier must have survived.
    EXPECT_GE(known, 256) << "the cache kept nothing of a run that was killed";
}

TEST(CollectionBuilder, AnUnchangedRerunOpensNoArchiveAndAChangedOneIsReadAgain) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    // The two take different ways into the cd folder: ALPHA.WAD is a DOS name and its archive can
    // be copied, bravo.wad is not. Both ways have to be skipped on a rerun.
    writeZip(b.src / "a/bravo.zip", {{"bravo.wad", mapWad("E1M1")}});  // repacked for the CD
    b.build();
    const std::string catalogue = b.dir.read("collection/DOOMA-C.DAT");
    struct stat before {};
    ::stat((b.out / "DOOMA-C.DAT").c_str(), &before);
    spoilKeepingItsStamp(b.src / "a/alpha.zip");
    spoilKeepingItsStamp(b.src / "a/bravo.zip");
    b.build();
    EXPECT_TRUE(b.report.leftOut.empty()) << "neither archive was opened";
    EXPECT_EQ(b.dir.read("collection/DOOMA-C.DAT"), catalogue);
    struct stat after {};
    ::stat((b.out / "DOOMA-C.DAT").c_str(), &after);
    // A file that is replaced by renaming a new one over it gets another inode, so the same number
    // means that no replacement took place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged catalogue is not rewritten";
    // Archives begin with the letters PK; had the spoiled source been copied or repacked, they
    // would be gone.
    EXPECT_EQ(b.dir.read("collection/cd/DOOM/WADS-A-C/BRAVO.ZIP").substr(0, 2), "PK") << "nor its CD archive";

    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, (b.src / "a/bravo.zip").c_str(), now, 0);
    b.build();
    // Only bravo was touched. Alpha is spoiled too, but its stamp still matches the cache, so one
    // entry is right and not two.
    ASSERT_EQ(b.report.leftOut.size(), 1u) << "the touched archive is read again";
    EXPECT_EQ(b.report.leftOut[0].source.filename(), "bravo.zip");
    EXPECT_EQ(b.line("DOOMA-C.DAT", "BRAVO.ZIP"), "");
}

TEST(CollectionBuilder, ASourceKeepsItsNameWhenAnotherOneWithTheSameNameComes) {
    Built b;
    writeZip(b.src / "b/level.zip", {{"LEVEL.WAD", mapWad("E1M1")}});
    b.build();
    ASSERT_FALSE(b.line("DOOMJ-L.DAT", "LEVEL.ZIP").empty());
    std::string text = b.dir.read("collection/DOOMJ-L.DAT");
    // The position counts from the start of the file, so this marks the first line, which here is
    // the only one.
    text[kMarkColumn - 1] = '*';
    writeText(b.out / "DOOMJ-L.DAT", text);
    // If names were given out in sorted order alone, this archive would take LEVEL.ZIP and the
    // mark would end up on the wrong level.
    writeZip(b.src / "a/level.zip", {{"OTHER.WAD", mapWad("E1M1")}});  // sorts first, same name
    b.build();
    EXPECT_TRUE(b.report.leftOut.empty());
    const std::string kept = b.line("DOOMJ-L.DAT", "LEVEL.ZIP");
    EXPECT_EQ(namesOf(kept), std::vector<std::string>{"LEVEL.WAD"}) << "the first source keeps LEVEL.ZIP";
    EXPECT_EQ(kept[kMarkColumn - 1], '*') << "and its mark";
    // The later source gets the short form of its name with "zeph " in front, whose blank forces a
    // hashed name different from LEVEL.ZIP.
    const std::string second = collection::shortDosName("zeph level.zip", "ZIP");
    EXPECT_EQ(namesOf(b.line("DOOMJ-L.DAT", second)), std::vector<std::string>{"OTHER.WAD"});
}

// Holds the collection's lock as another program would.
struct HeldLock {
    // An flock belongs to the open file description, not to the process, so this one also holds up
    // a builder or a pick that runs in another thread of the same test. The folder must already
    // exist.
    explicit HeldLock(const fs::path& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        ::flock(fd, LOCK_EX);
    }
    ~HeldLock() { release(); }
    // Closing the only descriptor gives up the lock. Setting fd to -1 makes a second call
    // harmless, which the destructor relies on after an explicit release.
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fd;
};

TEST(CollectionBuilder, AMarkSetWhileARebuildRunsIsKept) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    b.build();
    writeZip(b.src / "a/bravo.zip", {{"BRAVO.WAD", mapWad("E1M1")}});
    // Taken only after the first build, which needs the lock itself and would wait forever.
    HeldLock zeph(b.out);  // a pick in progress
    std::thread rebuild([&] { b.build(); });
    // Gives the rebuild time to read the sources and arrive at the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Reading a catalogue does not wait for the lock, otherwise this line would hang.
    EXPECT_EQ(b.line("DOOMA-C.DAT", "BRAVO.ZIP"), "") << "the catalogues wait for the lock";
    // The mark is written after the rebuild has started, so it survives only if the builder reads
    // the old catalogues once it has the lock, not before.
    std::string text = b.dir.read("collection/DOOMA-C.DAT");
    text[kMarkColumn - 1] = '*';  // the pick's mark, written under the lock
    writeText(b.out / "DOOMA-C.DAT", text);
    // Must come before the join: the rebuild cannot end while the lock is held.
    zeph.release();
    rebuild.join();
    EXPECT_EQ(b.line("DOOMA-C.DAT", "ALPHA.ZIP")[kMarkColumn - 1], '*');
    EXPECT_FALSE(b.line("DOOMA-C.DAT", "BRAVO.ZIP").empty());
}

TEST(CollectionBuilder, ThePickersMarkWaitsForARebuild) {
    Built b;
    writeZip(b.src / "a/alpha.zip", {{"ALPHA.WAD", mapWad("E1M1")}});
    b.build();
    const std::string before = b.dir.read("collection/DOOMA-C.DAT");
    HeldLock builder(b.out);
    // The opposite case: the builder's side holds the lock and the pick has to wait. The thread
    // opens its own disk and index, as a separate program would.
    std::thread pick([&] {
        const DosDisk disk(b.out, b.out);
        CatalogueIndex index(disk, "DOOMA-C.DAT");
        markCatalogueLine(disk, "DOOMA-C.DAT", index, 1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Compares the whole file, so a half-done write would be noticed as well as a mark.
    EXPECT_EQ(b.dir.read("collection/DOOMA-C.DAT"), before);
    builder.release();
    pick.join();
    EXPECT_EQ(b.dir.read("collection/DOOMA-C.DAT")[kMarkColumn - 1], '*');
}

TEST(CollectionBuilder, TheUsersOwnFilesAreNeverTouchedAndMissingOnesWritten) {
    Built b;
    writeZip(b.src / "x.zip", {{"X.WAD", mapWad("MAP01")}});
    // Written before the first build, so the builder meets a settings file that it did not make.
    writeText(b.out / "DRIVES.DAT", "mine\r\n");
    b.build();
    EXPECT_EQ(b.dir.read("collection/DRIVES.DAT"), "mine\r\n");
    EXPECT_NE(b.dir.read("collection/zeph-run.conf").find("cdrom = cd"), std::string::npos);
    // The line ends on both sides are part of the search, so the setting must be there and have no
    // value.
    EXPECT_NE(b.dir.read("collection/zeph-run.conf").find("\nc_drive =\n"), std::string::npos) << "for the user to set";
    for (const char* folder : {"DOOM/WADS-A-C", "DOOM2/COMBOS", "HERETIC", "MUSIC/DOOM2", "SOUNDS/DOOM", "SOLVES"}) {
        EXPECT_TRUE(fs::is_directory(b.out / "cd" / folder)) << folder << ": the whole tree, empty or not";
    }
    EXPECT_NE(b.dir.read("collection/ZEPH.BAT").find("EXIT"), std::string::npos);
    // A second collection without a DRIVES.DAT of its own shows that the default is written when
    // nothing is there.
    Built fresh;
    writeZip(fresh.src / "x.zip", {{"X.WAD", mapWad("MAP01")}});
    fresh.build();
    EXPECT_EQ(fresh.dir.read("collection/DRIVES.DAT").substr(0, 9), "C:\\DOOM\r\n");
}

TEST(CollectionBuilder, SolutionsBecomeLinesAndNeverTakeACollectionFilesName) {
    Built b;
    // The source folder exists but is empty: the solutions alone have to be enough for a run.
    fs::create_directories(b.src);
    writeText(b.dir.path() / "hints/DRIVES.DAT", "not the settings");
    writeText(b.dir.path() / "hints/cheats.txt", "IDDQD");
    writeZip(b.dir.path() / "hints/walk.zip", {{"DOOM.TXT", "walk"}, {"DOOM2.TXT", "walk2"}});
    BuildOptions options;
    options.sources = {b.src};
    options.collection = b.out;
    options.solutions = b.dir.path() / "hints";
    collection::buildCollection(options, {});
    const DosDisk disk(b.out, b.out);
    const CatalogueIndex index(disk, "SOLVES.DAT");
    // The three files in hints give three lines. As none of them may be called DRIVES.DAT, the
    // solution of that name is listed under another one instead of being dropped.
    ASSERT_EQ(index.count(), 3);
    EXPECT_EQ(namesOf(b.line("SOLVES.DAT", "WALK.ZIP")), (std::vector<std::string>{"DOOM.TXT", "DOOM2.TXT"}));
    // An archive of solutions goes to the CD tree, a plain text to the top of the collection.
    EXPECT_TRUE(fs::exists(b.out / "cd/SOLVES/WALK.ZIP"));
    EXPECT_EQ(b.dir.read("collection/CHEATS.TXT"), "IDDQD");
    EXPECT_NE(b.dir.read("collection/DRIVES.DAT"), "not the settings");
    for (int n = 1; n <= index.count(); ++n) EXPECT_NE(lineField(index.line(n), kArchiveField), "DRIVES.DAT");
}

// A solution is shown by the viewer, so it must be a text: a program by name or by bytes is left
// out, never copied where DOS would find it first. A huge or sparse text costs nothing.
TEST(CollectionBuilder, SolutionsAreTextsOnlyAndEveryTextIsReadWithABound) {
    Built b;
    writeZip(b.src / "sparse.zip", {{"SPARSE.WAD", mapWad("MAP01")}});
    writeText(b.src / "SPARSE.TXT", levelText("Not read", "x"));
    ASSERT_EQ(::truncate((b.src / "SPARSE.TXT").c_str(), std::int64_t{3} << 30), 0);
    const fs::path hints = b.dir.path() / "hints";
    writeText(hints / "INSTALL.BAT", "@ECHO OFF\r\nCOPY *.* C:\\\r\n");
    writeText(hints / "PKUNZIP.EXE", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(200, '\0'));
    writeText(hints / "BINARY.TXT", std::string("text\0with\0NULs\0", 15));
    writeText(hints / "ESCAPES.TXT", std::string(50, '\x1b') + "mostly escapes");
    writeText(hints / "HUGE.TXT", "x");
    ASSERT_EQ(::truncate((hints / "HUGE.TXT").c_str(), std::int64_t{3} << 30), 0);
    writeText(hints / "CHEATS.TXT", "IDDQD \x82\xe9 caf\xc3\xa9\r\n");
    BuildOptions options;
    options.sources = {b.src};
    options.collection = b.out;
    options.solutions = hints;
    const BuildReport report = collection::buildCollection(options, {});
    EXPECT_EQ(b.dir.read("collection/SOLVES.DAT").substr(0, 12), "CHEATS.TXT  ") << "the one text";
    const DosDisk disk(b.out, b.out);
    EXPECT_EQ(CatalogueIndex(disk, "SOLVES.DAT").count(), 1);
    for (const char* file : {"INSTALL.BAT", "PKUNZIP.EXE", "BINARY.TXT", "ESCAPES.TXT", "HUGE.TXT"}) {
        EXPECT_FALSE(fs::exists(b.out / file)) << file << " was copied into the collection";
        const bool logged = std::any_of(report.leftOut.begin(), report.leftOut.end(),
                                        [&](const auto& l) { return l.source.filename() == file; });
        EXPECT_TRUE(logged) << file << " is not named as left out";
    }
    const std::string sparse = b.line("DOOM2S-U.DAT", "SPARSE.ZIP");
    EXPECT_EQ(sparse.find("NOT READ"), std::string::npos) << sparse;
    EXPECT_NE(sparse.find("SPARSE"), std::string::npos) << "the level stays, described by its name: " << sparse;
}

// A folder of the collection that is a link to a user's folder is refused before anything is
// written there; a file the builder did not write is never deleted; a link at a solution's name
// is replaced by the solution, never written through.
TEST(CollectionBuilder, WritesAndDeletesOnlyInsideTheCollectionAndOnlyItsOwnFiles) {
    Built b;
    writeZip(b.src / "abyss.zip", {{"ABYSS.WAD", mapWad("MAP01")}});
    const fs::path users = b.dir.path() / "users";
    // Named just as the builder names its own archives, so a cleaning that went by the name alone
    // would delete it through the link.
    writeZip(users / "MINE.ZIP", {{"MINE.WAD", mapWad("MAP02")}});
    writeText(users / "notes.txt", "the user's notes");
    fs::create_directories(b.out);
    fs::create_symlink(users, b.out / "cd");
    try {
        b.build();
        // Reached only if the build did not throw. An exception of another type is not caught and
        // fails the test too.
        ADD_FAILURE() << "a linked cd/ was written into";
    } catch (const collection::BuildFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("is a link"), std::string::npos) << failure.what();
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(users)) left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"MINE.ZIP", "notes.txt"})) << "nothing written or deleted there";
    // Removes the link itself, not the folder it points to, and so lets the next build make a real
    // cd folder.
    fs::remove(b.out / "cd");

    b.build();
    // Put there after a successful build, in a folder the builder uses. Like ABYSS.ZIP after the
    // next step, it is named by no line, so the two differ only in who wrote them.
    writeZip(b.out / "cd/DOOM2/WADS-M-O/MINE.ZIP", {{"MINE.WAD", mapWad("MAP02")}});
    fs::remove(b.src / "abyss.zip");
    b.build();
    EXPECT_FALSE(fs::exists(b.out / "cd/DOOM2/WADS-A-C/ABYSS.ZIP")) << "the builder's own orphan goes";
    EXPECT_TRUE(fs::exists(b.out / "cd/DOOM2/WADS-M-O/MINE.ZIP")) << "a file it did not write stays";

    const fs::path hints = b.dir.path() / "hints";
    writeText(hints / "CHEATS.TXT", "IDDQD");
    // The link has the name the solution needs. Writing through it would put IDDQD into the user's
    // notes, so the link must be replaced.
    fs::create_symlink(users / "notes.txt", b.out / "CHEATS.TXT");
    BuildOptions options;
    options.sources = {b.src};
    options.collection = b.out;
    options.solutions = hints;
    collection::buildCollection(options, {});
    EXPECT_EQ(b.dir.read("users/notes.txt"), "the user's notes");
    EXPECT_FALSE(fs::is_symlink(b.out / "CHEATS.TXT"));
    EXPECT_EQ(b.dir.read("collection/CHEATS.TXT"), "IDDQD");
}

// Archive and member names come from anywhere: the log names them with their escapes shown.
TEST(CollectionBuilder, TheLogShowsNamesWithoutTheirEscapes) {
    Built b;
    // The member is no valid level file, so the archive is left out and the log has to name it.
    // The escape and bell in the name would otherwise act on a terminal that shows the log.
    writeZip(b.src / "evil\x1b]0;owned\x07.zip", {{"X.WAD", "not a wad"}});
    b.build();
    const std::string log = b.dir.read("collection/zeph-make-collection.log");
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find('\x07'), std::string::npos) << log;
    // The control bytes must stay recognisable as \x1b and \x07 and not just vanish, so the
    // archive can still be found by its name.
    EXPECT_NE(log.find("evil\\x1b]0;owned\\x07.zip"), std::string::npos) << log;
}

// A member whose stored data is another whole member: each is consistent alone, and a reader
// that takes both unpacks the same bytes twice. Nested deeper, a few kilobytes unpack to gigabytes.
TEST(CollectionBuilder, MembersThatShareTheirDataBytesLeaveTheArchiveOut) {
    Built b;
    const std::string level = mapWad("MAP01");
    // A whole member, header and data, which the next line uses as the contents of NOTES.TXT. It
    // then stands in the file once but can be reached in two ways.
    const std::string inner = test::localMember({"LEVEL.WAD", level, level});
    const std::string body = test::localMember({"NOTES.TXT", inner, inner});
    // The directory lists both members. NOTES.TXT starts at 0, and the inner one right after its
    // header of 30 bytes and its name of 9 letters, at 39.
    const std::string directory =
        test::centralMember({"NOTES.TXT", inner, inner}, 0) + test::centralMember({"LEVEL.WAD", level, level}, 30 + 9);
    // The end record gives the number of members, the size of the directory and its offset, which
    // is the size of the body before it.
    writeText(b.src / "nested.zip", body + directory + test::endRecord(2, directory.size(), body.size()));
    // The control: the same two names and contents, but each member has its own bytes. It shows
    // that the shared bytes are refused, not an archive inside a text.
    writeZip(b.src / "plain.zip", {{"LEVEL.WAD", level}, {"NOTES.TXT", inner}});
    const BuildReport report = b.build();
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_EQ(report.leftOut[0].source.filename(), "nested.zip");
    EXPECT_NE(report.leftOut[0].reason.find("share their data bytes"), std::string::npos) << report.leftOut[0].reason;
    EXPECT_NE(b.line("DOOM2P-R.DAT", "PLAIN.ZIP"), "") << "the same members, each of its own bytes, are a level";
}

// The cache is read back from the collection, where anyone may have changed it: a row whose names
// or folders the builder could not have made is no row, and the archive is read again.
TEST(BuildCache, ARowNamingAPathOrAFileOfOursIsNotTrusted) {
    // Every field holds a value the decoder accepts, so each case below can fail only through the
    // one field it spoils.
    collection::ArchivePlan good;
    good.source = "/levels/abyss.zip";
    good.names = {"ABYSS.WAD"};
    good.description = "ABYSS - A DEEP PIT";
    good.entries = {{"DOOMA-C.DAT", "DOOM/WADS-A-C"}};
    good.members = {{{}, "ABYSS.WAD"}};
    struct Case {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*spoil)(collection::ArchivePlan&);
    };
    const Case cases[] = {
        {"a folder outside the CD", [](collection::ArchivePlan& p) { p.entries[0].cdFolder = "../../../.."; }},
        {"a catalogue of no collection", [](collection::ArchivePlan& p) { p.entries[0].catalogue = "../PLANTED.DAT"; }},
        {"a path as a name", [](collection::ArchivePlan& p) { p.names[0] = "../../../../PLANTED.ZIP"; }},
        {"our script as a name", [](collection::ArchivePlan& p) { p.names.push_back("RUNME.BAT"); }},
        {"a program as a member", [](collection::ArchivePlan& p) { p.members[0].dosName = "DOOM2.COM"; }},
        {"a line end in the description", [](collection::ArchivePlan& p) { p.description += "\r\nPLANTED.ZIP  *"; }},
    };
    const auto decoded = collection::decodeAnalysis(collection::encodeAnalysis({{good}, {}, false, {}}), good.source);
    // Without this check a decoder that refused every row would pass all the cases below.
    ASSERT_TRUE(decoded && decoded->plans.size() == 1) << "a row the builder wrote is read back";
    EXPECT_EQ(decoded->plans[0].names, good.names);
    for (const Case& c : cases) {
        collection::ArchivePlan bad = good;
        c.spoil(bad);
        // The spoiled plan is encoded together with a good one, and nothing may come back: one bad
        // plan discards the whole row, so no half of an analysis is used.
        EXPECT_FALSE(collection::decodeAnalysis(collection::encodeAnalysis({{good, bad}, {}, false, {}}), bad.source))
            << c.what;
    }
}

// Links planted in the collection are never written through: a dangling one is replaced by the
// file, and a link to the user's own file leaves that file as it was.
TEST(CollectionBuilder, LinksPlantedInTheCollectionAreNeverWrittenThrough) {
    Built b;
    writeZip(b.src / "abyss.zip", {{"ABYSS.WAD", mapWad("MAP01")}});
    fs::create_directories(b.out);
    const fs::path outside = b.dir.path() / "outside";
    fs::create_directories(outside);
    writeText(outside / "users.sqlite", "the user's own database");
    // The target does not exist, so opening the path for writing would create it outside the
    // collection.
    fs::create_symlink(outside / "run.conf", b.out / "zeph-run.conf");
    fs::create_symlink(outside / "users.sqlite", b.out / "zeph-make-collection.cache");
    // SQLite names a database's journal by adding -journal, so a link planted at that name would
    // lead a second file out of the collection.
    fs::create_symlink(outside / "journal", b.out / "zeph-make-collection.cache-journal");
    b.build();
    // The second run meets the cache and settings left by the first, so both creating and
    // reopening them are covered.
    b.build();
    EXPECT_EQ(b.dir.read("outside/users.sqlite"), "the user's own database");
    std::vector<std::string> created;
    for (const auto& entry : fs::directory_iterator(outside)) created.push_back(entry.path().filename().string());
    EXPECT_EQ(created, (std::vector<std::string>{"users.sqlite"})) << "nothing was created outside";
    // symlink_status looks at the entry itself. Asking about the path alone would follow a link
    // and could report a regular file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(b.out / "zeph-run.conf")));
    EXPECT_NE(b.dir.read("collection/zeph-run.conf").find("cdrom = cd"), std::string::npos);
    EXPECT_NE(b.line("DOOM2A-C.DAT", "ABYSS.ZIP"), "");
}

TEST(LevelText, TitleAndDescriptionInCodePage437WhateverTheTextsOwn) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8",
         "Title : B\xC3\xBChne \xE2\x80\x9C"
         "Eins\xE2\x80\x9D\nDescription : Caf\xC3\xA9  au   lait\n",
         "B\x9AHNE \"EINS\" - Caf\x82 au lait"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFTitle : T\xC3\xADtulo\nDescription : el se\xC3\xB1or\n",
         "TITULO - el se\xA4or"},
        {"Latin-1", "Title : B\xFChne\nDescription : Se\xF1or \xC3 la carte\n", "B\x9AHNE - Se\xA4or A la carte"},
        {"Windows-1252", "Title : Caf\xE9 \x93Noir\x94\nDescription : Don\x92t go \x96 ever\n",
         "CAF\x90 \"NOIR\" - Don't go - ever"},
        {"code page 437", "Title : Caf\x82 M\x81nster\nDescription : \xC9\xCD\xCD\xBB a box, and d\x82j\x85 vu\n",
         "CAF\x90 M\x9ANSTER - \xC9\xCD\xCD\xBB a box, and d\x82j\x85 vu"},
        {"code page 437, no capital", "Title : T\xA1tulo \x88t\x82\n", "TITULO ET\x90"},
        {"continuation lines", "title: x\ndescription: one\n    two\n  three\nGame: DOOM\n", "X - one two three"},
        {"control bytes",
         "Title : a\x01"
         "b\tc\n",
         "A B C"},
    };
    for (const Case& c : cases) {
        // The fallback name must not show up here, since all these texts have a title.
        EXPECT_EQ(collection::catalogueDescription(collection::readLevelText(c.text), "fallback"), c.expected)
            << c.what;
    }
    // With no text at all the name stands alone in capitals, without a hyphen or an empty
    // description after it.
    EXPECT_EQ(collection::catalogueDescription({}, "my level"), "MY LEVEL");
}

TEST(DosShortName, PlainNamesStayAndOthersAreCutStably) {
    EXPECT_EQ(collection::shortDosName("abyssal.zip"), "ABYSSAL.ZIP");
    EXPECT_EQ(collection::shortDosName("Night.zip", "ZIP"), "NIGHT.ZIP");
    const std::string a = collection::shortDosName("averyveryverylongname.wad");
    // DOS ignores case, so two spellings of one name must not become two archives, and the hash
    // has to be taken without regard to it.
    EXPECT_EQ(a, collection::shortDosName("AVeryVeryVeryLongName.WAD")) << "the same name, the same short one";
    // The two differ only beyond the part that is kept, so the hash alone keeps them apart.
    EXPECT_NE(a, collection::shortDosName("averyveryverylongname2.wad"));
    EXPECT_EQ(a.substr(0, 5), "AVERY");
    // The last three are cut to a letter or five and a hash that spells a device: LPT3, EMMXXXX0, COM6.
    for (const char* name : {"con.zip", "NUL.wad", "lpt1.zip", "my level.zip", "caf\xC3\xA9.zip", ".hidden", "a.b.c",
                             "mscd001.zip", "L++,;[.zip", "EMMXX[;[;].zip", "C],+; +.zip"}) {
        // DOS takes CON, NUL or LPT1 for the device whatever extension follows, so such a name
        // needs changing although its letters are allowed. A hash that happens to spell a device
        // must be avoided in the same way.
        const std::string dos = collection::shortDosName(name);
        EXPECT_TRUE(isPlainDosName(dos)) << name << " gave " << dos;
    }
}

}  // namespace
}  // namespace zeph
