#include "collection/zip_reader.hpp"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

#include "collection/old_zip_methods.hpp"
#include "utility/little_endian.hpp"

namespace zeph::collection {
namespace {

constexpr std::size_t kPiece = 1 << 16;

// The text belongs to the zip_error_t, so it is copied before zip_error_fini releases it.
std::string libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Gives all count bytes or an empty string, never a part. An earlier short read leaves the stream
// failed, and without clear() the seek would fail too.
std::string bytesAt(std::ifstream& in, std::uint64_t at, std::uint64_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    if (static_cast<std::uint64_t>(in.gcount()) != count) return {};
    return bytes;
}

// A ZIP64 extended-information field (id 1) among a header's extra fields.
bool hasZip64Field(const std::string& extra) {
    // A field is a 2-byte id, a 2-byte length and the data, and the length covers the data alone.
    // A field of 5 data bytes at 0 puts the next at 9. Each step is at least 4, so the loop ends
    // even on zero lengths.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        if (littleEndian(extra, at, 2) == 1) return true;
        at += 4 + littleEndian(extra, at + 2, 2);
    }
    return false;
}

// What the central directory says that libzip does not tell: where each member's local header
// starts and how far its packed data reaches, its general purpose bits, and whether any header
// is ZIP64.
struct Directory {
    // Half-open: the second number is the first offset past the member.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::vector<std::uint16_t> flags;
    bool zip64 = false;
};

// Throws nothing of its own when the directory cannot be found or read; it returns what it has
// gathered so far, so flags may be shorter than libzip's member list.
Directory readDirectory(const std::filesystem::path& path) {
    Directory found;
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    // Room for the 22-byte end record, the longest comment a 16-bit length allows, and the 20-byte
    // ZIP64 locator that stands before the record. A smaller file is read whole.
    const std::uint64_t tail = std::min<std::uint64_t>(size, 65536 + 22 + 20);
    const std::string end = bytesAt(in, size - tail, tail);
    const std::size_t record = end.rfind(std::string("PK\x05\x06", 4));
    found.zip64 = end.find(std::string("PK\x06\x07", 4)) != std::string::npos;
    if (record == std::string::npos || record + 22 > end.size()) return found;
    const std::uint64_t directorySize = littleEndian(end, record + 12, 4),
                        directoryAt = littleEndian(end, record + 16, 4);
    // 0xFFFFFFFF says that the real offset stands in the ZIP64 end record, which is not followed
    // here; spans and flags then stay empty.
    if (directoryAt == 0xFFFFFFFF || directoryAt + directorySize > size) return found;
    const std::string directory = bytesAt(in, directoryAt, directorySize);
    for (std::size_t at = 0; at + 46 <= directory.size() && directory.compare(at, 4, "PK\x01\x02", 4) == 0;) {
        const std::uint64_t packed = littleEndian(directory, at + 20, 4), offset = littleEndian(directory, at + 42, 4);
        const std::size_t nameLength = littleEndian(directory, at + 28, 2),
                          extraLength = littleEndian(directory, at + 30, 2);
        // Pushed for every entry, even one that gets no span below, because the constructor looks
        // flags up by member number.
        found.flags.push_back(static_cast<std::uint16_t>(littleEndian(directory, at + 8, 2)));
        if (at + 46 + nameLength + extraLength <= directory.size() &&
            hasZip64Field(directory.substr(at + 46 + nameLength, extraLength))) {
            found.zip64 = true;
        }
        if (packed != 0xFFFFFFFF && offset != 0xFFFFFFFF) {
            // 30 is the fixed part of a local header. A member at 0 with an 8-letter name and 100
            // packed bytes spans 0 to 138.
            found.spans.emplace_back(offset, offset + 30 + nameLength + packed);
            // DOS's unpacker reads the local header: a ZIP64 field there is as bad as one above.
            const std::string local = bytesAt(in, offset, 30);
            // The lengths come from the local header, since its extra field can differ from the
            // central one.
            if (local.size() == 30 && local.compare(0, 4, "PK\x03\x04", 4) == 0 &&
                hasZip64Field(bytesAt(in, offset + 30 + littleEndian(local, 26, 2), littleEndian(local, 28, 2)))) {
                found.zip64 = true;
            }
        }
        at += 46 + nameLength + extraLength + littleEndian(directory, at + 32, 2);
    }
    return found;
}

// Members whose data overlap make a small archive unpack to any size, each copy checked alone.
void refuseOverlappingMembers(std::vector<std::pair<std::uint64_t, std::uint64_t>> spans) {
    // Once sorted by start, any overlap shows up between two neighbours, so one pass is enough. A
    // span starting at 138 after one ending at 138 passes; two entries that share one local header
    // do not.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second)
            throw ArchiveProblem("members share their data bytes: the archive is a bomb");
    }
}

using ZipFile = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;

std::string fileError(zip_file_t* file) { return zip_file_strerror(file); }

// The 0 asks about unpacking rather than packing. The answer depends on the compression libraries
// libzip was built with.
bool libzipUnpacks(std::uint16_t method) { return zip_compression_method_supported(method, 0) != 0; }

}  // namespace

bool isDosMethod(std::uint16_t method) { return method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE; }

// Only NotAZip becomes a null pointer with its text in failure. Other exceptions, such as the
// ArchiveProblem for overlapping members, go on to the caller.
std::unique_ptr<ZipReader> openZip(const std::filesystem::path& path, ZipOpenFailure& failure) {
    try {
        return std::make_unique<ZipReader>(path);
    } catch (const NotAZip& problem) {
        failure.text = problem.what();
        return nullptr;
    }
}

