// Every road into the builder holds to one bound and reads names one way: a bomb is refused
// whichever archiver packed it, an archive inside an archive is unpacked under the collection
// where a killed run's leftovers are swept, and names outside ASCII are read in the C locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "collection/archive_opener.hpp"
#include "collection/archive_plan.hpp"
#include "collection/builder.hpp"
#include "collection/level_archive.hpp"
#include "collection/zip_reader.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_disk.hpp"
#include "utility/dos_names.hpp"
#include "utility/little_endian.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using collection::ArchiveMember;
using collection::ArchiveProblem;

constexpr std::uint64_t kBombBytes = 300'000'000;
constexpr const char* kRatioText = "unpacks to more than 100 times its packed size";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archivers read the names they are given as UTF-8, whatever this shell's locale.
int run(const std::string& command) {
    return std::system(("(export LC_ALL=C.UTF-8; " + command + ") >/dev/null 2>&1").c_str());
}

// A header and MAP01, then zeros up to size: sparse, so that it takes no room on the disk.
void writeBombWad(const fs::path& path, std::uint64_t size) {
    writeBytes(path, levels::wadOf("PWAD", {{"MAP01", ""}, {"THINGS", std::string(20, 't')}}));
    fs::resize_file(path, size);
}

// A level as levels are: some hundred kilobytes that pack a few times, not a hundred.
std::string normalWad() {
    std::mt19937 random(27);
    std::string things;
    for (int i = 0; i < 200000; ++i) things += static_cast<char>(random() % 16);
    return levels::wadOf("PWAD", {{"MAP01", ""}, {"THINGS", things}});
}

// One archiver's road: its command packs the file named last into the archive named before it.
struct Road {
    const char* stem;
    const char* extension;
    const char* command;
};

constexpr Road kRoads[] = {
    {"zipped", ".zip", "zip -q"},
    {"seven", ".7z", "7z a -mx1"},
    {"tarred", ".tar.gz", "tar czf"},
};

void pack(const Road& road, const fs::path& work, const fs::path& archive, const std::string& file) {
    ASSERT_EQ(run("cd '" + work.string() + "' && " + road.command + " '" + archive.string() + "' " + file), 0)
        << road.command;
}

const ArchiveMember& memberNamed(const collection::LevelArchive& archive, const std::string& name) {
    for (const ArchiveMember& m : archive.members()) {
        if (m.name == name) return m;
    }
    throw std::runtime_error("no member " + name);
}

// The bytes a stream of the member gave before it stopped, and why it stopped (empty when it
// gave the member whole).
std::pair<std::uint64_t, std::string> streamed(const collection::LevelArchive& archive, const ArchiveMember& member) {
    std::uint64_t given = 0;
    try {
        archive.stream({member.index},
                       {[&](const ArchiveMember&, std::string_view piece) { given += piece.size(); },
                        [](const ArchiveMember&) {}});
    } catch (const ArchiveProblem& problem) {
        return {given, problem.what()};
    }
    return {given, {}};
}

// The descriptions of the DOOM II lines of a collection.
std::set<std::string> doom2Descriptions(const fs::path& collection) {
    const DosDisk disk(collection, collection);
    std::set<std::string> found;
    for (std::string_view group : kLetterGroups) {
        const CatalogueIndex index(disk, "DOOM2" + std::string(group) + ".DAT");
        for (int n = 1; n <= index.count(); ++n)
            found.insert(lineField(index.line(n), {kDescriptionColumn, kDescriptionWidth}));
    }
    return found;
}

std::map<std::string, std::string> leftOutByName(const collection::BuildReport& report) {
    std::map<std::string, std::string> left;
    for (const collection::LeftOut& l : report.leftOut) left[l.source.filename().string()] = l.reason;
    return left;
}

collection::BuildReport build(const fs::path& src, const fs::path& collection) {
    collection::BuildOptions options;
    options.sources = {src};
    options.collection = collection;
    return collection::buildCollection(options, {});
}

