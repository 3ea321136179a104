// The archives libzip does not read, through libarchive: 7z, RAR, LHA, tar (gzip, bzip2, xz),
// self-extracting DOS and Windows programs, and ZIPs of methods such as PPMd. libarchive reads
// front to back, so the members are listed in one pass and read in another.
#pragma once
#include <filesystem>

#include "collection/level_archive.hpp"

namespace zeph::collection {

class LibarchiveReader : public LevelArchive {
public:
    // Throws ArchiveProblem when libarchive cannot read it, truncated downloads named as such,
    // or a member's name cannot be read.
    explicit LibarchiveReader(const std::filesystem::path& path);
    const std::vector<ArchiveMember>& members() const override { return members_; }
    // Each member is held to the bound of every reader as it unpacks: its bytes so far against
    // the archive's bytes read so far, or the whole file's for a solid archive.
    void stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const override;

private:
    std::filesystem::path path_;
    std::uint64_t fileSize_ = 0;
    std::vector<ArchiveMember> members_;
};

}  // namespace zeph::collection
