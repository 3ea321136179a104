// Level archives in the formats people kept them in: what libzip reads, what libarchive reads,
// and PKZIP 1's methods and Deflate64, which the builder unpacks itself. Members packed by the
// old methods are made here by small packers of the test's own, each checked against Info-ZIP's
// unzip first, so the builder's decoders are held to an unpacker other than themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "collection/archive_opener.hpp"
#include "collection/builder.hpp"
#include "collection/level_archive.hpp"
#include "collection/zip_reader.hpp"
#include "level_archives.hpp"
#include "test_support.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_disk.hpp"
#include "zip_bytes.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

// Bits in the order these methods store them: the first bit of each byte its lowest.
class BitWriter {
public:
    // The lowest bit of the value goes out first: put(4, 3) stores 0, 0, 1. Bits of the value
    // above count are dropped.
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) putBit((value >> i) & 1);
    }
    // A tree's code, its first bit the code's highest.
    void putCode(std::uint32_t code, int length) {
        // Counting down sends the highest bit first, the reverse of put: putCode(4, 3) stores 1,
        // 0, 0.
        for (int i = length - 1; i >= 0; --i) putBit((code >> i) & 1);
    }
    // A partly filled last byte goes out with its unused high bits zero. When the bits came to
    // whole bytes nothing is added, so a writer that was given nothing returns an empty string.
    std::string done() {
        if (held_ > 0) bytes_ += static_cast<char>(byte_);
        held_ = 0;
        return bytes_;
    }

private:
    void putBit(std::uint32_t bit) {
        // held_ is 0 to 7 here, so the new bit lands above those already in the byte; the eighth
        // sends the byte out.
        byte_ |= bit << held_;
        if (++held_ == 8) {
            bytes_ += static_cast<char>(byte_);
            byte_ = 0;
            held_ = 0;
        }
    }
    std::string bytes_;
    std::uint32_t byte_ = 0;
    int held_ = 0;
};

// LZW as PKZIP 1 shrinks: 9-bit codes, widened by the code 256 followed by 1.
std::string shrink(const std::string& plain) {
    BitWriter out;
    std::map<std::string, int> codes;
    // The 256 single bytes are their own codes, so the search below finds at least one byte for w
    // whatever the input holds.
    for (int c = 0; c < 256; ++c) codes[std::string(1, static_cast<char>(c))] = c;
    // Code 256 is kept for control, so the first string learnt gets 257. ABAB packs as 65, 66,
    // 257: AB is learnt as 257 when the first A is sent, and matched at the end.
    int next = 257, width = 9;
    const auto emit = [&](int code) {
        // Code 512 does not fit in 9 bits: 256 and 1 go out in 9 bits first, and only then 512 in
        // 10. The announcement has to use the old width, which is the one the decoder is still
        // reading.
        if (code >= (1 << width)) {
            out.put(256, width);
            out.put(1, width);
            ++width;
        }
        out.put(static_cast<std::uint32_t>(code), width);
    };
    std::string w;
    for (char c : plain) {
        if (codes.count(w + c) != 0) {
            w += c;
            continue;
        }
        emit(codes[w]);
        // The last code given is 8191, the highest that 13 bits hold. From then on the table stays
        // as it is and packing goes on with the strings already learnt.
        if (next < 8192) codes[w + c] = next++;
        w = std::string(1, c);
    }
    // The loop sends a string only when the next byte breaks it, so the last one is still waiting
    // here. Empty input leaves w empty and sends nothing.
    if (!w.empty()) emit(codes[w]);
    return out.done();
}

// The longest earlier match of at least shortest bytes within reach, as (distance, length).
std::pair<std::size_t, std::size_t> longestMatch(const std::string& plain, std::size_t at, std::size_t reach,
                                                 std::size_t shortest, std::size_t longest) {
    // A length of 0 tells the callers there is no match, and they write a literal instead.
    std::pair<std::size_t, std::size_t> best{0, 0};
    // Stopping at the current position keeps the comparison from reaching before the first byte.
    // Distances rise and a later match must be strictly longer to win, so the nearest of equal
    // matches is taken.
    for (std::size_t distance = 1; distance <= std::min(reach, at); ++distance) {
        std::size_t length = 0;
        // The match may run past the current position into itself: in aaaaa at position 1,
        // distance 1 gives length 4. A decoder must therefore copy byte by byte.
        while (length < longest && at + length < plain.size() && plain[at + length] == plain[at + length - distance])
            ++length;
        if (length >= shortest && length > best.second) best = {distance, length};
    }
    return best;
}

