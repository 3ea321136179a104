#include "dosbox/dos_world.hpp"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zeph::test {
namespace fs = std::filesystem;

DosWorld::DosWorld() {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // name afterwards.
    std::string pattern = (fs::temp_directory_path() / "zeph-dos-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    for (const char* folder : {"c/TOOLS", "d", "e", "home"}) fs::create_directories(root_ / folder);
    // DOS tells an EXE by its header and not by its extension, so a COM image runs under an .EXE
    // name.
    fs::copy_file(fs::path(ZEPH_DOS_PROGRAMS) / "UNZIP.COM", c() / "TOOLS" / "PKUNZIP.EXE");
    fs::copy_file(fs::path(ZEPH_DOS_PROGRAMS) / "GAME.COM", c() / "TOOLS" / "ZEPHRUN.EXE");
}

DosWorld::~DosWorld() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void DosWorld::installGame(const std::string& folder, const std::string& program) {
    fs::create_directories(c() / folder);
    fs::copy_file(fs::path(ZEPH_DOS_PROGRAMS) / "GAME.COM", c() / folder / program);
}

void DosWorld::write(const fs::path& path, const std::string& content) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string DosWorld::read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string DosWorld::runBatch(const std::string& drive, const std::string& folder, const std::string& name) {
    const fs::path conf = root_ / "run.conf";
    // The temporary stream closes at the end of this statement, so the configuration is on disk
    // before the fork. COMMAND /C returns when the batch ends, which lets the exit line close
    // DOSBox.
    std::ofstream(conf) << "[autoexec]\n"
                        << "mount c \"" << c().string() << "\"\n"
                        << "mount d \"" << d().string() << "\"\n"
                        << "mount e \"" << e().string() << "\"\n"
                        << "SET PATH=C:\\TOOLS;Z:\\\n"
                        << drive << ":\n"
                        << "CD \\" << folder << "\n"
                        << "COMMAND /C " << name << " > C:\\OUT.TXT\n"
                        << "exit\n";
    fs::remove(c() / "OUT.TXT");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
        if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
        ::execlp("timeout", "timeout", "-k", "5", "60", ZEPH_DOSBOX, "-conf", conf.c_str(), "-noconsole",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // timeout exits with 124 when the 60 seconds are up, and a failed exec gives 127; both end
    // here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("DOSBox did not finish");
    return read(c() / "OUT.TXT");
}

std::string DosWorld::takeLog() {
    std::string log = read(c() / "LOG.TXT");
    fs::remove(c() / "LOG.TXT");
    return log;
}

FileTree DosWorld::tree(const fs::path& folder) {
    FileTree files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        if (entry.is_regular_file()) content << in.rdbuf();
        // Folders get a marker as their contents, so a leftover empty folder also makes two trees
        // differ.
        files[name] = entry.is_directory() ? "<folder>" : content.str();
    }
    return files;
}

}  // namespace zeph::test
