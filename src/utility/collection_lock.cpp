/*
 * Holds an exclusive flock on the collection folder from construction to destruction.
 */
#include "utility/collection_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace zeph {
namespace fs = std::filesystem;

CollectionLock::CollectionLock(const fs::path& folder)
    : file_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (file_.fd() < 0) return;
    // A signal may interrupt the wait, so flock is then called again.
    while (::flock(file_.fd(), LOCK_EX) != 0 && errno == EINTR) {}
}

CollectionLock::~CollectionLock() {
    if (file_.fd() >= 0) ::flock(file_.fd(), LOCK_UN);
}

}  // namespace zeph