// Reduce with empty follower sets: each byte as it is, 144 (DLE) escaped, runs as DLE, V, C.
std::string reduce(const std::string& plain, int factor) {
    BitWriter out;
    // One 6-bit size of zero for each of the 256 follower sets makes 192 bytes. With no set to
    // look in, each byte that follows is written in plain 8 bits.
    for (int j = 0; j < 256; ++j) out.put(0, 6);
    // The low bits of V hold the length, the high ones the top of the distance: factor 1 leaves
    // 127 for the length, factor 4 leaves 15.
    const std::uint32_t mask = 0xFFu >> factor;
    for (std::size_t at = 0; at < plain.size();) {
        // The shortest match is 4 and not 3 because a 3-byte match within 256 bytes would make V
        // zero, and DLE followed by 0 already means a literal 144.
        const auto [distance, length] = longestMatch(plain, at, std::size_t{256} << factor, 4, mask + 255 + 3);
        if (length == 0) {
            out.put(static_cast<unsigned char>(plain[at]), 8);
            if (static_cast<unsigned char>(plain[at]) == 144) out.put(0, 8);
            ++at;
            continue;
        }
        const std::uint32_t extra = static_cast<std::uint32_t>(length - 3);
        out.put(144, 8);
        // With factor 4, distance 1000 and length 20, extra is 17 and distance less one is 999, or
        // 3 * 256 + 231. V is 3 * 16 + 15 = 63, then come 2 for the rest of the length and 231 for
        // the low distance byte.
        out.put(static_cast<std::uint32_t>(((distance - 1) >> 8) << (8 - factor)) | std::min(extra, mask), 8);
        // A full length field announces one more byte, so that byte is written even when it is 0,
        // as when extra equals mask.
        if (extra >= mask) out.put(extra - mask, 8);
        out.put(static_cast<std::uint32_t>((distance - 1) & 0xFF), 8);
        at += length;
    }
    return out.done();
}

// Implode with two trees (no literal tree), each of 64 codes of 6 bits; flags bit 1 the 8 KB window.
std::string implode(const std::string& plain, bool bigWindow) {
    BitWriter out;
    for (int tree = 0; tree < 2; ++tree) {
        out.put(3, 8);  // four bytes follow, each 16 codes of 6 bits
        // Each half of 0xF5 is one less than what it says: 15 for 16 codes, 5 for 6 bits. Both
        // trees are alike, one for lengths and one for distances.
        for (int k = 0; k < 4; ++k) out.put(0xF5, 8);
    }
    // The low bits of a distance go out as they are and the 6 above them through a tree of 64
    // codes, so the reach is 64 * 128 = 8192 bytes or 64 * 64 = 4096.
    const int lowBits = bigWindow ? 7 : 6;
    // With equal lengths, the Shannon-Fano codes run down from the last symbol.
    const auto code = [](std::uint32_t symbol) { return 63 - symbol; };
    for (std::size_t at = 0; at < plain.size();) {
        // The longest match is the base of 2, the highest tree symbol 63 and a further byte of up
        // to 255, together 320.
        const auto [distance, length] = longestMatch(plain, at, std::size_t{64} << lowBits, 2, 2 + 63 + 255);
        if (length == 0) {
            out.put(1, 1);
            out.put(static_cast<unsigned char>(plain[at]), 8);
            ++at;
            continue;
        }
        out.put(0, 1);
        // In the 8 KB window, distance 1000 gives 999 = 7 * 128 + 103: 103 in 7 plain bits, then
        // symbol 7 as code 56. Length 70 gives l = 68: symbol 63 as code 0, then 5 in a further
        // byte.
        out.put(static_cast<std::uint32_t>((distance - 1) & ((1u << lowBits) - 1)), lowBits);
        out.putCode(code(static_cast<std::uint32_t>((distance - 1) >> lowBits)), 6);
        const auto l = static_cast<std::uint32_t>(length - 2);
        out.putCode(code(std::min(l, 63u)), 6);
        // Symbol 63 tells the decoder to read one more byte, so a length of exactly 65 still sends
        // a 0.
        if (l >= 63) out.put(l - 63, 8);
        at += length;
    }
    return out.done();
}

