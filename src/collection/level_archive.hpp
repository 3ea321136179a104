// A level archive as the builder reads it, whatever its format: its members as the archive lists
// them, and their bytes streamed in pieces, each member checked against what the archive says of
// it (size, CRC), never held whole.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeph::collection {

// Why an archive, or a member of it, cannot be used; the text goes to the builder's log.
struct ArchiveProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ArchiveMember {
    std::uint64_t index = 0;  // its place in the archive's listing
    std::string name;         // as stored, with its folders
    std::uint64_t size = 0;
    // The packed bytes it takes at most: a ZIP's own figure; for the other formats the archive's
    // bytes read up to the member's end, or the whole file for a solid one; 0 when unknown.
    std::uint64_t packed = 0;
    std::uint16_t method = 0;  // a ZIP member's compression method
    std::uint16_t flags = 0;   // a ZIP member's general purpose bits: how its method was set up
    std::uint32_t crc = 0;
    bool encrypted = false;
    bool folder = false;         // a folder, a link or a device: nothing to unpack
    std::uint32_t modified = 0;  // seconds since 1970
};

// Called with each piece of a member's bytes, in order; then done, once its check has passed.
struct MemberSink {
    std::function<void(const ArchiveMember&, std::string_view)> data;
    std::function<void(const ArchiveMember&)> done;
};

// Members larger than this, or more than this many times their packed size, are not read.
inline constexpr std::uint64_t kMostMemberBytes = 512ull << 20;
inline constexpr std::uint64_t kMostExpansion = 100;

class LevelArchive {
public:
    virtual ~LevelArchive() = default;
    virtual const std::vector<ArchiveMember>& members() const = 0;
    // Each member whose index is listed, in the archive's order, through the sink.
    virtual void stream(const std::vector<std::uint64_t>& wanted, const MemberSink& sink) const = 0;
    // A ZIP that libzip reads: its stored and deflated members can be copied as they are.
    virtual bool isZip() const { return false; }
    // True when the archive has ZIP64 records, which DOS's unpacker cannot read.
    virtual bool usesZip64() const { return false; }
};

// A whole member, for texts and other small files; more than most bytes is refused.
std::string readMember(const LevelArchive& archive, const ArchiveMember& member, std::uint64_t most);

// Why unpacked bytes of the member named are too many for packed bytes (0 when not known):
// over 512 MB, or more than 100 times the packed size (a bomb that would fill the game's disk);
// empty when they are not. The one bound of every reader, checked before and while it unpacks.
std::string expansionProblem(const std::string& name, std::uint64_t unpacked, std::uint64_t packed);
// The same for a member as its archive lists it.
std::string oversizeProblem(const ArchiveMember& member);

// Stored (0) or deflated (8): what PKUNZIP 2 reads and libzip writes.
bool isDosMethod(std::uint16_t method);

}  // namespace zeph::collection
