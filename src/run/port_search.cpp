#include "run/port_search.hpp"

#include <unistd.h>

#include <cstdlib>

#include "run/run_settings.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::vector<std::string> portNames(PortFamily family) {
    if (family == PortFamily::Heretic) return {"heretic", "crispy-heretic", "chocolate-heretic", "dsda-heretic"};
    return {"doom", "crispy-doom", "chocolate-doom", "dsda-doom"};
}

std::vector<fs::path> portFolders() {
    std::vector<fs::path> folders;
    const char* path = std::getenv("PATH");
    const std::string list = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        // An empty entry is the current folder, the collection: a port is never taken from there.
        if (end > start && list[start] == '/') folders.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    folders.emplace_back("/usr/games");
    return folders;
}

Port portAt(const fs::path& program) {
    std::error_code error;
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