std::string sampleLevel() {
    std::string things;
    for (int i = 0; i < 1500; ++i) things += static_cast<char>((i * 7919 / 13) % 251);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Sector " + std::to_string(i % 7) + " lights up; the imp waits. \x90\x90\x90";
    text.resize(109 * 14);  // as many bytes as DOOM's lines take, not HEXEN's
    return levels::wadOf(
        "PWAD", {{"MAP01", ""}, {"THINGS", things}, {"LINEDEFS", text}, {"SIDEDEFS", std::string(700, '\x90')}});
}

// The stream is a temporary, closed at the end of its statement, so the file is complete before a
// tool or the builder opens it. An existing file of that name is replaced.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The parentheses put a whole chain of commands under one redirection; without them only the last
// command would be silenced.
int run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

// A missing member comes back as a short text instead of an exception, so a comparison with the
// expected bytes fails and shows which name was sought. Members are read with a limit of 16 MB.
std::string unpackedBy(const fs::path& archive, const std::string& name) {
    const auto opened = collection::openLevelArchive(archive);
    for (const auto& m : opened->members()) {
        if (m.name == name) return collection::readMember(*opened, m, 1 << 24);
    }
    return "(no " + name + ")";
}

TEST(OldZipMethods, ShrinkReduceAndImplodeUnpackAsInfoZipUnpacksThem) {
    test::TempDir dir;
    const std::string plain = sampleLevel();
    // Debian's unzip (and 7-Zip) leave Reduce out: its packer follows the APPNOTE alone.
    struct Case {
        const char* what;
        int method;
        // The value 2 is bit 1, which for Implode selects the 8 KB window; it must agree with the
        // bigWindow given to implode.
        int flags;
        std::string packed;
        bool unzipReadsIt;
    };
    // For Reduce the method number is the factor plus one; the lowest and highest factors are
    // tried, where V is divided most differently.
    const Case cases[] = {
        {"shrink", 1, 0, shrink(plain), true},
        {"reduce 1", 2, 0, reduce(plain, 1), false},
        {"reduce 4", 5, 0, reduce(plain, 4), false},
        {"implode 4K", 6, 0, implode(plain, false), true},
        {"implode 8K", 6, 2, implode(plain, true), true},
    };
    for (const Case& c : cases) {
        const fs::path zip = dir.path() / (std::string(c.what) + ".zip");
        writeBytes(zip, test::zipOf({{"LEVEL.WAD", plain, c.packed, c.method, c.flags}}));
        if (c.unzipReadsIt) {
            ASSERT_EQ(run("unzip -tq '" + zip.string() + "'"), 0)
                << c.what << ": the test's packer is wrong, not the builder";
        }
        // A packer that wrote literals alone would not come out smaller, so this shows that the
        // decoders are given matches or learnt codes to follow.
        EXPECT_LT(c.packed.size(), plain.size()) << c.what;
        EXPECT_EQ(unpackedBy(zip, "LEVEL.WAD"), plain) << c.what;

        std::string spoilt = c.packed;
        // XOR with a value other than zero is sure to change the byte. The archive is still made
        // with the undamaged plain text, so a decoder that runs through to wrong bytes has
        // something to be caught by.
        spoilt[spoilt.size() / 2] = static_cast<char>(spoilt[spoilt.size() / 2] ^ 0x5A);
        writeBytes(zip, test::zipOf({{"LEVEL.WAD", plain, spoilt, c.method, c.flags}}));
        EXPECT_THROW(unpackedBy(zip, "LEVEL.WAD"), collection::ArchiveProblem) << c.what << ": damage goes unseen";
    }
}

TEST(OldZipMethods, Deflate64AsSevenZipWritesIt) {
    test::TempDir dir;
    // More than 64 KB, with repeats further back than deflate's 32 KB reach.
    std::string chunk;
    // The product wraps at 32 bits and its top byte is kept, which gives the same scattered bytes
    // on every run.
    for (int i = 0; i < 40000; ++i) chunk += static_cast<char>((i * 2654435761u) >> 24);
    // The second chunk repeats the first 45000 bytes later, and the final 20000 bytes repeat the
    // second at 40000: beyond 32 KB but within 64 KB.
    const std::string plain = chunk + std::string(5000, 'x') + chunk + chunk.substr(0, 20000);
    writeBytes(dir.path() / "LEVEL.WAD", plain);
    const fs::path zip = dir.path() / "d64.zip";
    ASSERT_EQ(run("cd '" + dir.path().string() + "' && 7z a -tzip -mm=Deflate64 d64.zip LEVEL.WAD"), 0);
    const collection::ZipReader reader(zip);
    // Had 7z chosen another method, the comparison below could pass without Deflate64 being tried.
    ASSERT_EQ(reader.members().at(0).method, 9) << "7z wrote Deflate64";
    EXPECT_EQ(unpackedBy(zip, "LEVEL.WAD"), plain);
}

