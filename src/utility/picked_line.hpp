// A chosen catalogue line, read from its text once: the names that its check, the launch
// request, the batch files and the launch record all take. It holds only what lines say, so a
// line can be carried on its own wherever it was found.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "utility/collection_layout.hpp"

namespace zeph {

// A music or sound line: its archive, the archive's folder below the CD root and the one file
// it unpacks (none for a DUMMY line that keeps the game's own).
struct PickedAddOn {
    std::string archive;  // as the line gives it: TUNES.ZIP
    std::string stem;     // the archive less its last three characters: TUNES.
    std::string folder;
    std::string file;
};

// A mission or solution line, and for DOOM and DOOM2 the add-ons picked after it.
struct PickedLine {
    std::string archive;
    std::string stem;
    std::string title;                    // the title the line's description begins with
    std::array<std::string, 11> files{};  // 1..10
    PickedAddOn sound, music;

    PickedAddOn& addOn(AddOn kind) { return kind == AddOn::Music ? music : sound; }
    const PickedAddOn& addOn(AddOn kind) const { return kind == AddOn::Music ? music : sound; }
};

// A name less its last three characters: MISSION.ZIP gives MISSION. (empty when shorter).
std::string archiveStemOf(std::string_view archiveName);

// A mission or solution line; the names after the first `names` stay empty, as the launch that
// reads it takes no more.
PickedLine readPickedLine(std::string_view text, std::size_t names);
PickedAddOn readAddOnLine(std::string_view text);

}  // namespace zeph
