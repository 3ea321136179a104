// What the builder learns of a mission for zeph to show before it is played: each WAD's maps and
// needs and a drawing of its first map, read from its bytes as they stream past, and the details
// of a line made of them, packed small enough that thousands of lines stay in memory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/byte_source.hpp"
#include "utility/host_file.hpp"
#include "utility/mission_details.hpp"
#include "utility/wad_maps.hpp"

namespace zeph::collection {

// A WAD's bytes held as they stream past, for its map lumps, which the directory at its end finds:
// the first kHeldWadBytes in memory, the rest in a scratch file in the collection, unlinked at
// once, so that a worker holds a bounded amount whatever the WAD's size.
inline constexpr std::size_t kHeldWadBytes = std::size_t{256} << 10;

class HeldWad final : public ByteSource {
public:
    HeldWad(std::filesystem::path scratchFolder, std::uint64_t expected);
    ~HeldWad() override;
    HeldWad(const HeldWad&) = delete;
    HeldWad& operator=(const HeldWad&) = delete;
    void feed(std::string_view piece);
    // False once a piece could not be kept: the WAD's facts are then not read.
    bool whole() const { return whole_; }
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, std::string& into) const override;

private:
    std::filesystem::path folder_;
    std::string memory_;
    int spill_ = -1;  // where the bytes past memory go: the worker's spill file, or own_
    bool usesWorkerSpill_ = false;
    HostFile own_;
    std::uint64_t size_ = 0;
    bool whole_ = true;
    int spillFile();
    void spill(std::string_view piece, std::uint64_t at);
};

struct WadFindings {
    WadFacts facts;
    std::optional<MapDrawing> drawing;  // of its first map, when it has one that draws
};
WadFindings readWadFindings(const ByteSource& wad);

// A member of a line as its details name it.
struct DetailedMember {
    std::string dosName;
    std::uint64_t size = 0;
    const WadFindings* wad = nullptr;  // for a WAD
    bool patch = false;                // a .DEH or .BEX file
};
struct DetailsInput {
    std::string_view text;  // the level's own text, as the archive holds it
    std::vector<DetailedMember> members;
    std::uint64_t archiveBytes = 0;
    bool drawable = false;  // a game whose maps the builder reads
};
MissionDetails missionDetails(const DetailsInput& input);

// The details packed for a record and the cache (zlib over their encoding), and back: none when
// the bytes are damaged.
std::string packDetails(const MissionDetails& details);
std::optional<MissionDetails> unpackDetails(std::string_view packed);

}  // namespace zeph::collection