TEST(ArchiveBounds, ABombIsRefusedByEveryRoadAndANormalArchiveTaken) {
    test::TempDir dir;
    const fs::path work = dir.path() / "work", src = dir.path() / "src";
    writeBombWad(work / "BOMB.WAD", kBombBytes);
    writeBytes(work / "LEVEL.WAD", normalWad());
    fs::create_directories(src);
    for (const Road& road : kRoads) {
        pack(road, work, src / (std::string("bomb-") + road.stem + road.extension), "BOMB.WAD");
        pack(road, work, src / (std::string(road.stem) + road.extension), "LEVEL.WAD");
    }
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.extension);
        const fs::path bomb = src / (std::string("bomb-") + road.stem + road.extension);
        const auto archive = collection::openLevelArchive(bomb);
        const ArchiveMember& wad = memberNamed(*archive, "BOMB.WAD");
        EXPECT_TRUE(holds(collection::oversizeProblem(wad), std::string("BOMB.WAD ") + kRatioText))
            << "known from the listing, before a byte is unpacked: " << collection::oversizeProblem(wad);
        // Read past the listing's word, the stream itself stops at the ratio.
        const auto [given, why] = streamed(*archive, wad);
        EXPECT_TRUE(holds(why, std::string("BOMB.WAD ") + kRatioText)) << why;
        EXPECT_LE(given, 100 * fs::file_size(bomb) + (1u << 20));
        const auto normal = collection::openLevelArchive(src / (std::string(road.stem) + road.extension));
        EXPECT_EQ(collection::oversizeProblem(memberNamed(*normal, "LEVEL.WAD")), "");
        EXPECT_EQ(streamed(*normal, memberNamed(*normal, "LEVEL.WAD")),
                  std::make_pair(normalWad().size(), std::string()));
    }
    const collection::BuildReport report = build(src, dir.path() / "collection");
    const std::set<std::string> lines = doom2Descriptions(dir.path() / "collection");
    std::map<std::string, std::string> left = leftOutByName(report);
    for (const Road& road : kRoads) {
        std::string title = road.stem;
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(lines.count(title), 1u) << road.extension << " of a normal level gave no line";
        const std::string reason = left[std::string("bomb-") + road.stem + road.extension];
        EXPECT_TRUE(holds(reason, kRatioText)) << road.extension << ": " << reason;
    }
    EXPECT_EQ(left.size(), 3u);
}

// Names of the files created in folder while the watch was on.
class CreationWatch {
public:
    explicit CreationWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) throw std::runtime_error("inotify");
    }
    ~CreationWatch() { ::close(fd_); }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;
    std::vector<std::string> created() const {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) names.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

bool isInnerScratch(const std::string& name, pid_t writer) {
    const std::string tail = "." + std::to_string(writer);
    return name.rfind(".zeph-new-inner-", 0) == 0 && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> scratchIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (holds(entry.path().filename().string(), "zeph-new")) found.push_back(entry.path().string());
    }
    return found;
}

// A level packed twice: LEVEL.WAD in inner.zip, stored in nested.zip.
void writeNested(const fs::path& nested) {
    const fs::path inner = nested.parent_path() / "inner.zip.part";
    levels::writeZip(inner, {{"LEVEL.WAD", normalWad()}});
    levels::writeZip(nested, {{"inner.zip", readBytes(inner), levels::Packing::Store}});
    fs::remove(inner);
}

