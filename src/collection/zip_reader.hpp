// Reading a ZIP archive through libzip: its members as stored, and a member's bytes, checked
// against what the archive says of them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

namespace zeph::collection {

// Why an archive, or a member of it, cannot be used; the text goes to the builder's log.
struct ArchiveProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ZipMember {
    std::uint64_t index = 0;
    std::string name;  // as stored, with its folders
    std::uint64_t size = 0;
    std::uint64_t packed = 0;
    std::uint16_t method = 0;
    bool encrypted = false;
    bool folder = false;
    std::uint32_t modified = 0;  // seconds since 1970
};

// Members larger than this, or more than this many times their packed size, are not read.
inline constexpr std::uint64_t kMostMemberBytes = 512ull << 20;
inline constexpr std::uint64_t kMostExpansion = 100;

class ZipReader {
public:
    explicit ZipReader(const std::filesystem::path& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<ZipMember>& members() const { return members_; }
    // The whole member, refused when it is too large, expands too much, or its data is broken.
    std::string read(const ZipMember& member) const;
    // True when the archive has ZIP64 records, which DOS's unpacker cannot read.
    bool usesZip64() const { return zip64_; }

private:
    zip* archive_ = nullptr;
    std::vector<ZipMember> members_;
    bool zip64_ = false;
};

// Why a member may not be unpacked at all, or empty: over 512 MB, or more than 100 times its
// packed size (a bomb that would fill the game's disk).
std::string oversizeProblem(const ZipMember& member);

// Stored (0) or deflated (8): what PKUNZIP 2 reads and libzip writes.
bool isDosMethod(std::uint16_t method);

}  // namespace zeph::collection
