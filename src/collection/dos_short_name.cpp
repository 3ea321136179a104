#include "collection/dos_short_name.hpp"

#include <cstdint>

#include "utility/dos_names.hpp"
#include "utility/text.hpp"

namespace zeph::collection {
namespace {

constexpr std::size_t kHashCharacters = 3;

std::string keptCharacters(std::string_view text) {
    std::string kept;
    for (char c : upperAscii(text)) {
        // What DOS allows in a name, but for the code page's letters: host names are not in it.
        if (static_cast<unsigned char>(c) < 128 && isDosNameCharacter(c)) kept += c;
    }
    return kept;
}

std::string hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    for (std::size_t i = 0; i < kHashCharacters; ++i) {
        out += kDigits[hash % 36];
        hash /= 36;
    }
    return out;
}

}  // namespace

std::string shortDosName(std::string_view hostName, std::string_view extension) {
    const std::size_t dot = hostName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? hostName : hostName.substr(0, dot);
    const std::string_view ownExtension =
        stem.size() == hostName.size() ? std::string_view() : hostName.substr(dot + 1);
    const std::string ext = keptCharacters(extension.empty() ? ownExtension : extension).substr(0, 3);
    const std::string kept = keptCharacters(stem);
    const std::string dotted = ext.empty() ? std::string() : "." + ext;
    if (!kept.empty() && kept.size() <= 8 && kept == upperAscii(stem) && isPlainDosName(kept + dotted)) {
        return kept + dotted;
    }
    const std::string prefix = kept.empty() ? std::string("X") : kept.substr(0, 8 - kHashCharacters);
    // A hash that spells a device with the prefix (C and OM6, EMMXX and XX0) is made again from the
    // name and a count: still the same for the same name, run after run.
    std::string salted = upperAscii(stem);
    std::string base = prefix + hashOf(salted);
    while (isDeviceName(base)) {
        salted += '\x01';
        base = prefix + hashOf(salted);
    }
    return base + dotted;
}

}  // namespace zeph::collection
