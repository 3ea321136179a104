// Outside text of any bytes: what is printed of it holds no control byte a terminal acts on, a
// level's text gives a description of one line, and a cache row read back names nothing unsafe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "collection/build_cache.hpp"
#include "collection/level_text.hpp"
#include "utility/dos_names.hpp"
#include "utility/printable.hpp"
#include "utility/text_file.hpp"

namespace {

void requireNoControls(const std::string& shown, bool asciiOnly, bool layoutAllowed) {
    for (char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        const bool layout = layoutAllowed && (byte == '\n' || byte == '\t');
        if ((byte < 0x20 && !layout) || byte == 0x7f || (asciiOnly && byte >= 0x80)) std::abort();
    }
}

void checkCacheRow(const std::string& bytes) {
    const auto analysis = zeph::collection::decodeAnalysis(bytes, "/levels/x.zip");
    if (!analysis) return;
    for (const auto& plan : analysis->plans) {
        for (const std::string& name : plan.names) {
            if (!zeph::isSafeCatalogueName(name)) std::abort();
        }
        for (char c : plan.description) {
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    requireNoControls(zeph::printableText(bytes, true), false, false);
    requireNoControls(zeph::printableText(bytes, false), true, false);
    requireNoControls(zeph::printableDosText(bytes, true), false, true);
    requireNoControls(zeph::printableDosText(bytes, false), true, true);
    (void)zeph::looksLikeText(bytes);
    const std::string description =
        zeph::collection::catalogueDescription(zeph::collection::readLevelText(bytes), "fallback");
    for (char c : description) {
        if (c == '\r' || c == '\n') std::abort();
    }
    checkCacheRow(bytes);
    return 0;
}
