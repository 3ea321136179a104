/*
 * Lists an archive's members in one front-to-back pass and hands out their bytes in a second one,
 * each pass opening the file anew. A member's index is its count of headers from the start, so
 * both passes must step through the headers alike for the listing to describe the bytes read
 * later. The handle sits in a smart pointer that frees it however a pass ends, and what libarchive
 * or the checks here refuse leaves as ArchiveProblem.
 */
#include "collection/libarchive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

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

// packed, method, flags and crc keep their zeros. A size that is not told becomes 0, which stream
// takes as unknown, and a time before 1970 becomes 0 because the field is unsigned.
ArchiveMember memberOf(archive_entry* entry, std::uint64_t index) {
    ArchiveMember member;
    member.index = index;
    const char* name = archive_entry_pathname(entry);
    member.name = name != nullptr ? name : "";
    member.size = archive_entry_size_is_set(entry) != 0 ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    member.encrypted = archive_entry_is_encrypted(entry) != 0;
    member.folder = archive_entry_filetype(entry) != AE_IFREG;
    member.modified = static_cast<std::uint32_t>(std::max<std::int64_t>(archive_entry_mtime(entry), 0));
    return member;
}

}  // namespace

LibarchiveReader::LibarchiveReader(const std::filesystem::path& path) : path_(path) {
    const Reading a = open(path);
    archive_entry* entry = nullptr;
    for (std::uint64_t index = 0;; ++index) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Warnings pass; ARCHIVE_FAILED and ARCHIVE_FATAL are the codes below ARCHIVE_WARN.
        if (status < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
        members_.push_back(memberOf(entry, index));
        // Going past the data can fail as well, and then the constructor throws before a caller
        // sees the listing.
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
    }
    if (members_.empty()) throw ArchiveProblem("not an archive the builder reads, or an empty one");
}

void LibarchiveReader::stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const {
    // max_element below needs at least one index to point at.
    if (wanted.empty()) return;
    const Reading a = open(path_);
    const std::uint64_t last = *std::max_element(wanted.begin(), wanted.end());
    archive_entry* entry = nullptr;
    // Members come in the archive's order and once each, however wanted is sorted or repeated.
    // With {5, 2} the pass gives 2, then 5, and stops there.
    for (std::uint64_t index = 0; index <= last && index < members_.size(); ++index) {
        if (archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) fail(a.get(), "cannot be read: ");
        // A member's unread data needs no skipping here: the next header call does it.
        if (std::find(wanted.begin(), wanted.end(), index) == wanted.end()) continue;
        const ArchiveMember& member = members_[index];
        if (member.encrypted) throw ArchiveProblem(member.name + " is encrypted");
        // Sizes are the archive's word, and a stream's may be missing: the bound holds anyway.
        const std::uint64_t most = member.size != 0 ? member.size : kMostMemberBytes;
        std::uint64_t got = 0;
        const void* block = nullptr;
        std::size_t length = 0;
        la_int64_t offset = 0;
        for (int status; (status = archive_read_data_block(a.get(), &block, &length, &offset)) != ARCHIVE_EOF;) {
            if (status < ARCHIVE_WARN) fail(a.get(), member.name + " cannot be read: ");
            // A sparse file's holes are zeros the caller never sees; offsets past them are refused.
            if (static_cast<std::uint64_t>(offset) != got) throw ArchiveProblem(member.name + " has holes");
            // Counted before the sink sees the block, so the sink is not given more than most
            // bytes.
            got += length;
            if (got > most) throw ArchiveProblem(member.name + " holds more than its stated size, or more than 512 MB");
            sink.data(member, std::string_view(static_cast<const char*>(block), length));
        }
        // A short member shows only at its end, when its pieces have already gone to the sink.
        // They count as good once done is called.
        if (member.size != 0 && got != member.size) throw ArchiveProblem(member.name + " is truncated");
        sink.done(member);
    }
}

}  // namespace zeph::collection
