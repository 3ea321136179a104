// A WAD file as zeph-run reads one, the IWAD it plays on or a mission's own: a plain file only,
// opened without waiting (a FIFO or a device of the name holds nothing up), its directory's count
// bounded and lying wholly inside the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "utility/host_file.hpp"

namespace zeph::run {

struct WadFile {
    HostFile file;           // not open when the path is no plain file
    std::uint64_t size = 0;  // the file's bytes
};
WadFile openWadFile(const std::filesystem::path& path);

// Exactly into's size of bytes at offset; false when the file is shorter or cannot be read.
bool readAt(const HostFile& file, std::uint64_t offset, std::string& into);

struct Lump {
    std::string name;  // upper case
    std::uint64_t offset = 0, size = 0;
};
struct WadDirectory {
    bool iwad = false;  // the header says IWAD, not PWAD
    std::vector<Lump> lumps;
};
// The directory; no lumps for a file that is no WAD, or whose directory is too long or lies.
WadDirectory wadDirectory(const WadFile& wad);

}  // namespace zeph::run
