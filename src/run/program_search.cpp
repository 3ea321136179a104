#include "run/program_search.hpp"

#include <unistd.h>

#include <cstdlib>

#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

bool isProgram(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<fs::path> programFolders() {
    const char* path = std::getenv("PATH");
    std::vector<fs::path> folders;
    for (const std::string& folder : splitOn(path != nullptr ? path : "/usr/bin:/bin", ':')) {
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    }
    return folders;
}

fs::path findProgram(const std::string& program, const std::vector<fs::path>& folders) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) {
        std::error_code error;
        const fs::path whole = fs::absolute(program, error);
        return !error && isProgram(whole) ? whole : fs::path();
    }
    for (const fs::path& folder : folders) {
        if (isProgram(folder / program)) return folder / program;
    }
    return {};
}

fs::path findOnPath(const std::string& program) { return findProgram(program, programFolders()); }

}  // namespace zeph::run
