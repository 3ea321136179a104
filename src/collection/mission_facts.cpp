#include "collection/mission_facts.hpp"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "collection/level_text.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/cp437.hpp"
#include "utility/little_endian.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;

HeldWad::HeldWad(fs::path scratchFolder, std::uint64_t expected) : folder_(std::move(scratchFolder)) {
    memory_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, kHeldWadBytes)));
}

void HeldWad::feed(std::string_view piece) {
    if (!whole_) return;
    const std::size_t room = kHeldWadBytes - memory_.size();
    memory_.append(piece.substr(0, room));
    if (piece.size() > room) spill(piece.substr(room), size_ + room - kHeldWadBytes);
    size_ += piece.size();
}

namespace {

// One spill file a worker, without a name once it is made, so nothing is left behind however the
// run ends. A WAD writes it from its start and reads no further than its own bytes, so the file is
// made once a run rather than once a WAD, and its pages are used again rather than dropped.
struct WorkerSpill {
    HostFile file;
    fs::path folder;
    bool taken = false;
};
thread_local WorkerSpill workerSpill;

HostFile unnamedScratch(const fs::path& folder) {
    fs::path made;
    HostFile file = createScratchIn(folder, "wad", made);
    fs::remove(made);
    return file;
}

}  // namespace

HeldWad::~HeldWad() {
    if (usesWorkerSpill_) workerSpill.taken = false;
}

// The worker's spill file when no other WAD of this worker holds it, else one of its own.
int HeldWad::spillFile() {
    if (spill_ >= 0) return spill_;
    if (!workerSpill.taken) {
        if (workerSpill.file.fd() < 0 || workerSpill.folder != folder_) {
            workerSpill.file = unnamedScratch(folder_);
            workerSpill.folder = folder_;
        }
        workerSpill.taken = usesWorkerSpill_ = true;
        return spill_ = workerSpill.file.fd();
    }
    own_ = unnamedScratch(folder_);
    return spill_ = own_.fd();
}

void HeldWad::spill(std::string_view piece, std::uint64_t at) {
    try {
        const int fd = spillFile();
        for (std::size_t done = 0; done < piece.size();) {
            const ssize_t put = ::pwrite(fd, piece.data() + done, piece.size() - done, static_cast<off_t>(at + done));
            if (put <= 0) throw std::runtime_error("cannot hold a WAD's bytes");
            done += static_cast<std::size_t>(put);
        }
    } catch (const std::exception&) {
        whole_ = false;
    }
}

bool HeldWad::readAt(std::uint64_t offset, std::string& into) const {
    if (!whole_ || offset > size_ || into.size() > size_ - offset) return false;
    std::size_t done = 0;
    if (offset < memory_.size()) {
        done = std::min<std::size_t>(into.size(), memory_.size() - static_cast<std::size_t>(offset));
        std::copy_n(memory_.data() + offset, done, into.data());
    }
    while (done < into.size()) {
        const std::uint64_t at = offset + done - memory_.size();
        const ssize_t got = ::pread(spill_, into.data() + done, into.size() - done, static_cast<off_t>(at));
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

WadFindings readWadFindings(const ByteSource& wad) {
    WadFindings found{scanWad(wad), std::nullopt};
    if (found.facts.maps.empty()) return found;
    const std::optional<MapGeometry> map = mapGeometry(wad, wadDirectory(wad), found.facts.maps.front());
    if (!map) return found;
    const MapDrawing drawing = drawMap(*map);
    if (!drawing.blank()) found.drawing = drawing;
    return found;
}

namespace {

void addReplaced(Replaced& into, const WadFacts& facts) {
    into.sprites = into.sprites || facts.sprites;
    into.flats = into.flats || facts.flats;
    into.textures = into.textures || facts.textures;
    into.music = into.music || facts.music;
    into.sounds = into.sounds || facts.sounds;
}

std::string cut(std::string text, std::size_t most) {
    if (text.size() > most) text.resize(most);
    return text;
}

void addWad(MissionDetails& details, const DetailedMember& member, bool drawable) {
    const WadFacts& facts = member.wad->facts;
    if (details.wads.size() < kMostDetailWads) {
        WadMaps maps{cut(member.dosName, kMostDetailNameBytes), facts.maps};
        if (maps.maps.size() > kMostWadMaps) maps.maps.resize(kMostWadMaps);
        details.wads.push_back(std::move(maps));
    }
    if (facts.dehacked && details.patches.size() < kMostPatches)
        details.patches.push_back(cut(member.dosName + ":DEHACKED", kMostDetailNameBytes));
    addReplaced(details.replaces, facts);
    if (facts.boom) details.port = PortNeed::Boom;
    if (drawable && !details.drawing && member.wad->drawing) details.drawing = member.wad->drawing;
}

}  // namespace

MissionDetails missionDetails(const DetailsInput& input) {
    MissionDetails details;
    details.fields = templateFields(input.text);
    details.text = cut(textToCp437(input.text, true), kMostDetailsText);
    details.archiveBytes = input.archiveBytes;
    for (const DetailedMember& member : input.members) {
        details.unpackedBytes += member.size;
        if (member.wad != nullptr) addWad(details, member, input.drawable);
        if (member.patch && details.patches.size() < kMostPatches)
            details.patches.push_back(cut(member.dosName, kMostDetailNameBytes));
    }
    return details;
}

std::string packDetails(const MissionDetails& details) {
    const std::string record = encodeMissionDetails(details);
    uLongf packedSize = compressBound(record.size());
    std::string packed(4 + packedSize, '\0');
    for (int i = 0; i < 4; ++i) packed[i] = static_cast<char>((record.size() >> (8 * i)) & 0xFF);
    const auto* from = reinterpret_cast<const Bytef*>(record.data());
    // As small as zlib makes them: thousands are held until the catalogues are written.
    if (compress2(reinterpret_cast<Bytef*>(packed.data() + 4), &packedSize, from, record.size(), Z_BEST_COMPRESSION) !=
        Z_OK)
        return {};
    // Kept by thousands of records: no spare room stays with them.
    return packed.substr(0, 4 + packedSize);
}

std::optional<MissionDetails> unpackDetails(std::string_view packed) {
    if (packed.size() < 4) return std::nullopt;
    const std::uint64_t size = littleEndian(packed, 0, 4);
    if (size > kMostRecordBytes) return std::nullopt;
    std::string record(size, '\0');
    uLongf got = size;
    const auto* from = reinterpret_cast<const Bytef*>(packed.data() + 4);
    if (uncompress(reinterpret_cast<Bytef*>(record.data()), &got, from, packed.size() - 4) != Z_OK || got != size)
        return std::nullopt;
    return decodeMissionDetails(record);
}

}  // namespace zeph::collection