ZipReader::ZipReader(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the headers with each other and refuse an archive where
    // they disagree.
    archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_ == nullptr) throw NotAZip("not a readable ZIP archive (" + libzipError(error) + ")");
    // A constructor that throws never runs its destructor, so the handler below has to release
    // archive_ itself.
    try {
        const Directory directory = readDirectory(path);
        refuseOverlappingMembers(directory.spans);
        zip64_ = directory.zip64;
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
                throw ArchiveProblem("member " + std::to_string(i) + " cannot be read");
            }
            ArchiveMember member;
            // The index equals the position in members_, which stream relies on when it looks a
            // member up.
            member.index = static_cast<std::uint64_t>(i);
            member.name = st.name != nullptr ? st.name : "";
            member.size = st.size;
            member.packed = st.comp_size;
            member.method = st.comp_method;
            member.crc = st.crc;
            const auto at = static_cast<std::size_t>(i);
            member.flags = at < directory.flags.size() ? directory.flags[at] : 0;
            member.encrypted = st.encryption_method != ZIP_EM_NONE;
            member.folder = !member.name.empty() && member.name.back() == '/';
            member.modified = static_cast<std::uint32_t>(st.mtime);
            members_.push_back(std::move(member));
        }
    } catch (...) {
        zip_discard(archive_);
        throw;
    }
}

ZipReader::~ZipReader() {
    // Discarding closes the archive without writing, which suits one opened read-only.
    if (archive_ != nullptr) zip_discard(archive_);
}

// Folders count as readable whatever their method, as they have no data to unpack.
bool ZipReader::readsEveryMethod() const {
    return std::all_of(members_.begin(), members_.end(), [](const ArchiveMember& m) {
        return m.folder || libzipUnpacks(m.method) || isOldZipMethod(m.method);
    });
}

namespace {

// A member of PKZIP 1's methods or Deflate64: its packed bytes through the builder's decoder,
// the size and CRC checked here, as libzip does for its own.
void streamOldMethod(zip_file_t* file, const ArchiveMember& member, const MemberSink& sink) {
    std::uint64_t got = 0;
    uLong crc = crc32(0, nullptr, 0);
    // The file was opened with ZIP_FL_COMPRESSED, so zip_fread returns packed bytes here. Its 0 at
    // the end is also what PackedInput promises.
    const PackedInput input = [&](char* into, std::size_t most) -> std::size_t {
        const zip_int64_t n = zip_fread(file, into, most);
        if (n < 0) throw ArchiveProblem(member.name + " is corrupt (" + fileError(file) + ")");
        return static_cast<std::size_t>(n);
    };
    decodeOldZipMethod(member.method, member.flags, member.size, input, [&](std::string_view piece) {
        got += piece.size();
        // Tested before the sink is called, so no piece that runs past the stated size is handed
        // on.
        if (got > member.size) throw ArchiveProblem(member.name + " holds more than its stated size");
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
        sink.data(member, piece);
    });
    // Needed above all for Shrink, which stops at the end of its input and can come out short
    // without an error from the decoder.
    if (got != member.size) throw ArchiveProblem(member.name + " is truncated");
    if (crc != member.crc) throw ArchiveProblem(member.name + " is corrupt (CRC error)");
}

void streamLibzipMethod(zip_file_t* file, const ArchiveMember& member, const MemberSink& sink) {
    std::array<char, kPiece> piece{};
    std::uint64_t done = 0;
    // Each read asks for no more than is left: 150000 bytes take at least three reads, of at most
    // 65536, 65536 and 18928. An empty member skips the loop but still gets the last read below.
    while (done < member.size) {
        const zip_int64_t got =
            zip_fread(file, piece.data(), std::min<std::uint64_t>(piece.size(), member.size - done));
        if (got < 0) throw ArchiveProblem(member.name + " is corrupt (" + fileError(file) + ")");
        if (got == 0) throw ArchiveProblem(member.name + " is truncated");
        done += static_cast<std::uint64_t>(got);
        sink.data(member, std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
    // Reading on to the end is where libzip checks the CRC.
    char extra = 0;
    const zip_int64_t more = zip_fread(file, &extra, 1);
    if (more < 0) throw ArchiveProblem(member.name + " is corrupt (" + fileError(file) + ")");
    if (more > 0) throw ArchiveProblem(member.name + " holds more than its stated size");
}

}  // namespace

void ZipReader::streamOne(const ArchiveMember& member, const MemberSink& sink) const {
    if (member.encrypted) throw ArchiveProblem(member.name + " is encrypted");
    if (const std::string problem = oversizeProblem(member); !problem.empty()) throw ArchiveProblem(problem);
    const bool ours = !libzipUnpacks(member.method);
    if (ours && !isOldZipMethod(member.method)) {
        throw ArchiveProblem(member.name + " is packed with method " + std::to_string(member.method) +
                             ", which neither libzip nor the builder unpacks");
    }
    // With ZIP_FL_COMPRESSED libzip hands over the packed bytes as they are, for the builder's
    // decoder; with 0 it unpacks them. The ZipFile closes the member even when the decoder or the
    // sink throws.
    ZipFile file(zip_fopen_index(archive_, member.index, ours ? ZIP_FL_COMPRESSED : 0), zip_fclose);
    if (!file) throw ArchiveProblem(member.name + ": " + zip_strerror(archive_));
    if (ours) {
        streamOldMethod(file.get(), member, sink);
    } else {
        streamLibzipMethod(file.get(), member, sink);
    }
    sink.done(member);
}

void ZipReader::stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const {
    // Members go out in the order asked for, and an index given twice is streamed twice. A bad
    // index or member throws only when its turn comes, after the earlier ones have reached the
    // sink.
    for (std::uint64_t index : wanted) {
        if (index >= members_.size()) throw ArchiveProblem("no member " + std::to_string(index));
        streamOne(members_[index], sink);
    }
}

}  // namespace zeph::collection
