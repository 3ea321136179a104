#include "collection/zip_reader.hpp"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace zeph::collection {
namespace {

std::string libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The ZIP64 end-of-directory locator sits just before the end record, in the archive's tail.
bool hasZip64Locator(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 65536 + 22 + 20);
    std::string bytes(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(bytes.data(), tail);
    return bytes.find(std::string("PK\x06\x07", 4)) != std::string::npos &&
           bytes.find(std::string("PK\x06\x06", 4)) != std::string::npos;
}

std::uint64_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string bytesAt(std::ifstream& in, std::uint64_t at, std::uint64_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    if (static_cast<std::uint64_t>(in.gcount()) != count) return {};
    return bytes;
}

// Where each member's local header starts and how far its packed data reaches, from the central
// directory; empty when the directory is ZIP64 or cannot be read (libzip judges those).
std::vector<std::pair<std::uint64_t, std::uint64_t>> memberSpans(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    const std::uint64_t tail = std::min<std::uint64_t>(size, 65536 + 22);
    const std::string end = bytesAt(in, size - tail, tail);
    const std::size_t record = end.rfind(std::string("PK\x05\x06", 4));
    if (record == std::string::npos || record + 22 > end.size()) return {};
    const std::uint64_t directorySize = little(end, record + 12, 4), directoryAt = little(end, record + 16, 4);
    if (directoryAt == 0xFFFFFFFF || directoryAt + directorySize > size) return {};
    const std::string directory = bytesAt(in, directoryAt, directorySize);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::size_t at = 0; at + 46 <= directory.size() && directory.compare(at, 4, "PK\x01\x02", 4) == 0;) {
        const std::uint64_t packed = little(directory, at + 20, 4), offset = little(directory, at + 42, 4);
        const std::uint64_t nameLength = little(directory, at + 28, 2);
        if (packed != 0xFFFFFFFF && offset != 0xFFFFFFFF) spans.emplace_back(offset, offset + 30 + nameLength + packed);
        at += 46 + nameLength + little(directory, at + 30, 2) + little(directory, at + 32, 2);
    }
    return spans;
}

// Members whose data overlap make a small archive unpack to any size, each copy checked alone.
void refuseOverlappingMembers(const std::filesystem::path& path) {
    auto spans = memberSpans(path);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            throw ArchiveProblem("members share their data bytes: the archive is a bomb");
        }
    }
}

}  // namespace

bool isDosMethod(std::uint16_t method) { return method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE; }

ZipReader::ZipReader(const std::filesystem::path& path) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_ == nullptr) throw ArchiveProblem("not a readable ZIP archive (" + libzipError(error) + ")");
    try {
        refuseOverlappingMembers(path);
    } catch (...) {
        zip_discard(archive_);
        throw;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            throw ArchiveProblem("member " + std::to_string(i) + " cannot be read");
        }
        ZipMember member;
        member.index = static_cast<std::uint64_t>(i);
        member.name = st.name != nullptr ? st.name : "";
        member.size = st.size;
        member.packed = st.comp_size;
        member.method = st.comp_method;
        member.encrypted = st.encryption_method != ZIP_EM_NONE;
        member.folder = !member.name.empty() && member.name.back() == '/';
        member.modified = static_cast<std::uint32_t>(st.mtime);
        members_.push_back(std::move(member));
    }
    zip64_ = hasZip64Locator(path);
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr) zip_discard(archive_);
}

std::string oversizeProblem(const ZipMember& member) {
    if (member.size > kMostMemberBytes) return member.name + " is larger than 512 MB";
    // Tiny members compress poorly and never reach the ratio; a few kilobytes are let through.
    if (member.size > 4096 && member.size > kMostExpansion * member.packed) {
        return member.name + " unpacks to more than 100 times its packed size";
    }
    return {};
}

std::string ZipReader::read(const ZipMember& member) const {
    if (member.encrypted) throw ArchiveProblem(member.name + " is encrypted");
    if (const std::string problem = oversizeProblem(member); !problem.empty()) throw ArchiveProblem(problem);
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_, member.index, 0), zip_fclose);
    if (!file) throw ArchiveProblem(member.name + ": " + zip_strerror(archive_));
    std::string bytes(static_cast<std::size_t>(member.size), '\0');
    std::uint64_t done = 0;
    while (done < member.size) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + done, member.size - done);
        if (got < 0) throw ArchiveProblem(member.name + " is corrupt (" + std::string(zip_file_strerror(file.get())) + ")");
        if (got == 0) throw ArchiveProblem(member.name + " is truncated");
        done += static_cast<std::uint64_t>(got);
    }
    // Reading on to the end is where libzip checks the CRC.
    char extra = 0;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more < 0) throw ArchiveProblem(member.name + " is corrupt (" + std::string(zip_file_strerror(file.get())) + ")");
    if (more > 0) throw ArchiveProblem(member.name + " holds more than its stated size");
    return bytes;
}

}  // namespace zeph::collection
