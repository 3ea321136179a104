#include "collection/libarchive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

#include "utility/utf8_locale.hpp"

namespace zeph::collection {
namespace {

using Reading = std::unique_ptr<archive, int (*)(archive*)>;

// The text belongs to the handle and can be null. The copy outlives the handle, which is freed
// while the exception from fail unwinds.
std::string errorOf(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unknown error";
}

// A message of libarchive's as the reason in the log, a cut-off download called what it is.
[[noreturn]] void fail(archive* a, const std::string& what) {
    const std::string text = errorOf(a);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The search runs on the lower-case copy, so "Truncated" matches too. Such a message replaces
    // what, the caller's own opening words.
    if (lower.find("truncated") != std::string::npos || lower.find("premature end") != std::string::npos) {
        throw ArchiveProblem("is truncated, a download that did not finish (" + text + ")");
    }
    throw ArchiveProblem(what + text);
}

// Only formats of archives, by name: libarchive's mtree format would read the host's files that
// a text names, and some of its filters start outside programs; neither is for a downloaded file.
Reading open(const std::filesystem::path& path) {
    Reading a(archive_read_new(), archive_read_free);
    for (int (*filter)(archive*) :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_xz,
          archive_read_support_filter_lzma, archive_read_support_filter_compress}) {
        filter(a.get());
    }
    for (int (*format)(archive*) :
         {archive_read_support_format_zip, archive_read_support_format_7zip, archive_read_support_format_rar,
          archive_read_support_format_rar5, archive_read_support_format_lha, archive_read_support_format_tar,
          archive_read_support_format_cab}) {
        format(a.get());
    }
    // Filters and formats have to be registered before the file is opened. The block size of 1 <<
    // 16 has libarchive read it 64 KB at a time.
    if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
        fail(a.get(), "not an archive the builder reads: ");
    return a;
}

// A member's name as stored: in UTF-8 where libarchive can give it so (a 7z's names, a ZIP's
// flagged ones), else its bytes as they are (an old archive's code page).
std::string nameOf(archive_entry* entry, std::uint64_t index) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry); utf8 != nullptr) return utf8;
    if (const char* raw = archive_entry_pathname(entry); raw != nullptr) return raw;
    throw ArchiveProblem("member " + std::to_string(index + 1) + " has a name that cannot be read");
}

ArchiveMember memberOf(archive_entry* entry, std::uint64_t index) {
    ArchiveMember member;
    member.index = index;
    member.name = nameOf(entry, index);
    member.size = archive_entry_size_is_set(entry) != 0 ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    member.encrypted = archive_entry_is_encrypted(entry) != 0;
    member.folder = archive_entry_filetype(entry) != AE_IFREG;
    member.modified = static_cast<std::uint32_t>(std::max<std::int64_t>(archive_entry_mtime(entry), 0));
    return member;
}

// The packed bytes that what a member has given so far can have come from: the archive's bytes
// read up to now; or all of the file for a 7z or a CAB, whose members are packed together, and
// for a ZIP, whose members libarchive seeks to or passes over without counting them as read.
std::uint64_t packedSoFar(archive* a, std::uint64_t fileSize) {
    const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    if (format == ARCHIVE_FORMAT_7ZIP || format == ARCHIVE_FORMAT_CAB || format == ARCHIVE_FORMAT_ZIP) return fileSize;
    const la_int64_t read = archive_filter_bytes(a, -1);
    return read > 0 ? static_cast<std::uint64_t>(read) : fileSize;
}

void refuseBeyondBound(const ArchiveMember& member, std::uint64_t unpacked, std::uint64_t packed) {
    if (const std::string problem = expansionProblem(member.name, unpacked, packed); !problem.empty())
        throw ArchiveProblem(problem);
}

// One member's bytes to the sink, each piece held to its stated size and the bound of every
// reader: sizes are the archive's word, and a stream's may be missing. libarchive counts packed
// bytes as read once it moves past them, on the call after the one that gave what they held; so
// each call holds what came before its piece to what has been read by then.
void unpackMember(archive* a, const ArchiveMember& member, std::uint64_t fileSize, const MemberSink& sink) {
    std::uint64_t got = 0;
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    for (int status; (status = archive_read_data_block(a, &block, &length, &offset)) != ARCHIVE_EOF;) {
        if (status < ARCHIVE_WARN) fail(a, member.name + " cannot be read: ");
        refuseBeyondBound(member, got, packedSoFar(a, fileSize));
        // A sparse file's holes are zeros the caller never sees; offsets past them are refused.
        if (static_cast<std::uint64_t>(offset) != got) throw ArchiveProblem(member.name + " has holes");
        got += length;
        if (member.size != 0 && got > member.size)
            throw ArchiveProblem(member.name + " holds more than its stated size");
        refuseBeyondBound(member, got, 0);
        sink.data(member, std::string_view(static_cast<const char*>(block), length));
    }
    refuseBeyondBound(member, got, packedSoFar(a, fileSize));
    if (member.size != 0 && got != member.size) throw ArchiveProblem(member.name + " is truncated");
}

}  // namespace

LibarchiveReader::LibarchiveReader(const std::filesystem::path& path) : path_(path) {
    const Utf8Locale utf8;
    std::error_code error;
    fileSize_ = std::filesystem::file_size(path, error);
    if (error) fileSize_ = 0;
    const Reading a = open(path);
    archive_entry* entry = nullptr;
    for (std::uint64_t index = 0;; ++index) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
        ArchiveMember member = memberOf(entry, index);
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
        member.packed = packedSoFar(a.get(), fileSize_);
        members_.push_back(std::move(member));
    }
    if (members_.empty()) throw ArchiveProblem("not an archive the builder reads, or an empty one");
}

void LibarchiveReader::stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const {
    if (wanted.empty()) return;
    const Utf8Locale utf8;
    const Reading a = open(path_);
    const std::uint64_t last = *std::max_element(wanted.begin(), wanted.end());
    archive_entry* entry = nullptr;
    for (std::uint64_t index = 0; index <= last && index < members_.size(); ++index) {
        if (archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
        if (std::find(wanted.begin(), wanted.end(), index) == wanted.end()) continue;
        const ArchiveMember& member = members_[index];
        if (member.encrypted) throw ArchiveProblem(member.name + " is encrypted");
        unpackMember(a.get(), member, fileSize_, sink);
        sink.done(member);
    }
}

}  // namespace zeph::collection
