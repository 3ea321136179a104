#include "utility/host_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "utility/dos_error.hpp"

namespace zeph {
namespace fs = std::filesystem;

void failOn(const fs::path& path, const std::string& doing) {
    const int err = errno;
    struct stat st {};
    const fs::path folder = path.parent_path();
    const bool folderMissing = err == ENOENT && !(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    throwHostFailure(err, doing + " " + path.string(), folderMissing);
}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

HostFile::~HostFile() {
    if (fd_ >= 0) ::close(fd_);
}

HostFile createExclusive(const fs::path& path, unsigned mode) {
    HostFile file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (file.fd() < 0) failOn(path, "cannot create");
    return file;
}

void closeInBackground(HostFile file) {
    try {
        std::thread([owned = std::move(file)]() mutable { owned = HostFile(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the file is closed here, as it would have been.
    }
}

}  // namespace zeph