// An LHA archive of level 0 headers and stored (-lh0-) members, from the format's header layout.
std::string lhaOf(const std::string& name, const std::string& data) {
    std::uint16_t crc = 0;
    for (char c : data) {
        crc ^= static_cast<unsigned char>(c);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a bit that is shifted out as 1.
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>((crc >> 1) ^ (0xA001 & (0 - (crc & 1))));
    }
    // The two sizes are equal because the member is stored. The zero byte after the attribute is
    // the header level, and the name's length must fit in the one byte before it.
    std::string header = "-lh0-" + test::littleEndian(data.size(), 4) + test::littleEndian(data.size(), 4) +
        test::littleEndian(0x21, 4) + "\x20" + std::string(1, '\0') + static_cast<char>(name.size()) + name +
        test::littleEndian(crc, 2);
    unsigned sum = 0;
    for (char c : header) sum += static_cast<unsigned char>(c);
    // The size byte counts neither itself nor the checksum: for LEVEL.WAD it is 31. The final zero
    // stands where the next header's size would be and ends the archive.
    return static_cast<char>(header.size()) + std::string(1, static_cast<char>(sum & 0xFF)) + header + data +
        std::string(1, '\0');
}

struct FormatCase {
    const char* archive;  // below the source folder
    std::string command;  // made by a tool, in the folder of LEVEL.WAD; empty when written here
};

