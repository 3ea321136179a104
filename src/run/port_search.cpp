#include "run/port_search.hpp"

#include "run/program_search.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::vector<std::string> portNames(PortFamily family) {
    if (family == PortFamily::Heretic) return {"heretic", "crispy-heretic", "chocolate-heretic", "dsda-heretic"};
    return {"doom", "crispy-doom", "chocolate-doom", "dsda-doom"};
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
    Port port{program, name, SaveOption::Savedir};
    if (name.find("dsda") != std::string::npos || name.find("prboom") != std::string::npos) {
        port.saves = SaveOption::Save;
    }
    return port;
}

std::optional<Port> findPort(PortFamily family, const std::string& setting, const std::vector<fs::path>& folders) {
    for (const std::string& name : setting.empty() ? portNames(family) : std::vector<std::string>{setting}) {
        if (const fs::path program = findProgram(name, folders); !program.empty()) return portAt(program);
    }
    return std::nullopt;
}

}  // namespace zeph::run
