// Members of the CD's archives whose names are not ASCII, read in the C locale the tests run in:
// a ZIP's name flagged as UTF-8, a name of code page 437's bytes, a Joliet image's names.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "run/cd_members.hpp"
#include "test_support.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

constexpr int kUtf8Name = 0x800;  // a ZIP member's flag: its name is UTF-8
const std::string kCanyon = "DOOM2\\WADS-A-C\\CANYON.ZIP";
const std::string kLisezmoi = "LISEZMOI-\xC3\x89.TXT";
const std::string kCafeJoliet = "AAA-CAF\xC3\x89.TXT";

test::RawMember stored(const std::string& name, const std::string& bytes, int flags = 0) {
    return test::RawMember{name, bytes, bytes, 0, flags};
}

std::string canyonZip() {
    return test::zipOf({stored(kLisezmoi, "lisez-moi", kUtf8Name), stored("CAF\x90.TXT", "cp437 name"),
                        stored("BAD\xFF.TXT", "a flagged name that is no UTF-8", kUtf8Name),
                        stored("CANYON.WAD", "canyon map")});
}

// An ISO image with Joliet's names only (no Rock Ridge), as genisoimage -J makes: its names are
// UTF-16, which the C locale cannot hold. libarchive writes them only under a UTF-8 locale.
void writeJolietImage(const fs::path& image, const std::vector<std::pair<std::string, std::string>>& files) {
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr);
    const locale_t previous = ::uselocale(utf8);
    archive* a = archive_write_new();
    archive_write_set_format_iso9660(a);
    archive_write_set_option(a, "iso9660", "joliet", "1");
    archive_write_set_option(a, "iso9660", "rockridge", nullptr);
    archive_write_open_filename(a, image.c_str());
    for (const auto& [name, bytes] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
    }
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
    ::uselocale(previous);
    ::freelocale(utf8);
}

struct CdOfNames {
    test::TempDir dir;
    fs::path cd = dir.path() / "cd";
    fs::path out = dir.path() / "out";
    std::vector<std::string> seen;

    CdOfNames() {
        fs::create_directories(cd / "DOOM2" / "WADS-A-C");
        fs::create_directories(out);
        std::ofstream(cd / "DOOM2" / "WADS-A-C" / "CANYON.ZIP", std::ios::binary) << canyonZip();
    }
    // Takes CANYON.WAD, and the French text as LISEZMOI.TXT; notes every name it is offered.
    void unpack(const fs::path& cdrom) {
        run::unpackFromCd(
            cdrom, kCanyon,
            [&](std::string_view member) -> std::string {
                seen.emplace_back(member);
                if (member == "CANYON.WAD") return "CANYON.WAD";
                return member == kLisezmoi ? "LISEZMOI.TXT" : "";
            },
            HeldFolder::open(out));
    }
};

TEST(CdMemberNames, AZipsNamesComeThroughInTheCLocaleAndAnUnreadableOneIsSaid) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    CdOfNames f;
    testing::internal::CaptureStderr();
    f.unpack(f.cd);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.seen, (std::vector<std::string>{kLisezmoi, "CAF\x90.TXT", "CANYON.WAD"}))
        << "the flagged name as its UTF-8, the unflagged one as its bytes, and on past both";
    EXPECT_EQ(f.dir.read("out/CANYON.WAD"), "canyon map");
    EXPECT_EQ(f.dir.read("out/LISEZMOI.TXT"), "lisez-moi");
    EXPECT_EQ(said, "zeph-run: 1 member's name in " + kCanyon + " on the CD-ROM cannot be read: passed over\n")
        << "one line, and no word of damage";
}

TEST(CdMemberNames, AJolietImageWithANameBeyondAsciiStillHoldsTheArchive) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    CdOfNames f;
    const fs::path image = f.dir.path() / "cd.iso";
    // The French name comes first in the image's order, before the archive is reached.
    writeJolietImage(image, {{kCafeJoliet, "cafe"}, {"DOOM2/WADS-A-C/CANYON.ZIP", canyonZip()}});
    EXPECT_TRUE(run::cdHolds(image, kCanyon));
    EXPECT_TRUE(run::cdHolds(image, "AAA-CAF\xC3\x89.TXT")) << "its name is read as UTF-8";
    EXPECT_FALSE(run::cdHolds(image, "DOOM2\\WADS-A-C\\GONE.ZIP"));
    testing::internal::CaptureStderr();
    f.unpack(image);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.dir.read("out/CANYON.WAD"), "canyon map");
    try {
        run::unpackFromCd(
            image, "DOOM2\\WADS-A-C\\GONE.ZIP", [](std::string_view) { return std::string(); },
            HeldFolder::open(f.out));
        FAIL() << "an archive that is not there was found";
    } catch (const run::Failure& problem) {
        EXPECT_NE(std::string(problem.what()).find("is not on the CD-ROM"), std::string::npos) << problem.what();
    }
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// The archive copied out of an image lies, while it is read, in the folder zeph-run gives (its own
// data folder), never in the temporary folder, and it goes afterwards.
TEST(CdImageCopy, StaysInTheFolderGivenWhileItIsReadAndGoesAfterwards) {
    CdOfNames f;
    const fs::path image = f.dir.path() / "cd.iso";
    writeJolietImage(image, {{"DOOM2/WADS-A-C/CANYON.ZIP", canyonZip()}});
    fs::create_directories(f.dir.path() / "tmp");
    const std::string oldTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", (f.dir.path() / "tmp").c_str(), 1);
    std::vector<std::string> whileRead;
    testing::internal::CaptureStderr();
    run::unpackFromCd(
        image, kCanyon,
        [&](std::string_view member) -> std::string {
            for (const auto& entry : fs::directory_iterator(f.out)) whileRead.push_back(entry.path().filename());
            for (const auto& entry : fs::directory_iterator(f.dir.path() / "tmp"))
                whileRead.push_back("tmp/" + entry.path().filename().string());
            return member == "CANYON.WAD" ? "CANYON.WAD" : "";
        },
        HeldFolder::open(f.out));
    testing::internal::GetCapturedStderr();
    oldTmp.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", oldTmp.c_str(), 1);
    ASSERT_FALSE(whileRead.empty());
    EXPECT_EQ(whileRead.front().rfind(".zeph-new-cd-", 0), 0u) << whileRead.front();
    for (const std::string& name : whileRead) EXPECT_NE(name.rfind("tmp/", 0), 0u) << name;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(f.out)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"CANYON.WAD"});
}

}  // namespace
}  // namespace zeph
