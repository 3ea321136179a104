// Opening a level archive, whatever its format, and an archive inside one.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "collection/level_archive.hpp"

namespace zeph::collection {

// The archive at path, by what its bytes are rather than its name: libzip for the ZIPs it reads,
// libarchive for the rest (7z, RAR, LHA, tar, self-extracting programs, ZIPs of other methods).
std::unique_ptr<LevelArchive> openLevelArchive(const std::filesystem::path& path);

// An archive inside another (a ZIP inside a ZIP), unpacked to a scratch file of its own in
// scratchFolder (a folder of the collection, whose sweep finds it should the run be killed) for
// as long as it is read, and opened as the archive it is. The outer reader's bounds hold as it
// is written.
class InnerArchive {
public:
    InnerArchive(const LevelArchive& outer, const std::string& memberName, const std::filesystem::path& scratchFolder);
    ~InnerArchive();
    InnerArchive(const InnerArchive&) = delete;
    InnerArchive& operator=(const InnerArchive&) = delete;
    const std::filesystem::path& file() const { return file_; }
    const LevelArchive& archive() const { return *archive_; }

private:
    std::filesystem::path file_;
    std::unique_ptr<LevelArchive> archive_;
};

}  // namespace zeph::collection
