#include "utility/host_file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "utility/dos_error.hpp"

namespace zeph {
namespace fs = std::filesystem;

void failOn(const fs::path& path, const std::string& doing) {
    // Saved first, since the stat below can overwrite errno.
    const int err = errno;
    struct stat st {};
    const fs::path folder = path.parent_path();
    // The folder is looked at for ENOENT alone: /a/b.txt gives true when /a is absent or is no
    // folder, and false when just b.txt is missing.
    const bool folderMissing = err == ENOENT && !(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    throwHostFailure(err, doing + " " + path.string(), folderMissing);
}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    // Without this test a move onto itself would close the descriptor and then keep its dead
    // number.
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
    // O_EXCL makes open fail when the name exists, even as a link. O_CLOEXEC keeps the descriptor
    // out of programs started later, and the process's umask can still take bits from mode.
    HostFile file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (file.fd() < 0) failOn(path, "cannot create");
    return file;
}

HostFile openToRead(const fs::path& path) {
    HostFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) failOn(path, "cannot open");
    return file;
}

std::string readFileHead(const fs::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string head(count, '\0');
    in.read(head.data(), static_cast<std::streamsize>(count));
    // A short read puts the stream in a failed state, yet gcount still tells how many bytes came;
    // after a failed open it is 0.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), two(b, std::ios::binary);
    if (!one || !two) return false;
    std::vector<char> x(std::size_t{1} << 16), y(std::size_t{1} << 16);
    // The last read of each file comes up short and ends its stream. Two files of exactly 65536
    // bytes match in the first round, then both read 0 bytes and stop together.
    while (one && two) {
        one.read(x.data(), static_cast<std::streamsize>(x.size()));
        two.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (one.gcount() != two.gcount() || !std::equal(x.begin(), x.begin() + one.gcount(), y.begin())) return false;
    }
    return !one && !two;
}

void writeAll(const HostFile& file, std::string_view content, const fs::path& path) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(file.fd(), content.data() + done, content.size() - done);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same rest is tried again.
            if (errno == EINTR) continue;
            failOn(path, "cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
}

namespace {

// True when the kernel copied it all; false when it cannot copy between these file systems.
bool copyInKernel(const HostFile& from, const HostFile& to) {
    for (;;) {
        // Null offsets make the call use and advance both descriptors' own positions, so each
        // round of at most 1 GiB goes on where the last one stopped.
        const ssize_t copied = ::copy_file_range(from.fd(), nullptr, to.fd(), nullptr, std::size_t{1} << 30, 0);
        if (copied == 0) return true;
        if (copied < 0 && errno != EINTR) return false;
    }
}

}  // namespace

void copyContents(const HostFile& from, const HostFile& to, const fs::path& source) {
    if (::ioctl(to.fd(), FICLONE, from.fd()) == 0) return;
    if (copyInKernel(from, to)) return;
    if (::ftruncate(to.fd(), 0) != 0 || ::lseek(from.fd(), 0, SEEK_SET) != 0) failOn(source, "cannot copy");
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(from.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failOn(source, "cannot read");
        if (n == 0) return;
        // A failed write is reported under the source's name too, as the header promises.
        writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)), source);
    }
}

void removeIfLink(const fs::path& path) {
    struct stat st {};
    // lstat describes the link itself; stat would follow it and never report a link.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(path.c_str());
}

void closeInBackground(HostFile file) {
    try {
        // The thread owns the file, and assigning an empty HostFile closes it there. The lambda is
        // mutable because that changes its captured value.
        std::thread([owned = std::move(file)]() mutable { owned = HostFile(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the file is closed here, as it would have been.
    }
}

}  // namespace zeph
