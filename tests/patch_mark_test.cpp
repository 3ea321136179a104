// The (DEH) note on a line whose level comes with a patch: inside the part of the description
// the picker shows, for a patch file beside the WADs and for a DEHACKED lump inside one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "catalogue_lines.hpp"
#include "collection/builder.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/dos_disk.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using levels::levelText;
using levels::wadOf;
using levels::writeZip;

std::string mapWad(const std::string& extra = {}) {
    levels::Lumps lumps = {{"MAP01", ""}, {"THINGS", std::string(200, 't')}};
    if (!extra.empty()) lumps.push_back({extra, "Patch File for DeHackEd v3.0\n"});
    return wadOf("PWAD", lumps);
}

const std::string kLong = "A very long description of a brine works by the sea, with pumps, vats and a flooded cellar";

struct Shown {
    std::string field;   // the line's whole description field, trimmed
    std::string picker;  // what the picker shows of it
};

// Each DOOM II line's description, by the title it starts with.
std::map<std::string, Shown> doom2Descriptions(const fs::path& collection) {
    const DosDisk disk(collection, collection);
    std::map<std::string, Shown> found;
    for (std::string_view group : kLetterGroups) {
        const CatalogueIndex index(disk, "DOOM2" + std::string(group) + ".DAT");
        for (int n = 1; n <= index.count(); ++n) {
            const std::string field = lineField(index.line(n), {kDescriptionColumn, kDescriptionWidth});
            found[field.substr(0, field.find(' '))] = {field, index.description(n)};
        }
    }
    return found;
}

TEST(PatchMark, ThePatchNoteEndsWhatThePickerShows) {
    test::TempDir dir;
    const fs::path src = dir.path() / "src", out = dir.path() / "collection";
    const std::string patch = "Patch File for DeHackEd v3.0\n";
    writeZip(src / "brine.zip",
             {{"BRINE.WAD", mapWad()}, {"BRINE.DEH", patch}, {"BRINE.TXT", levelText("Brine", kLong, "", false)}});
    writeZip(src / "lump.zip", {{"LUMP.WAD", mapWad("DEHACKED")}, {"LUMP.TXT", levelText("Lump", kLong, "", false)}});
    writeZip(src / "short.zip", {{"SHORT.WAD", mapWad("DEHACKED")}, {"SHORT.TXT", levelText("Short", "Small")}});
    writeZip(src / "textures.zip",
             {{"TEXTURES.WAD", mapWad()},
              {"TEXPATCH.WAD", wadOf("PWAD", {{"TEXTURE1", "tex"}, {"DEHACKED", patch}})},
              {"TEXTURES.TXT", levelText("Textures", "In its textures")}});
    // The cut falls on a blank: one blank before the note, not two.
    const std::string blankAtCut = std::string(54, 'a') + " bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    writeZip(
        src / "spaced.zip",
        {{"SPACED.WAD", mapWad()}, {"SPACED.DEH", patch}, {"SPACED.TXT", levelText("Spaced", blankAtCut, "", false)}});
    writeZip(src / "plain.zip",
             {{"PLAIN.WAD", mapWad("DEHACKEX")}, {"PLAIN.TXT", levelText("Plain", kLong, "", false)}});
    collection::BuildOptions options;
    options.sources = {src};
    options.collection = out;
    collection::buildCollection(options, {});

    struct Case {
        const char* title;
        std::string picker;
    };
    const Case cases[] = {
        {"BRINE", "BRINE - A very long description of a brine works by the sea, wit (DEH)"},
        {"LUMP", "LUMP - A very long description of a brine works by the sea, with (DEH)"},
        {"SHORT", "SHORT - Small and more of it on the next line. (DEH)"},
        {"TEXTURES", "TEXTURES - In its textures and more of it on the next line. (DEH)"},
        {"SPACED", "SPACED - " + std::string(54, 'a') + " (DEH)"},
        {"PLAIN", ("PLAIN - " + kLong).substr(0, kShownDescription)},
    };
    const std::map<std::string, Shown> shown = doom2Descriptions(out);
    for (const Case& c : cases) {
        ASSERT_EQ(shown.count(c.title), 1u) << c.title;
        EXPECT_EQ(shown.at(c.title).picker, c.picker) << c.title;
    }
    EXPECT_EQ(shown.at("BRINE").field, shown.at("BRINE").picker) << "nothing hides past the note";
    EXPECT_GT(shown.at("PLAIN").field.size(), kShownDescription) << "a line with no patch keeps its whole field";
    const std::string log = dir.read("collection/zeph-make-collection.log");
    EXPECT_NE(log.find("lump.zip: holds its DEHACKED patch inside its WAD"), std::string::npos) << log;
    EXPECT_NE(log.find("brine.zip: comes with a DEHACKED patch, on the CD beside its WADs"), std::string::npos);
    EXPECT_EQ(log.find("plain.zip: "), std::string::npos) << "a lump named like DEHACKED is no patch";
}

}  // namespace
}  // namespace zeph
