#include "utility/held_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "utility/dos_error.hpp"

namespace zeph {
namespace fs = std::filesystem;
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

[[noreturn]] void failBelow(const fs::path& path, const std::string& doing) {
    throwHostFailure(errno, doing + " " + path.string());
}

void requirePlain(const fs::path& folder, const std::string& name) {
    if (!isPlainPart(name)) throwHostFailure(EINVAL, "not a plain name below " + folder.string() + ": " + name);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder open at fd once more, with a reading place of its own: two threads that list one
// held folder at once each see all of it.
int reopen(int fd) { return ::openat(fd, ".", kFolderFlags); }

// The entries of the folder open at fd, read through a descriptor of their own.
// The type and mode of what is at name itself (a link, not what it points to); 0 when nothing is.
mode_t modeAt(int fd, const std::string& name) {
    struct stat st {};
    if (!isPlainPart(name) || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return st.st_mode;
}

// Whether the entry is a regular file itself: by the type the folder gives, else by a look.
bool isRegularEntry(int fd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_REG;
    return S_ISREG(modeAt(fd, entry.d_name));
}

// The names in the folder open at fd, or only its regular files': read through a descriptor of
// their own.
std::vector<std::string> entriesOf(int fd, const fs::path& path, bool filesOnly = false) {
    const int copy = reopen(fd);
    if (copy < 0) failBelow(path, "cannot read");
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
    if (!dir) {
        ::close(copy);
        failBelow(path, "cannot read");
    }
    ::rewinddir(dir.get());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (filesOnly && !isRegularEntry(fd, *entry))) continue;
        names.push_back(name);
    }
    return names;
}

void removeBelow(int parent, const fs::path& parentPath, const std::string& name) {
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        failBelow(parentPath / name, "cannot remove");
    }
    if (S_ISDIR(st.st_mode)) {
        // O_NOFOLLOW: a folder swapped for a link since the look above is not entered.
        HostFile folder(::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW));
        if (folder.fd() >= 0) {
            for (const std::string& entry : entriesOf(folder.fd(), parentPath / name)) {
                removeBelow(folder.fd(), parentPath / name, entry);
            }
            if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
            failBelow(parentPath / name, "cannot remove");
        }
    }
    if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) failBelow(parentPath / name, "cannot remove");
}

}  // namespace

bool isPlainPart(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos;
}

HeldFolder HeldFolder::open(const fs::path& folder) {
    HostFile file(::open(folder.c_str(), kFolderFlags));
    if (file.fd() < 0) failOn(folder, "cannot open the folder");
    return {std::move(file), folder};
}

HeldFolder HeldFolder::make(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return open(folder);
}

