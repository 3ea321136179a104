// A ZIP archive through libzip: the members as its central directory lists them, and their bytes,
// checked against their CRC. PKZIP 1's methods and Deflate64, which libzip does not unpack, go
// through the builder's own decoders.
#pragma once
#include <filesystem>
#include <optional>

#include "collection/level_archive.hpp"

struct zip;

namespace zeph::collection {

// libzip could not open the file as a ZIP at all (another format, or a broken one).
struct NotAZip : ArchiveProblem {
    using ArchiveProblem::ArchiveProblem;
};

class ZipReader : public LevelArchive {
public:
    // Throws NotAZip when libzip cannot open it, ArchiveProblem when it is a bomb.
    explicit ZipReader(const std::filesystem::path& path);
    ~ZipReader() override;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<ArchiveMember>& members() const override { return members_; }
    void stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const override;
    bool isZip() const override { return true; }
    bool usesZip64() const override { return zip64_; }
    // True when every member's method is one this reader unpacks.
    bool readsEveryMethod() const;
    zip* handle() const { return archive_; }

private:
    void streamOne(const ArchiveMember& member, const MemberSink& sink) const;
    zip* archive_ = nullptr;
    std::vector<ArchiveMember> members_;
    bool zip64_ = false;
};

// What libzip said when it could not open a ZIP.
struct ZipOpenFailure {
    std::string text;
};
std::unique_ptr<ZipReader> openZip(const std::filesystem::path& path, ZipOpenFailure& failure);

}  // namespace zeph::collection
