#include "utility/byte_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zeph {

FileBytes::FileBytes(const std::filesystem::path& path)
    : FileBytes(HostFile(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))) {}

FileBytes::FileBytes(HostFile file) {
    struct stat st {};
    // Judged by what was opened, not by a look before.
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    file_ = std::move(file);
    size_ = static_cast<std::uint64_t>(st.st_size);
}

bool FileBytes::readAt(std::uint64_t offset, std::string& into) const {
    if (file_.fd() < 0 || offset > size_ || into.size() > size_ - offset) return false;
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(file_.fd(), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool MemoryBytes::readAt(std::uint64_t offset, std::string& into) const {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) return false;
    bytes_.copy(into.data(), into.size(), static_cast<std::size_t>(offset));
    return true;
}

}  // namespace zeph
