#include "collection/archive_opener.hpp"

#include <algorithm>

#include "collection/libarchive_reader.hpp"
#include "collection/zip_reader.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/host_file.hpp"
#include "utility/little_endian.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

bool startsWith(const std::filesystem::path& path, std::string_view magic) {
    // The comparison covers length too, so a file shorter than the magic does not match.
    return readFileHead(path, magic.size()) == magic;
}

// Formats neither library reads, named so that the log says what the archive is.
std::string unreadFormat(const std::filesystem::path& path) {
    if (startsWith(path, "\x60\xEA")) return "an ARJ archive, which the builder cannot read";
    if (startsWith(path, "ZOO ")) return "a ZOO archive, which the builder cannot read";
    if (startsWith(path, "\x1A\x08") || startsWith(path, "\x1A\x09"))
        return "an ARC archive, which the builder cannot read";
    return {};
}

// A 7z archive keeps its directory at its end; its first bytes say how far that is.
bool isCut7z(const std::filesystem::path& path) {
    const std::string head = readFileHead(path, 32);
    if (head.size() != 32 || head.compare(0, 6, "7z\xBC\xAF\x27\x1C", 6) != 0) return false;
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    const std::uint64_t offset = littleEndian(head, 12, 8), length = littleEndian(head, 20, 8);
    // The first two tests keep the sum from wrapping on absurd values. With offset 1000 and length
    // 50 the file needs 32 + 1000 + 50 = 1082 bytes, so one of 1050 passes both and is caught by
    // the third.
    return !error && (offset > size || length > size || 32 + offset + length > size);
}

}  // namespace

std::unique_ptr<LevelArchive> openLevelArchive(const std::filesystem::path& path) {
    if (const std::string format = unreadFormat(path); !format.empty()) throw ArchiveProblem("is " + format);
    ZipOpenFailure failure;
    std::unique_ptr<ZipReader> zip = openZip(path, failure);
    // A ZIP that opens but has a member this reader cannot unpack goes on to libarchive.
    if (zip && zip->readsEveryMethod()) return zip;
    const bool zipBytes = startsWith(path, "PK\x03\x04");
    zip.reset();
    try {
        return std::make_unique<LibarchiveReader>(path);
    } catch (const ArchiveProblem& problem) {
        // A ZIP's own end record missing means the download stopped before the end.
        if (zipBytes && failure.text.find("Not a zip archive") != std::string::npos) {
            throw ArchiveProblem("is truncated, a download that did not finish (no ZIP directory at its end)");
        }
        // For a file that starts as a ZIP, the ZIP reader's own reason is preferred to
        // libarchive's.
        if (!failure.text.empty() && zipBytes) throw ArchiveProblem(failure.text);
        if (isCut7z(path))
            throw ArchiveProblem("is truncated, a download that did not finish (its 7z directory is missing)");
        throw;
    }
}

InnerArchive::InnerArchive(const LevelArchive& outer, const std::string& memberName, const fs::path& scratchFolder) {
    const auto& members = outer.members();
    const auto member =
        std::find_if(members.begin(), members.end(), [&](const ArchiveMember& m) { return m.name == memberName; });
    if (member == members.end()) throw ArchiveProblem("it no longer holds " + memberName);
    if (const std::string problem = oversizeProblem(*member); !problem.empty()) throw ArchiveProblem(problem);
    HostFile scratch;
    try {
        scratch = createScratchIn(scratchFolder, "inner", file_);
    } catch (const std::exception&) {
        throw ArchiveProblem("cannot make a scratch file for " + memberName);
    }
    try {
        outer.stream({member->index},
                     {[&](const ArchiveMember&, std::string_view piece) { writeAll(scratch, piece, file_); },
                      [](const ArchiveMember&) {}});
    } catch (const ArchiveProblem&) {
        std::filesystem::remove(file_);
        throw;
    } catch (const std::exception&) {
        std::filesystem::remove(file_);
        throw ArchiveProblem("cannot unpack " + memberName + " to a scratch file");
    }
    scratch = HostFile();
    try {
        archive_ = openLevelArchive(file_);
    } catch (...) {
        std::filesystem::remove(file_);
        throw;
    }
}

InnerArchive::~InnerArchive() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove(file_, ignored);
}

}  // namespace zeph::collection
