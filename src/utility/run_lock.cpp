#include "utility/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace zeph {
namespace fs = std::filesystem;
namespace {

// A link planted at the lock's name goes, and the name is never followed: the lock file is the
// program's own, and a FIFO or a device there would hang or harm it.
HostFile openLockFile(const fs::path& path) {
    removeIfLink(path);
    HostFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat st {};
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0) {
        throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("cannot use " + path.string() + ": it is not a plain file");
    return file;
}

}  // namespace

RunLock::RunLock(const fs::path& file) : file_(openLockFile(file)) {
    held_ = ::flock(file_.fd(), LOCK_EX | LOCK_NB) == 0;
    if (!held_ && errno != EWOULDBLOCK)
        throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(errno));
    if (held_) take();
}

// The file stays, emptied, and the lock goes with its descriptor: a lock file removed while
// another run waits on it would let a third run beside that one.
RunLock::~RunLock() {
    if (!held_) return;
    const int emptied = ::ftruncate(file_.fd(), 0);
    static_cast<void>(emptied);
}

// A holder that took the lock this moment may not have written its id yet: it gets a little
// while to do so.
pid_t RunLock::holder() const {
    std::array<char, 24> text{};
    ssize_t got = 0;
    for (int tries = 0; tries < 20 && (got = ::pread(file_.fd(), text.data(), text.size(), 0)) == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (got <= 0) return 0;
    const char* end = text.data() + got;
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, pid);
    const bool whole = stop == end || *stop == '\n';
    return error == std::errc() && whole && pid > 0 ? pid : 0;
}

void RunLock::wait() {
    while (!held_) {
        if (::flock(file_.fd(), LOCK_EX) == 0) {
            held_ = true;
        } else if (errno != EINTR) {
            throw std::runtime_error(std::string("cannot take the run's lock: ") + std::strerror(errno));
        }
    }
    take();
}

// The holder's process id, for whoever comes second to name. The lock is what counts: a holder
// that cannot write it is still the holder, only not named.
void RunLock::take() {
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file_.fd(), 0) != 0) return;
    const ssize_t written = ::pwrite(file_.fd(), text.data(), text.size(), 0);
    static_cast<void>(written);
}

}  // namespace zeph
