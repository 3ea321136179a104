// The source port a DOOM, DOOM II or HERETIC mission is played in: the one set in zeph-run.conf,
// else the first of the usual names in PATH's absolute folders and /usr/games. A port is known by the
// program its name resolves to (Debian's doom is whichever port the user chose), and is given
// that port's own options (utility/port_kinds).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "utility/collection_layout.hpp"
#include "utility/port_kinds.hpp"

namespace zeph::run {

struct Port {
    std::filesystem::path program;   // as found, started as it is
    std::string name;                // the program it resolves to, for messages
    const PortKind* kind = nullptr;  // never null once found
};

// The names searched for, in order; a Boom map adds the ports searched for it alone.
std::vector<std::string> portNames(PortFamily family, bool boomMap = false);
// PATH's absolute folders in order, then /usr/games.
std::vector<std::filesystem::path> portFolders();
// The set port when setting is not empty (a name in folders or a path), else the first found,
// or for a Boom map the first found that plays Boom maps; nothing when there is none.
std::optional<Port> findPort(PortFamily family, const std::string& setting,
                             const std::vector<std::filesystem::path>& folders, bool boomMap = false);
// A program's kind by the name of the file it resolves to.
Port portAt(const std::filesystem::path& program);

}  // namespace zeph::run