class TemporaryFolder {
public:
    explicit TemporaryFolder(const fs::path& folder) {
        if (const char* old = std::getenv("TMPDIR"); old != nullptr) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(InnerArchive, ItsScratchIsUnderTheCollectionAndNoneOutlivesTheRun) {
    test::TempDir dir;
    const fs::path collection = dir.path() / "collection", tmp = dir.path() / "tmp";
    writeNested(dir.path() / "src" / "nested.zip");
    fs::create_directories(collection);
    fs::create_directories(tmp);
    const TemporaryFolder temporary(tmp);
    const CreationWatch inCollection(collection), inTmp(tmp);
    const collection::BuildReport report = build(dir.path() / "src", collection);
    EXPECT_TRUE(report.leftOut.empty());
    EXPECT_EQ(doom2Descriptions(collection).count("NESTED"), 1u);
    const std::vector<std::string> made = inCollection.created();
    EXPECT_TRUE(std::any_of(made.begin(), made.end(), [](const std::string& n) {
        return isInnerScratch(n, ::getpid());
    })) << "the inner archive was unpacked elsewhere";
    const std::vector<std::string> inTemporary = inTmp.created();
    EXPECT_TRUE(std::none_of(inTemporary.begin(), inTemporary.end(), [](const std::string& n) {
        return holds(n, "zeph");
    })) << "a scratch file of the builder's in the temporary folder";
    EXPECT_EQ(scratchIn(collection), std::vector<std::string>{});
}

TEST(InnerArchive, AReaderKilledWhileItIsOpenLeavesScratchTheNextRunSweeps) {
    test::TempDir dir;
    const fs::path collection = dir.path() / "collection", src = dir.path() / "src";
    writeNested(src / "nested.zip");
    build(src, collection);
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            const auto outer = collection::openLevelArchive(src / "nested.zip");
            const collection::InnerArchive inner(*outer, "inner.zip", collection);
            ::kill(::getpid(), SIGKILL);
        } catch (...) {}
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(collection)) {
        if (isInnerScratch(entry.path().filename().string(), child)) left.push_back(entry.path().string());
    }
    ASSERT_EQ(left.size(), 1u) << "the killed writer's scratch, named after it, under the collection";
    build(src, collection);
    EXPECT_EQ(scratchIn(collection), std::vector<std::string>{});
}

TEST(InnerArchive, ABombInsideIsRefusedBeforeItsScratchIsWritten) {
    test::TempDir dir;
    const fs::path work = dir.path() / "work", scratch = dir.path() / "scratch";
    writeBombWad(work / "BOMB.WAD", kBombBytes);
    fs::create_directories(scratch);
    // A stored ZIP of the bomb, streamed into the 7z: no copy of its 300 MB is ever on the disk.
    ASSERT_EQ(run("cd '" + work.string() + "' && zip -q -0 - BOMB.WAD | 7z a -mx1 -siINNER.ZIP outer.7z"), 0);
    const auto outer = collection::openLevelArchive(work / "outer.7z");
    const CreationWatch watch(scratch);
    try {
        const collection::InnerArchive inner(*outer, "INNER.ZIP", scratch);
        ADD_FAILURE() << "unpacked";
    } catch (const ArchiveProblem& problem) {
        EXPECT_TRUE(holds(problem.what(), std::string("INNER.ZIP ") + kRatioText)) << problem.what();
    }
    EXPECT_EQ(watch.created(), std::vector<std::string>{});
}

// A 7z's names are UTF-16; with its header left unpacked, one of its characters can be made a
// lone surrogate, which no character set has, and the header's checksums made right again.
std::string withUnreadableName(std::string seven, const std::string& utf16) {
    const std::uint64_t at = 32 + littleEndian(seven, 12, 8), length = littleEndian(seven, 20, 8);
    const std::size_t found = seven.find(utf16, at);
    if (found == std::string::npos || found + 2 > at + length) throw std::runtime_error("name not in the header");
    seven.replace(found, 2, std::string("\x00\xD8", 2));
    const auto crcOf = [&](std::size_t from, std::size_t count) {
        return static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(seven.data() + from), static_cast<uInt>(count)));
    };
    const auto put = [&](std::size_t where, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) seven[where + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(28, crcOf(at, length));
    put(8, crcOf(12, 20));
    return seven;
}

