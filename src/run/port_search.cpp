#include "run/port_search.hpp"

#include "run/program_search.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::vector<std::string> portNames(PortFamily family, bool boomMap) {
    std::vector<std::string> names;
    for (const std::string_view name : portSearchNames(family, boomMap)) names.emplace_back(name);
    return names;
}

std::vector<fs::path> portFolders() {
    std::vector<fs::path> folders = programFolders();
    folders.emplace_back("/usr/games");
    return folders;
}

Port portAt(const fs::path& program) {
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    const std::string name = (error ? program : real).filename().string();
    return Port{program, name, &portKindOf(name)};
}

std::optional<Port> findPort(PortFamily family, const std::string& setting, const std::vector<fs::path>& folders,
                             bool boomMap) {
    if (!setting.empty()) {
        if (const fs::path program = findProgram(setting, folders); !program.empty()) return portAt(program);
        return std::nullopt;
    }
    for (const std::string& name : portNames(family, boomMap)) {
        const fs::path program = findProgram(name, folders);
        if (program.empty()) continue;
        Port port = portAt(program);
        if (!boomMap || port.kind->playsBoomMaps) return port;
    }
    return std::nullopt;
}

}  // namespace zeph::run
