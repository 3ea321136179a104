// A details' file of any bytes: reading it never leaves its bounds, and what it reads as details
// is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "utility/mission_details.hpp"

namespace {

void requireBounded(const zeph::MissionDetails& details) {
    if (details.text.size() > zeph::kMostDetailsText || details.fields.size() > zeph::kMostDetailFields ||
        details.wads.size() > zeph::kMostDetailWads || details.patches.size() > zeph::kMostPatches)
        std::abort();
    // What a reader takes, the writer writes back unchanged.
    if (zeph::decodeMissionDetails(zeph::encodeMissionDetails(details)) != details) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zeph::MemoryBytes file(bytes);
    for (const zeph::DetailsEntry& entry : zeph::readAllDetails(file)) {
        requireBounded(entry.details);
        const std::optional<zeph::MissionDetails> alone = zeph::readMissionDetails(file, entry.archive);
        if (alone) requireBounded(*alone);
    }
    if (const std::optional<zeph::MissionDetails> record = zeph::decodeMissionDetails(bytes)) requireBounded(*record);
    return 0;
}
