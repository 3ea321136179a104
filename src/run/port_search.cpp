/*
 * Settles which program plays a mission and which save option it takes. findPort looks up the
 * user's setting through findOnPath, or tries the usual names in the folders handed to it, and
 * passes the file it finds to portAt. No port is reported as nullopt, not as a failure.
 */
#include "run/port_search.hpp"

#include <unistd.h>

#include <cstdlib>

#include "run/run_settings.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::vector<std::string> portNames(PortFamily family) {
    if (family == PortFamily::Heretic) return {"heretic", "crispy-heretic", "chocolate-heretic", "dsda-heretic"};
    return {"doom", "crispy-doom", "chocolate-doom", "dsda-doom"};
}

std::vector<fs::path> portFolders() {
    std::vector<fs::path> folders;
    const char* path = std::getenv("PATH");
    for (const std::string& folder : splitOn(path != nullptr ? path : "", ':')) {
        // An empty or relative entry is a folder of the collection's: a port is never taken from there.
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    }
    folders.emplace_back("/usr/games");
    return folders;
}

Port portAt(const fs::path& program) {
    std::error_code error;
    // Links are followed so that the options fit the real program: a doom link leading to
    // dsda-doom gets the name dsda-doom and Save. If resolving fails, the given file name decides.
    const fs::path real = fs::canonical(program, error);
    const std::string name = (error ? program : real).filename().string();
    Port port{program, name, SaveOption::Savedir};
    if (name.find("dsda") != std::string::npos || name.find("prboom") != std::string::npos) {
        port.saves = SaveOption::Save;
    }
    return port;
}

std::optional<Port> findPort(PortFamily family, const std::string& setting, const std::vector<fs::path>& folders) {
    if (!setting.empty()) {
        const fs::path program = findOnPath(setting);
        if (program.empty()) return std::nullopt;
        return portAt(program);
    }
    // Names come before folders: doom in the last folder wins over crispy-doom in the first.
    for (const std::string& name : portNames(family)) {
        for (const fs::path& folder : folders) {
            const fs::path candidate = folder / name;
            std::error_code error;
            if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
                return portAt(candidate);
            }
        }
    }
    return std::nullopt;
}

}  // namespace zeph::run