const std::string kCafe = "CAF\xC3\x89.WAD", kNotes = "LISEZMOI-\xC3\x89.TXT", kLatin = "OLD\xC9.WAD";

// CAFÉ.WAD, LISEZMOI-É.TXT and PLAIN.WAD, and a WAD named with a byte of a code page, not UTF-8.
void writeNamedFiles(const fs::path& work) {
    writeBytes(work / kCafe, normalWad());
    writeBytes(work / kNotes, "Un niveau.\n");
    writeBytes(work / "PLAIN.WAD", levels::wadOf("PWAD", {{"MAP02", ""}, {"THINGS", std::string(40, 'p')}}));
    writeBytes(work / kLatin, normalWad());
}

void packNamed(const fs::path& work, const std::string& command, const fs::path& archive,
               const std::vector<std::string>& names) {
    std::string files;
    for (const std::string& name : names) files += " '" + name + "'";
    ASSERT_EQ(run("cd '" + work.string() + "' && " + command + " '" + archive.string() + "'" + files), 0) << command;
}

struct NamesCase {
    const char* archive;
    const char* command;
    std::vector<std::string> names;
};

TEST(ArchiveNames, NamesOutsideAsciiAreReadInTheCLocaleByEveryRoad) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    test::TempDir dir;
    writeNamedFiles(dir.path());
    const NamesCase cases[] = {
        {"unicode.7z", "7z a -mx1", {kCafe, kNotes, "PLAIN.WAD"}},  // UTF-16 in the archive
        {"bytes.tar", "tar cf", {kCafe, kNotes, "PLAIN.WAD"}},      // the host's bytes
        {"flagged.zip", "7z a -tzip -mm=PPMd", {kCafe, kNotes, "PLAIN.WAD"}},
        {"latin.tar", "tar cf", {kLatin}},  // not UTF-8: kept as it is, for the naming code to cut
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.archive);
        packNamed(dir.path(), c.command, dir.path() / c.archive, c.names);
        std::vector<std::string> names;
        const auto archive = collection::openLevelArchive(dir.path() / c.archive);
        for (const ArchiveMember& m : archive->members()) names.push_back(m.name);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST(ArchiveNames, SuchAnArchiveIsTakenAndANameThatCannotBeReadIsCalledSo) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    test::TempDir dir;
    const fs::path work = dir.path() / "work", src = dir.path() / "src";
    writeNamedFiles(work);
    packNamed(work, "7z a -mx1", src / "unicode.7z", {kCafe, kNotes, "PLAIN.WAD"});
    packNamed(work, "7z a -mx1 -mhc=off", work / "plain-header.7z", {kCafe, "PLAIN.WAD"});
    writeBytes(src / "unreadable.7z",
               withUnreadableName(readBytes(work / "plain-header.7z"), std::string("\xC9\x00", 2)));
    std::map<std::string, std::string> left = leftOutByName(build(src, dir.path() / "collection"));
    EXPECT_EQ(left.count("unicode.7z"), 0u) << left["unicode.7z"];
    EXPECT_TRUE(holds(left["unreadable.7z"], "member 1 has a name that cannot be read")) << left["unreadable.7z"];
    EXPECT_EQ(left.size(), 1u);
    // On the CD each member has a plain 8.3 name, the naming code's cut of the name it had.
    const collection::ZipReader cd(dir.path() / "collection/cd/DOOM2/COMBOS/UNICODE.ZIP");
    std::map<std::string, std::string> bytes;
    for (const ArchiveMember& m : cd.members()) {
        EXPECT_TRUE(isPlainDosName(m.name)) << m.name;
        bytes[m.name.substr(m.name.find('.'))] += collection::readMember(cd, m, 1 << 20);
    }
    EXPECT_EQ(cd.members().size(), 3u);
    EXPECT_EQ(bytes[".TXT"], "Un niveau.\n");
}

}  // namespace
}  // namespace zeph
