// What the builder makes of archives as people really packed them: real maps cut from Freedoom's
// WADs with the texture, music and patch files beside them, strays around them, levels of other
// games, and versions for two games in one archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "catalogue_lines.hpp"
#include "collection/builder.hpp"
#include "collection/dos_short_name.hpp"
#include "collection/zip_reader.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/dos_disk.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::levelText;
using levels::wadOf;
using levels::writeZip;
using test::namesOf;

// Puts a little-endian 32-bit number together from its highest byte down, so the bytes 0C 00 00 00
// give 12. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over
// the bits already gathered. All four bytes from `at` must lie inside the string, as nothing here
// checks it.
std::uint32_t at32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A real map of Freedoom's: its marker and the ten lumps after it, as a PWAD.
std::string freedoomMap(const std::string& iwad, const std::string& marker) {
    std::ifstream in("/usr/share/games/doom/" + iwad, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the string empty, so this check catches a missing
    // package as well as a file too short for the 12-byte WAD header read next.
    if (bytes.size() < 12) throw std::runtime_error("the freedoom package is not installed");
    const std::uint32_t lumps = at32(bytes, 4), directory = at32(bytes, 8);
    levels::Lumps map;
    for (std::uint32_t i = 0; i < lumps; ++i) {
        // A directory entry takes 16 bytes: the lump's offset at 0, its size at 4 and its name at
        // 8.
        const std::size_t entry = directory + i * 16;
        std::string name = bytes.substr(entry + 8, 8);
        // Names shorter than eight characters are padded with NULs, which must go before the
        // comparison with the marker; a name of exactly eight has no NUL and is kept whole.
        name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
        // The marker starts the collecting and the size test carries it on, so lumps are taken by
        // position, not by name: 1 marker + 10 lumps = 11. The marker turning up again after those
        // would add a twelfth and make the check below throw.
        if (name == marker || (!map.empty() && map.size() < 11))
            map.push_back({name, bytes.substr(at32(bytes, entry), at32(bytes, entry + 4))});
    }
    if (map.size() != 11) throw std::runtime_error(marker + " is not in " + iwad);
    return wadOf("PWAD", map);
}

std::string doom2Map() { return freedoomMap("freedoom2.wad", "MAP01"); }
std::string doomMap() { return freedoomMap("freedoom1.wad", "E1M1"); }
std::string madeUpMap(const std::string& marker, const std::string& more = "THINGS") {
    return wadOf("PWAD", {{marker, ""}, {more, std::string(200, 't')}});
}

struct Collection {
    test::TempDir dir;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "collection";
    collection::BuildReport report;
    void build(const std::vector<fs::path>& sources = {}) {
        collection::BuildOptions options;
        options.sources = sources.empty() ? std::vector<fs::path>{src} : sources;
        options.collection = out;
        options.jobs = 2;
        report = collection::buildCollection(options, {});
    }
    // Every line of the catalogue, by the archive it names.
    std::map<std::string, std::string> lines(const std::string& catalogue) const {
        const DosDisk disk(out, out);
        const CatalogueIndex index(disk, catalogue);
        std::map<std::string, std::string> found;
        for (int n = 1; n <= index.count(); ++n) found[lineField(index.line(n), kArchiveField)] = index.line(n);
        return found;
    }
    std::string reasonFor(const std::string& archive) const {
        for (const auto& l : report.leftOut) {
            if (l.source.filename() == archive) return l.reason;
        }
        return "(taken)";
    }
};

std::vector<std::string> membersOf(const fs::path& archive) {
    std::vector<std::string> names;
    const collection::ZipReader reader(archive);
    for (const auto& m : reader.members()) names.push_back(m.name);
    // Sorted, so the expected lists in the tests must be in alphabetical order, not in the order
    // of packing.
    std::sort(names.begin(), names.end());
    return names;
}

std::string descriptionOf(const std::string& line) { return lineField(line, {kDescriptionColumn, kDescriptionWidth}); }

TEST(LevelContents, EverythingTheLevelNeedsGoesInAndStraysStayOut) {
    Collection c;
    const std::string map = doom2Map();
    writeZip(c.src / "doom2/canyon.zip",
             {{"CANYON.WAD", map},
              {"CANTEX.WAD", wadOf("PWAD", {{"TEXTURE1", "tex"}, {"PNAMES", "names"}})},
              {"CANMUS.WAD", wadOf("PWAD", {{"D_RUNNIN", "mus"}})},
              {"CANYON.DEH", "Patch File for DeHackEd v3.0\n"},
              {"CANYON.TXT", levelText("Canyon", "A deep one")},
              {"copies/CANYON.TXT", levelText("Canyon", "A deep one")},
              {"SETUP.EXE", "MZ a program"},
              {"__MACOSX/._CANYON.WAD", "resource fork"},
              {"EMPTY.WAD", ""},
              {"FILLER.DAT", std::string(4 << 20, '\0')},
              {"docs/SPARE.TXT", std::string(512 << 10, ' ')},
              {"OLD.DEH", std::string(512 << 10, '\0')}});
    writeZip(c.src / "doom2/combo.zip", {{"PART1.WAD", madeUpMap("MAP01")}, {"PART2.WAD", madeUpMap("MAP02")}});
    // Only the first eight texts are read for a description, whatever follows them.
    std::vector<levels::Member> manyTexts = {{"MANY.WAD", madeUpMap("MAP04")}};
    for (int i = 1; i <= 8; ++i) manyTexts.push_back({"NOTE" + std::to_string(i) + ".TXT", "no template here"});
    manyTexts.push_back({"INFO.TXT", levelText("Late", "Past the eighth")});
    writeZip(c.src / "doom2/manytexts.zip", manyTexts);
    writeZip(c.src / "doom2/texts.zip",
             {{"LEVEL.WAD", madeUpMap("MAP03")},
              {"NOTES.TXT", "just some notes"},
              {"INFO.TXT", levelText("Chosen", "The template's text")}});
    c.build();

    const std::string canyon = c.lines("DOOM2A-C.DAT").at("CANYON.ZIP");
    EXPECT_EQ(namesOf(canyon), (std::vector<std::string>{"CANYON.WAD", "CANTEX.WAD", "CANMUS.WAD"}))
        << "one map WAD with its texture and music WADs, in its letter group";
    EXPECT_EQ(descriptionOf(canyon), "CANYON - A deep one and more of it on the next line. (DEH)");
    EXPECT_EQ(membersOf(c.out / "cd/DOOM2/WADS-A-C/CANYON.ZIP"),
              (std::vector<std::string>{"CANMUS.WAD", "CANTEX.WAD", "CANYON.DEH", "CANYON.TXT", "CANYON.WAD"}))
        << "the patch and one text beside the WADs; no program, Mac fork, empty WAD, filler or second copy";
    EXPECT_EQ(c.reasonFor("canyon.zip"), "(taken)");
    const std::string log = c.dir.read("collection/zeph-make-collection.log");
    EXPECT_NE(log.find("canyon.zip: comes with a DEHACKED patch"), std::string::npos);
    const std::string strays = "unpacks to more than 100 times its packed size";
    EXPECT_NE(log.find("canyon.zip: left out of it: SETUP.EXE (a program), EMPTY.WAD (empty), FILLER.DAT (no game "
                       "reads it), docs/SPARE.TXT (" +
                       strays + "), OLD.DEH (" + strays + ")\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("combo.zip: left out"), std::string::npos) << "nothing was";

    EXPECT_EQ(namesOf(c.lines("COMBOS2.DAT").at("COMBO.ZIP")), (std::vector<std::string>{"PART1.WAD", "PART2.WAD"}));
    EXPECT_EQ(descriptionOf(c.lines("DOOM2A-C.DAT").at("TEXTS.ZIP")),
              "CHOSEN - The template's text and more of it on the next line.")
        << "of several texts, the one in the template";
    const std::string many = c.lines("DOOM2M-O.DAT").at(collection::shortDosName("manytexts.zip", "ZIP"));
    EXPECT_EQ(descriptionOf(many), "MANYTEXTS") << "a ninth text is not read";
    EXPECT_EQ(membersOf(c.out / "cd/DOOM2/WADS-M-O" / lineField(many, kArchiveField)).size(), 10u)
        << "but goes on the CD";
}

TEST(LevelContents, EachGameGetsItsOwnAndOtherGamesAreCountedNotFailed) {
    Collection c;
    writeZip(c.src / "both/twin.zip",
             {{"TWIN1.WAD", doomMap()}, {"TWIN2.WAD", doom2Map()}, {"TWIN.TXT", levelText("Twin", "x")}});
    writeZip(c.src / "other/hexen.zip",
             {{"HEX.WAD", wadOf("PWAD", {{"MAP01", ""}, {"THINGS", "t"}, {"BEHAVIOR", "acs"}})}});
    writeZip(c.src / "other/hexentext.zip",
             {{"HEX.WAD", madeUpMap("MAP01")}, {"HEX.TXT", levelText("Hex", "x", "Hexen")}});
    writeZip(c.src / "other/hexenlines.zip",
             {{"HEX.WAD", wadOf("PWAD", {{"MAP01", ""}, {"THINGS", "t"}, {"LINEDEFS", std::string(3 * 16, 'l')}})}});
    // The Game line of real level texts: it names every game the maps may be played in.
    const std::string everyGame = "Doom (all), Freedoom, Chex, HacX, Harmony, Heretic, Hexen";
    writeZip(c.src / "doom2/gates.zip", {{"GATES.WAD", doom2Map()}, {"GATES.TXT", levelText("Gates", "x", everyGame)}});
    writeZip(c.src / "doom2/grove.zip",
             {{"GROVE.WAD", madeUpMap("MAP01")}, {"GROVE.TXT", levelText("Grove", "x", everyGame)}});
    writeZip(c.src / "doom/dunes.zip", {{"DUNES.WAD", doomMap()}, {"DUNES.TXT", levelText("Dunes", "x", everyGame)}});
    writeZip(c.src / "doom2/hexnot.zip",
             {{"HEXNOT.WAD", doom2Map()}, {"HEXNOT.TXT", levelText("Hexnot", "x", "Hexen (and ZDoom)")}});
    writeZip(c.src / "other/strife.zip",
             {{"STR.WAD", madeUpMap("MAP01")}, {"STR.TXT", levelText("Str", "x", "Strife")}});
    writeZip(c.src / "other/udmf.zip",
             {{"NEW.WAD", wadOf("PWAD", {{"MAP01", ""}, {"TEXTMAP", "namespace=\"zdoom\";"}})}});
    writeZip(c.src / "descent/d2.zip", {{"LEVEL.HOG", "hog"}, {"LEVEL.MN2", "mn2"}});
    std::vector<levels::Member> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back({"PART" + std::to_string(i) + ".WAD", madeUpMap("MAP0" + std::to_string(i % 10))});
    writeZip(c.src / "doom2/eleven.zip", eleven);
    writeZip(c.src / "spear/sod.zip", {{"GAMEMAPS.SOD", "maps"}, {"MAPHEAD.SOD", "head"}, {"VSWAP.SOD", "swap"}});
    writeZip(c.src / "wolf/share.zip", {{"GAMEMAPS.WL1", "maps"}, {"MAPHEAD.WL1", "head"}});
    writeZip(c.src / "doom2/bombed.zip", {{"BOMBED.WAD", madeUpMap("MAP01", "THINGS") + std::string(4 << 20, '\0')}});
    c.build();

    EXPECT_EQ(namesOf(c.lines("DOOMS-U.DAT").at("TWIN.ZIP")), std::vector<std::string>{"TWIN1.WAD"})
        << "DOOM's version";
    EXPECT_EQ(namesOf(c.lines("DOOM2S-U.DAT").at("TWIN.ZIP")), std::vector<std::string>{"TWIN2.WAD"}) << "DOOM II's";
    EXPECT_EQ(membersOf(c.out / "cd/DOOM/WADS-S-U/TWIN.ZIP"), (std::vector<std::string>{"TWIN.TXT", "TWIN1.WAD"}));
    EXPECT_EQ(namesOf(c.lines("DOOM2G-I.DAT").at("GATES.ZIP")), std::vector<std::string>{"GATES.WAD"})
        << "a line for several games: DOOM II by its MAPxx maps in DOOM's format";
    EXPECT_EQ(namesOf(c.lines("DOOM2G-I.DAT").at("GROVE.ZIP")), std::vector<std::string>{"GROVE.WAD"})
        << "nor is it HEXEN when its maps do not say which game they are for";
    EXPECT_EQ(namesOf(c.lines("DOOMD-F.DAT").at("DUNES.ZIP")), std::vector<std::string>{"DUNES.WAD"})
        << "DOOM rather than HERETIC, which the line also names";
    EXPECT_EQ(namesOf(c.lines("DOOM2G-I.DAT").at("HEXNOT.ZIP")), std::vector<std::string>{"HEXNOT.WAD"})
        << "a text naming HEXEN alone, but maps in DOOM's format";
    EXPECT_EQ(namesOf(c.lines("SPEAR.DAT").at("SOD.ZIP")),
              (std::vector<std::string>{"GAMEMAPS.SOD", "MAPHEAD.SOD", "VSWAP.SOD"}));
    EXPECT_EQ(namesOf(c.lines("WOLF.DAT").at("SHARE.ZIP")), (std::vector<std::string>{"GAMEMAPS.WL1", "MAPHEAD.WL1"}));

    struct Case {
        const char* archive;
        const char* reason;
        bool failure;
    };
    const Case cases[] = {
        {"hexen.zip", "HEXEN level (its maps are in HEXEN's format)", false},
        {"hexenlines.zip", "HEXEN level (its maps are in HEXEN's format)", false},
        {"hexentext.zip", "HEXEN level", false},
        {"strife.zip", "STRIFE level", false},
        {"udmf.zip", "text form (TEXTMAP)", false},
        {"d2.zip", "DESCENT II mission", false},
        {"eleven.zip", "11 files to play, more than the 10 names a line holds", false},
        {"bombed.zip", "100 times its packed size", true},
    };
    for (const Case& k : cases) {
        EXPECT_NE(c.reasonFor(k.archive).find(k.reason), std::string::npos)
            << k.archive << ": " << c.reasonFor(k.archive);
        const auto it = std::find_if(c.report.leftOut.begin(), c.report.leftOut.end(),
                                     [&](const auto& l) { return l.source.filename() == k.archive; });
        ASSERT_NE(it, c.report.leftOut.end()) << k.archive;
        EXPECT_EQ(it->failure, k.failure) << k.archive;
    }
    EXPECT_TRUE(c.lines("DESCENT.DAT").empty()) << "DESCENT II's mission is not DESCENT's";
    EXPECT_EQ(c.report.failures(), 1u);
}

TEST(LevelContents, AHereticFolderDecidesWhereverItIsOnThePath) {
    Collection c;
    const fs::path monastery = c.src / "levels/heretic/m-o/monastery.zip";
    // E1M1 is a marker DOOM uses as well, so the map itself can't settle the game and the folder
    // has to.
    writeZip(monastery, {{"MONK.WAD", madeUpMap("E1M1")}});
    std::vector<levels::Member> five;
    for (int i = 1; i <= 5; ++i)
        five.push_back({"PART" + std::to_string(i) + ".WAD", madeUpMap("E1M" + std::to_string(i))});
    writeZip(c.src / "levels/heretic/five.zip", five);
    // The heretic folder is in turn the source itself, two levels above a single archive, and the
    // parent of the source. five.zip is within reach in the first round only.
    for (const fs::path& given : {c.src / "levels/heretic", monastery, monastery.parent_path()}) {
        c.build({given});
        EXPECT_EQ(c.lines("HERETIC.DAT").count("FIVE.ZIP"), 0u) << "the loader reads four names of a HERETIC line";
        // The one line is MONASTERY.ZIP's, which all three sources lead to.
        EXPECT_EQ(c.lines("HERETIC.DAT").size(), 1u) << given;
        EXPECT_TRUE(c.lines("DOOMM-O.DAT").empty()) << given;
    }
}

TEST(LevelContents, SoundsAndMusicGoToTheirGamesCatalogues) {
    Collection c;
    // The same sound WAD goes into four archives, so the game named in each text is the one thing
    // that tells them apart.
    const std::string sounds = wadOf("PWAD", {{"DSPISTOL", "snd"}});
    writeZip(c.src / "sounds/two.zip", {{"TWO.WAD", sounds}, {"TWO.TXT", levelText("Two", "x", "Doom 2")}});
    writeZip(c.src / "sounds/roman.zip", {{"ROMAN.WAD", sounds}, {"ROMAN.TXT", levelText("Roman", "x", "Doom II")}});
    writeZip(c.src / "sounds/both.zip", {{"BOTH.WAD", sounds}, {"BOTH.TXT", levelText("Both", "x", "Doom / Doom 2")}});
    writeZip(c.src / "sounds/one.zip", {{"ONE.WAD", sounds}, {"ONE.TXT", levelText("One", "x", "Doom")}});
    writeZip(c.src / "music/runnin.zip",
             {{"RUN.WAD", wadOf("PWAD", {{"D_RUNNIN", "mus"}})}, {"RUN.TXT", levelText("Run", "x", "Doom")}});
    c.build();
    struct Case {
        const char* archive;
        bool inDoom, inDoom2;
        const char* doom;
        const char* doom2;
    };
    const Case cases[] = {
        {"TWO.ZIP", false, true, "SOUNDS1.DAT", "SOUNDS2.DAT"},
        {"ROMAN.ZIP", false, true, "SOUNDS1.DAT", "SOUNDS2.DAT"},
        {"BOTH.ZIP", true, true, "SOUNDS1.DAT", "SOUNDS2.DAT"},
        {"ONE.ZIP", true, false, "SOUNDS1.DAT", "SOUNDS2.DAT"},
        {"RUNNIN.ZIP", false, true, "MUSIC1.DAT", "MUSIC2.DAT"},  // DOOM II's track names outweigh the text
    };
    // Both catalogues are looked up for each archive, so one that lands in the wrong game's list
    // fails as surely as one that is missing.
    for (const Case& k : cases) {
        EXPECT_EQ(c.lines(k.doom).count(k.archive), k.inDoom ? 1u : 0u) << k.archive;
        EXPECT_EQ(c.lines(k.doom2).count(k.archive), k.inDoom2 ? 1u : 0u) << k.archive;
    }
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// A level packed once more, or with a text beside it: the text in the template describes it,
// outside or in.
TEST(LevelContents, TheTemplateTextDescribesTheLevelWhereverItIs) {
    Collection c;
    const std::string readme = "Unzip NESTED.ZIP into your DOOM2 folder.\r\n";
    const auto zipOf = [&](const std::vector<levels::Member>& members) {
        const fs::path scratch = c.dir.path() / "inner.zip";
        writeZip(scratch, members);
        std::string bytes = c.dir.read("inner.zip");
        fs::remove(scratch);
        return bytes;
    };
    const std::string level = madeUpMap("MAP01");
    struct Case {
        const char* archive;
        std::vector<levels::Member> members;
        const char* beside;  // the NAME.TXT beside the archive, if any
        const char* description;
    };
    const std::vector<Case> cases = {
        {"nested.zip",
         {{"README.TXT", readme},
          {"NESTED.ZIP", zipOf({{"BRINE.WAD", level}, {"BRINE.TXT", levelText("Brine works", "Deep in")}})}},
         nullptr,
         "BRINE WORKS - Deep in and more of it on the next line."},
        {"outer.zip",
         {{"OUTER.TXT", levelText("Outer", "Around it")},
          {"INNER.ZIP", zipOf({{"OUTER.WAD", level}, {"README.TXT", readme}})}},
         nullptr,
         "OUTER - Around it and more of it on the next line."},
        {"beside.zip",
         {{"BESIDE.WAD", level}, {"INFO.TXT", levelText("Inside", "Its own")}},
         "just a readme\n",
         "INSIDE - Its own and more of it on the next line."},
        {"plain.zip", {{"PLAIN.WAD", level}, {"PLAIN.TXT", readme}}, nullptr, "PLAIN"},
    };
    for (const Case& k : cases) {
        writeZip(c.src / k.archive, k.members);
        if (k.beside) c.dir.write("src/" + fs::path(k.archive).stem().string() + ".txt", k.beside);
    }
    c.build();
    std::map<std::string, std::string> descriptions;
    for (const char* group : {"A-C", "G-I", "M-O", "P-R"}) {
        for (const auto& [archive, line] : c.lines("DOOM2" + std::string(group) + ".DAT"))
            descriptions[archive] = descriptionOf(line);
    }
    for (const Case& k : cases) {
        EXPECT_EQ(descriptions[upperAscii(k.archive)], k.description) << k.archive << ": " << c.reasonFor(k.archive);
    }
}

}  // namespace
}  // namespace zeph