TEST(ArchiveFormats, EveryFormatPeopleKeptLevelsInGivesItsLine) {
    test::TempDir dir;
    // Only src is given to the builder. The plain.zip, inner.zip and adj.exe that some commands
    // make stay in work, where they cannot turn into lines of their own.
    const fs::path src = dir.path() / "src", work = dir.path() / "work";
    const std::string plain = sampleLevel();
    writeBytes(work / "LEVEL.WAD", plain);
    // This opens a quote that each command closes after its file name.
    const std::string to = "'" + src.string() + "/";
    // The order counts: adjusted.exe is built from the plain.zip that the selfx.exe command leaves
    // in work. In selfx.exe the zip's offsets ignore the bytes in front of it; in adjusted.exe zip
    // -A has corrected them.
    const FormatCase cases[] = {
        {"seven.7z", "7z a " + to + "seven.7z' LEVEL.WAD"},
        {"tarred.tar.gz", "tar czf " + to + "tarred.tar.gz' LEVEL.WAD"},
        {"lzma.zip", "7z a -tzip -mm=LZMA " + to + "lzma.zip' LEVEL.WAD"},
        {"ppmd.zip", "7z a -tzip -mm=PPMd " + to + "ppmd.zip' LEVEL.WAD"},
        {"bzip.zip", "7z a -tzip -mm=BZip2 " + to + "bzip.zip' LEVEL.WAD"},
        {"xz.zip", "7z a -tzip -mm=xz " + to + "xz.zip' LEVEL.WAD"},
        {"d64.zip", "7z a -tzip -mm=Deflate64 " + to + "d64.zip' LEVEL.WAD"},
        {"selfx.exe",
         "zip -q plain.zip LEVEL.WAD && (printf 'MZ'; head -c 4000 /dev/zero; cat plain.zip) > " + to + "selfx.exe'"},
        {"adjusted.exe",
         "(printf 'MZ'; head -c 2000 /dev/zero; cat plain.zip) > adj.exe && zip -qA adj.exe && cp adj.exe " + to +
             "adjusted.exe'"},
        {"zip64.zip", "zip -qfz " + to + "zip64.zip' LEVEL.WAD"},
        {"nested.zip", "zip -q inner.zip LEVEL.WAD && zip -q0 " + to + "nested.zip' inner.zip"},
        {"stored.lzh", ""},
        {"shrunk.zip", ""},
        {"imploded.zip", ""},
    };
    // The commands write straight into this folder, so it must exist before the first one runs.
    fs::create_directories(src);
    for (const FormatCase& c : cases) {
        if (!c.command.empty()) {
            ASSERT_EQ(run("cd '" + work.string() + "' && " + c.command), 0) << c.command;
        }
    }
    writeBytes(src / "stored.lzh", lhaOf("LEVEL.WAD", plain));
    writeBytes(src / "shrunk.zip", test::zipOf({{"LEVEL.WAD", plain, shrink(plain), 1, 0}}));
    writeBytes(src / "imploded.zip", test::zipOf({{"LEVEL.WAD", plain, implode(plain, true), 6, 2}}));
    writeBytes(src / "old.arj", std::string("\x60\xEA", 2) + std::string(100, '\0'));
    const std::string whole = test::zipOf({{"LEVEL.WAD", plain, plain, 0, 0}});
    // A zip keeps its directory at the end, so the first half has lost it.
    writeBytes(src / "cut.zip", whole.substr(0, whole.size() / 2));
    std::ifstream seven(src / "seven.7z", std::ios::binary);
    const std::string sevenBytes((std::istreambuf_iterator<char>(seven)), std::istreambuf_iterator<char>());
    writeBytes(src / "cut.7z", sevenBytes.substr(0, sevenBytes.size() / 2));
    writeBytes(src / "notes.exe", "MZ a real program, no archive in it");
    // A text in libarchive's mtree format names files of the host: never read as members.
    writeBytes(work / "secret.wad", plain);
    writeBytes(src / "planted.tar", "#mtree\nLEVEL.WAD type=file contents=" + (work / "secret.wad").string() + "\n");

    collection::BuildOptions options;
    options.sources = {src};
    options.collection = dir.path() / "collection";
    const collection::BuildReport report = collection::buildCollection(options, {});
    const DosDisk disk(options.collection, options.collection);
    std::map<std::string, std::string> lines, folders;  // by description
    // Which letter group a line goes to depends on its title, so the groups are all read and the
    // lines gathered by description.
    for (std::string_view group : kLetterGroups) {
        const CatalogueIndex index(disk, "DOOM2" + std::string(group) + ".DAT");
        for (int n = 1; n <= index.count(); ++n) {
            const std::string description = lineField(index.line(n), {kDescriptionColumn, kDescriptionWidth});
            lines[description] = index.line(n);
            folders[description] = "cd/DOOM2/WADS-" + std::string(group);
        }
    }
    for (const FormatCase& c : cases) {
        std::string title = fs::path(c.archive).stem().string();
        // The name tarred.tar.gz has two extensions: the first stem is tarred.tar, the second
        // tarred.
        if (fs::path(title).has_extension()) title = fs::path(title).stem().string();
        std::transform(title.begin(), title.end(), title.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        // This must come before lines[title] is used, since that would quietly insert an empty
        // line for a missing title.
        ASSERT_EQ(lines.count(title), 1u) << c.archive << " gave no line";
        const fs::path onCd = options.collection / folders[title] / lineField(lines[title], kArchiveField);
        const collection::ZipReader cd(onCd);
        // Whatever the source was, the CD must hold a zip with the level as its single member, in
        // a method DOS can unpack, and without Zip64 even for zip64.zip.
        ASSERT_EQ(cd.members().size(), 1u) << c.archive;
        EXPECT_TRUE(collection::isDosMethod(cd.members()[0].method))
            << c.archive << ": DOS cannot unpack its CD archive";
        EXPECT_FALSE(cd.usesZip64()) << c.archive;
        EXPECT_EQ(unpackedBy(onCd, "LEVEL.WAD"), plain) << c.archive;
    }
    std::map<std::string, collection::LeftOut> left;
    for (const auto& l : report.leftOut) left[l.source.filename().string()] = l;
    // The five are the two cut archives, old.arj, notes.exe and planted.tar; one more would mean
    // that a good archive was dropped.
    ASSERT_EQ(left.size(), 5u);
    EXPECT_NE(left["cut.7z"].reason.find("truncated"), std::string::npos) << left["cut.7z"].reason;
    EXPECT_NE(left["planted.tar"].reason.find("not an archive"), std::string::npos) << left["planted.tar"].reason;
    EXPECT_NE(left["old.arj"].reason.find("ARJ"), std::string::npos) << left["old.arj"].reason;
    EXPECT_NE(left["cut.zip"].reason.find("truncated"), std::string::npos) << left["cut.zip"].reason;
    EXPECT_TRUE(left["old.arj"].failure && left["cut.zip"].failure) << "archives that could not be read";
    EXPECT_FALSE(left["notes.exe"].failure) << "a program beside the levels is no failure";
    // Of the five left out only notes.exe is no failure, so planted.tar and cut.7z must be counted
    // among the four.
    EXPECT_EQ(report.failures(), 4u);
}

}  // namespace
}  // namespace zeph
