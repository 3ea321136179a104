// A small DOS machine for acceptance tests: C: with the games and the stand-in programs, D: the
// CD-ROM, E: the collection where the loader writes its batch files; batch files run in DOSBox.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace zeph::test {

using FileTree = std::map<std::string, std::string>;  // relative path -> contents

class DosWorld {
public:
    DosWorld();
    ~DosWorld();
    DosWorld(const DosWorld&) = delete;
    DosWorld& operator=(const DosWorld&) = delete;

    std::filesystem::path c() const { return root_ / "c"; }
    std::filesystem::path d() const { return root_ / "d"; }
    std::filesystem::path e() const { return root_ / "e"; }

    // A game directory on C: with its stand-in program.
    void installGame(const std::string& folder, const std::string& program);
    void write(const std::filesystem::path& path, const std::string& content) const;
    std::string read(const std::filesystem::path& path) const;

    // Runs NAME.BAT in DOS from drive:\folder; returns what it printed.
    std::string runBatch(const std::string& drive, const std::string& folder, const std::string& name);
    // The stand-ins' log, one line per program run, and forgets it.
    std::string takeLog();

    static FileTree tree(const std::filesystem::path& folder);

private:
    std::filesystem::path root_;
};

}  // namespace zeph::test