HeldFolder HeldFolder::child(const std::string& name, bool create) const {
    requirePlain(path_, name);
    if (create && ::mkdirat(fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        failBelow(path_ / name, "cannot make the folder");
    }
    HostFile file(::openat(fd(), name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (file.fd() < 0) failBelow(path_ / name, "cannot open the folder");
    return {std::move(file), path_ / name};
}

HeldFolder HeldFolder::folder(const fs::path& relative, bool create) const {
    if (relative.empty()) {
        HostFile again(reopen(fd()));
        if (again.fd() < 0) failBelow(path_, "cannot open the folder");
        return {std::move(again), path_};
    }
    HeldFolder at = child(relative.begin()->string(), create);
    for (auto part = std::next(relative.begin()); part != relative.end(); ++part) {
        at = at.child(part->string(), create);
    }
    return at;
}

std::optional<HeldFolder> HeldFolder::folderIfThere(const fs::path& relative) const {
    std::optional<HeldFolder> at;
    for (const auto& part : relative) {
        const HeldFolder& from = at ? *at : *this;
        if (!from.holds(part.string())) return std::nullopt;
        at = from.child(part.string(), false);
    }
    if (!at) throwHostFailure(EINVAL, "no folder named below " + path_.string());
    return at;
}

bool HeldFolder::holds(const std::string& name) const { return modeAt(fd(), name) != 0; }

bool HeldFolder::holdsFolder(const std::string& name) const { return S_ISDIR(modeAt(fd(), name)); }

bool HeldFolder::holdsFile(const std::string& name) const { return S_ISREG(modeAt(fd(), name)); }

bool HeldFolder::holdsLink(const std::string& name) const { return S_ISLNK(modeAt(fd(), name)); }

std::optional<unsigned> HeldFolder::permissionsOf(const std::string& name) const {
    const mode_t mode = modeAt(fd(), name);
    if (!S_ISREG(mode)) return std::nullopt;
    return mode & 0777;
}

std::optional<std::uintmax_t> HeldFolder::sizeOf(const std::string& name) const {
    struct stat st {};
    if (!isPlainPart(name) || ::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uintmax_t>(st.st_size);
}

std::vector<std::string> HeldFolder::names() const { return entriesOf(fd(), path_); }

std::vector<std::string> HeldFolder::fileNames() const { return entriesOf(fd(), path_, true); }

HostFile HeldFolder::createFile(const std::string& name, unsigned mode) const {
    requirePlain(path_, name);
    HostFile file(
        ::openat(fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (file.fd() < 0) failBelow(path_ / name, "cannot create");
    return file;
}

HostFile HeldFolder::openFile(const std::string& name) const {
    requirePlain(path_, name);
    HostFile file(::openat(fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0) failBelow(path_ / name, "cannot open");
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        failBelow(path_ / name, "not a plain file:");
    }
    // Reads of a regular file never block; the flag only kept a FIFO's open from waiting.
    ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

void HeldFolder::rename(const std::string& from, const HeldFolder& to, const std::string& toName) const {
    requirePlain(path_, from);
    requirePlain(to.path_, toName);
    if (::renameat(fd(), from.c_str(), to.fd(), toName.c_str()) != 0) failBelow(path_ / from, "cannot rename");
}

bool HeldFolder::renameIfFree(const std::string& from, const HeldFolder& to, const std::string& toName) const {
    requirePlain(path_, from);
    requirePlain(to.path_, toName);
    if (::renameat2(fd(), from.c_str(), to.fd(), toName.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST || errno == ENOTEMPTY) return false;
    if (errno != EINVAL) failBelow(path_ / from, "cannot rename");
    // A file system without the flag: a folder is never renamed over one that holds files.
    if (to.holds(toName)) return false;
    rename(from, to, toName);
    return true;
}

void HeldFolder::remove(const std::string& name) const {
    requirePlain(path_, name);
    if (::unlinkat(fd(), name.c_str(), 0) != 0 && errno != ENOENT) failBelow(path_ / name, "cannot remove");
}

void HeldFolder::removeTree(const std::string& name) const {
    requirePlain(path_, name);
    removeBelow(fd(), path_, name);
}

bool HeldFolder::removeIfEmpty(const std::string& name) const {
    requirePlain(path_, name);
    if (::unlinkat(fd(), name.c_str(), AT_REMOVEDIR) == 0) return true;
    if (errno == ENOTEMPTY || errno == EEXIST) return false;
    failBelow(path_ / name, "cannot remove");
}

void HeldFolder::sync() const { ::fsync(fd()); }

fs::path HeldFolder::throughDescriptor() const { return fs::path("/proc/self/fd") / std::to_string(fd()); }

bool HeldFolder::isSame(const HeldFolder& other) const {
    struct stat mine {};
    struct stat theirs {};
    return ::fstat(fd(), &mine) == 0 && ::fstat(other.fd(), &theirs) == 0 && mine.st_dev == theirs.st_dev &&
        mine.st_ino == theirs.st_ino;
}

fs::path HeldFolder::whereNow() const {
    std::error_code error;
    const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(fd()), error);
    return error || now.empty() ? path_ : now;
}

}  // namespace zeph
