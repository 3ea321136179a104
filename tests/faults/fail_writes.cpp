// Loaded with LD_PRELOAD by the fault tests: while ZEPH_FAIL_WRITES_AFTER=N is set, writes to
// regular files succeed for N bytes in all and then fail with the errno of ZEPH_FAIL_ERRNO
// (ENOSPC when unset), as a disk that fills up or a folder that turns read-only would. With
// ZEPH_FAIL_WRITES_TO=NAME only writes to files whose path holds NAME count and fail.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long written = 0;  // bytes let through since the budget was set

bool regularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool chosenFile(int fd) {
    const char* name = std::getenv("ZEPH_FAIL_WRITES_TO");
    if (name == nullptr) return true;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::strstr(path, name) != nullptr;
}

// How many of wanted bytes may go through: -1 to fail the call.
long allowance(int fd, std::size_t wanted) {
    const char* budget = std::getenv("ZEPH_FAIL_WRITES_AFTER");
    if (budget == nullptr) {
        written = 0;
        return static_cast<long>(wanted);
    }
    if (!regularFile(fd) || !chosenFile(fd)) return static_cast<long>(wanted);
    const long left = std::atol(budget) - written;
    if (left <= 0) {
        const char* code = std::getenv("ZEPH_FAIL_ERRNO");
        errno = code != nullptr ? std::atoi(code) : ENOSPC;
        return -1;
    }
    const long allowed = static_cast<long>(wanted) < left ? static_cast<long>(wanted) : left;
    written += allowed;
    return allowed;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, std::size_t count) {
    using Write = ssize_t (*)(int, const void*, std::size_t);
    static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    const long allowed = allowance(fd, count);
    if (allowed < 0) return -1;
    return real(fd, buffer, static_cast<std::size_t>(allowed));
}
