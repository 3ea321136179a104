#include "run/wad_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "utility/little_endian.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kMostLumps = 1 << 16;
constexpr std::uint64_t kEntryBytes = 16;

}  // namespace

WadFile openWadFile(const fs::path& path) {
    HostFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    // Judged by what was opened, not by a look before.
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {std::move(file), static_cast<std::uint64_t>(st.st_size)};
}

bool readAt(const HostFile& file, std::uint64_t offset, std::string& into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(file.fd(), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

WadDirectory wadDirectory(const WadFile& wad) {
    std::string header(12, '\0');
    if (wad.file.fd() < 0 || !readAt(wad.file, 0, header)) return {};
    const bool iwad = header.compare(0, 4, "IWAD") == 0;
    if (!iwad && header.compare(0, 4, "PWAD") != 0) return {};
    const std::uint64_t count = littleEndian(header, 4, 4), offset = littleEndian(header, 8, 4);
    if (count > kMostLumps || offset + count * kEntryBytes > wad.size) return {};
    std::string directory(count * kEntryBytes, '\0');
    if (!readAt(wad.file, offset, directory)) return {};
    WadDirectory out{iwad, {}};
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view entry(directory.data() + k * kEntryBytes, kEntryBytes);
        const std::string_view name = entry.substr(8, 8);
        out.lumps.push_back(
            {upperAscii(name.substr(0, name.find('\0'))), littleEndian(entry, 0, 4), littleEndian(entry, 4, 4)});
    }
    return out;
}

}  // namespace zeph::run
