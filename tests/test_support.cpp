#include "test_support.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zeph::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zeph-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so pattern holds the path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away, and a folder without write permission cannot be emptied.
    // Errors go to ec because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream out(path_ / name, std::ios::binary);
    out << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) throw std::runtime_error("no file " + name);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::has(const std::string& name) const { return fs::exists(path_ / name); }

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TempDir::snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.names()) files[name] = dir.read(name);
    return files;
}

// Members are built in the order they are declared, so dir exists before disk asks for its path.
Harness::Harness(bool colour) : device({}, colour), disk(dir.path(), dir.path()), ctx{state, screen, device, disk} {}

std::string settingsFileOf(const std::vector<std::string>& values) {
    std::string content;
    for (const std::string& value : values) content += value + "\r\n";
    return content;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spoilKeepingItsStamp(const std::filesystem::path& archive) {
    struct stat st {};
    ::stat(archive.c_str(), &st);
    writeText(archive, std::string(static_cast<std::size_t>(st.st_size), 'z'));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, archive.c_str(), times, 0);
}

}  // namespace zeph::test
