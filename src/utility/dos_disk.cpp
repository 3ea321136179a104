#include "utility/dos_disk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "utility/dos_error.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace fs = std::filesystem;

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

namespace {

char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool hasDriveLetter(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && upperLetter(name[0]) >= 'A' && upperLetter(name[0]) <= 'Z';
}

// DOS names separate folders with backslashes; a slash is taken as one too, so that no name can
// reach a host folder the DOS path does not name.
std::vector<std::string> splitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

void applyComponents(std::vector<std::string>& into, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (!into.empty()) into.pop_back();
            continue;
        }
        into.push_back(part);
    }
}

bool hostEntryExists(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name but for case; the exact spelling wins, then the
// first in name order, so that the choice does not depend on the folder's order.
fs::path matchEntry(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    if (hostEntryExists(exact)) return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return exact;
    const std::string wanted = upperAscii(name);
    std::string best;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string candidate = entry->d_name;
        if (upperAscii(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
    }
    return best.empty() ? exact : folder / best;
}

bool folderExists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void failOn(const fs::path& path, const std::string& doing) {
    const int err = errno;
    const bool folderMissing = err == ENOENT && !folderExists(path.parent_path());
    throwHostFailure(err, doing + " " + path.string(), folderMissing);
}

std::vector<std::string> componentsBelow(const fs::path& root, const fs::path& path) {
    std::vector<std::string> parts;
    const fs::path relative = path.lexically_relative(root);
    for (const fs::path& part : relative) {
        const std::string s = part.string();
        if (!s.empty() && s != ".") parts.push_back(s);
    }
    return parts;
}

void writeAllOrThrow(int fd, std::string_view content, const fs::path& path) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failOn(path, "cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
}

// A replaced file keeps its own permission bits, but never set-uid, set-gid or sticky; a link at
// its name is replaced by the file itself, which gets a new file's mode, not the link target's.
mode_t modeForReplacement(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr const char* kScratchPrefix = ".zeph-new-";

void syncFolder(const fs::path& folder) {
    HostFile dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() >= 0) ::fsync(dir.fd());
}

}  // namespace

HostFile createExclusive(const fs::path& path, unsigned mode) {
    HostFile file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (file.fd() < 0) failOn(path, "cannot create");
    return file;
}

HostFile createScratch(const fs::path& scratch, unsigned mode) {
    // A link left in its place goes, not what it points to.
    if (::unlink(scratch.c_str()) != 0 && errno != ENOENT) failOn(scratch, "cannot remove");
    return createExclusive(scratch, mode);
}

namespace {

// The writer's number in a scratch file's name (.zeph-new-NAME.PID); 0 for a name of another kind.
pid_t scratchWriter(const std::string& entry, const std::string& prefix) {
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    for (char c : entry.substr(prefix.size())) {
        if (c < '0' || c > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

// The scratch files of target whose writer is gone (killed half-way), and the one of an earlier
// build without the writer's number; a live writer's scratch file is its own business.
void removeStaleScratch(const fs::path& target) {
    const std::string prefix = kScratchPrefix + target.filename().string();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(target.parent_path().c_str()), ::closedir);
    if (!dir) return;
    while (dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const pid_t writer = scratchWriter(name, prefix + ".");
        const bool gone = writer == ::getpid() || (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH);
        if (gone || name == prefix) ::unlinkat(::dirfd(dir.get()), name.c_str(), 0);
    }
}

namespace {

// The writer of a scratch name of any kind: the last of its dot-separated parts that is a number
// (libzip adds a random part after ours); 0 when none is.
pid_t lastWriter(const std::string& name) {
    pid_t writer = 0;
    std::size_t start = 0;
    for (std::size_t dot = name.find('.', 1); start != std::string::npos; dot = name.find('.', start)) {
        const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (const pid_t pid = scratchWriter(part, ""); pid > 0) writer = pid;
        start = dot == std::string::npos ? dot : dot + 1;
    }
    return writer;
}

}  // namespace

void removeStaleScratchIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const bool ours = name.rfind(kScratchPrefix, 0) == 0;
        const bool olderKind = !ours && name.front() == '.' && name.find(".zeph-new") != std::string::npos;
        if (!ours && !olderKind) continue;
        const pid_t writer = lastWriter(name);
        const bool gone =
            olderKind || writer == 0 || writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
        if (gone) fs::remove_all(entry.path(), error);
    }
}

fs::path scratchPathFor(const fs::path& target) {
    return target.parent_path() / (kScratchPrefix + target.filename().string() + "." + std::to_string(::getpid()));
}

void replaceAtomically(const fs::path& target, unsigned mode, const std::function<void(const ContentSink&)>& produce) {
    removeStaleScratch(target);
    replaceAtomically(target, scratchPathFor(target), mode, produce);
}

void replaceAtomically(const fs::path& target, const fs::path& scratch, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce) {
    HostFile file = createScratch(scratch, mode);
    try {
        produce([&](std::string_view piece) { writeAllOrThrow(file.fd(), piece, target); });
        // The create's mode went through the umask; the replacement keeps the one asked for.
        if (::fchmod(file.fd(), static_cast<mode_t>(mode)) != 0) failOn(target, "cannot set mode of");
        if (::fsync(file.fd()) != 0) failOn(target, "cannot flush");
        if (::close(file.release()) != 0) failOn(target, "cannot close");
        if (::rename(scratch.c_str(), target.c_str()) != 0) failOn(target, "cannot replace");
    } catch (...) {
        ::unlink(scratch.c_str());
        throw;
    }
    syncFolder(target.parent_path());
}

void copyAtomically(const fs::path& source, const fs::path& target) {
    HostFile in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0) failOn(source, "cannot open");
    replaceAtomically(target, modeForReplacement(target), [&](const ContentSink& sink) {
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t n = ::read(in.fd(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failOn(source, "cannot read");
            if (n == 0) return;
            sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
    });
}

fs::path linkOnTheWay(const fs::path& folder, const fs::path& path) {
    fs::path at = folder;
    for (const fs::path& part : path.lexically_relative(folder)) {
        if (part == "." || part.empty()) continue;
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return at;
    }
    return {};
}

void closeInBackground(HostFile file) {
    try {
        std::thread([owned = std::move(file)]() mutable { owned = HostFile(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the file is closed here, as it would have been.
    }
}

CollectionLock::CollectionLock(const fs::path& folder)
    : file_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (file_.fd() < 0) return;
    while (::flock(file_.fd(), LOCK_EX) != 0 && errno == EINTR) {}
}

CollectionLock::~CollectionLock() {
    if (file_.fd() >= 0) ::flock(file_.fd(), LOCK_UN);
}

DosDisk::DosDisk(fs::path hostRootOfC, const fs::path& hostCurrent) {
    Drive c{std::move(hostRootOfC), {}};
    c.current = componentsBelow(c.root, hostCurrent);
    drives_.emplace('C', std::move(c));
}

DosDisk DosDisk::forProcess() {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    DosDisk disk("/", ec ? fs::path("/") : current);
    disk.directoryKnown_ = !ec;
    return disk;
}

void DosDisk::mapDrive(char letter, fs::path hostRoot) {
    drives_[upperLetter(letter)] = Drive{std::move(hostRoot), {}};
}

void DosDisk::selectDrive(char letter) {
    // As on DOS, naming a drive that is not there leaves the current drive as it was.
    letter = upperLetter(letter);
    if (drives_.count(letter) != 0) drive_ = letter;
}

const DosDisk::Drive& DosDisk::driveFor(char letter) const {
    auto it = drives_.find(upperLetter(letter));
    if (it == drives_.end()) {
        throw DosFailure(DosError::DiskNotReady, std::string("drive ") + letter + ": is not there");
    }
    return it->second;
}

std::string DosDisk::currentDirectory() const {
    std::string dos;
    for (const std::string& part : driveFor(drive_).current) {
        if (!dos.empty()) dos += '\\';
        dos += part;
    }
    return dos;
}

std::vector<std::string> DosDisk::absoluteParts(std::string_view dosPath, char& drive) const {
    drive = drive_;
    if (hasDriveLetter(dosPath)) {
        drive = upperLetter(dosPath[0]);
        dosPath.remove_prefix(2);
    }
    const Drive& d = driveFor(drive);
    const bool fromRoot = !dosPath.empty() && (dosPath.front() == '\\' || dosPath.front() == '/');
    std::vector<std::string> parts = fromRoot ? std::vector<std::string>{} : d.current;
    applyComponents(parts, splitComponents(dosPath));
    return parts;
}

fs::path DosDisk::hostFolder(const Drive& drive, const std::vector<std::string>& parts) const {
    fs::path path = drive.root;
    for (const std::string& part : parts) path = matchEntry(path, part);
    return path;
}

void DosDisk::changeDirectory(std::string_view dosPath) {
    char drive = drive_;
    std::vector<std::string> parts = absoluteParts(dosPath, drive);
    Drive& d = drives_.at(drive);
    if (!folderExists(hostFolder(d, parts))) {
        throw DosFailure(DosError::PathNotFound, "path not found: " + std::string(dosPath));
    }
    // Keep the host's own spelling of each folder, as DOS keeps its directory entries'.
    d.current = componentsBelow(d.root, hostFolder(d, parts));
}

fs::path DosDisk::resolve(std::string_view dosName) const {
    char drive = drive_;
    std::vector<std::string> parts = absoluteParts(dosName, drive);
    return hostFolder(driveFor(drive), parts);
}

fs::path DosDisk::currentHostDirectory() const {
    const Drive& d = driveFor(drive_);
    return hostFolder(d, d.current);
}

bool DosDisk::exists(std::string_view dosName) const {
    if (dosName.empty()) return false;
    struct stat st {};
    return ::stat(resolve(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosDisk::isReadOnly(std::string_view dosName) const {
    struct stat st {};
    if (dosName.empty() || ::stat(resolve(dosName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0;
}

bool DosDisk::currentDirectoryWritable() const { return ::access(currentHostDirectory().c_str(), W_OK) == 0; }

HostFile DosDisk::openForReading(std::string_view dosName) const {
    if (dosName.empty()) throw DosFailure(DosError::BadFileName, "empty file name");
    const fs::path path = resolve(dosName);
    HostFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) failOn(path, "cannot open");
    struct stat st {};
    if (::fstat(file.fd(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw DosFailure(DosError::PathFileAccess, path.string() + " is a folder");
    }
    return file;
}

bool DosDisk::skipDeviceError(const DosFailure& failure) const {
    return failure.code() == static_cast<int>(DosError::DeviceIO) && deviceErrorHook_ && deviceErrorHook_();
}

std::string DosDisk::readAll(std::string_view dosName) const {
    try {
        return readWhole(dosName);
    } catch (const DosFailure& failure) {
        if (skipDeviceError(failure)) return {};
        throw;
    }
}

std::string DosDisk::readWhole(std::string_view dosName) const {
    HostFile file = openForReading(dosName);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            failOn(resolve(dosName), "cannot read");
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

void DosDisk::replaceFile(std::string_view dosName, std::string_view content) const {
    try {
        writeWhole(dosName, content);
    } catch (const DosFailure& failure) {
        if (!skipDeviceError(failure)) throw;
    }
}

void DosDisk::writeWhole(std::string_view dosName, std::string_view content) const {
    if (dosName.empty()) throw DosFailure(DosError::BadFileName, "empty file name");
    const fs::path target = resolve(dosName);
    replaceAtomically(target, modeForReplacement(target), [&](const ContentSink& sink) { sink(content); });
}

void DosDisk::remove(std::string_view dosName) const {
    const fs::path path = resolve(dosName);
    try {
        if (::unlink(path.c_str()) != 0) failOn(path, "cannot delete");
    } catch (const DosFailure& failure) {
        if (!skipDeviceError(failure)) throw;
    }
}

void DosDisk::rename(std::string_view from, std::string_view to) const {
    const fs::path source = resolve(from);
    const fs::path target = resolve(to);
    if (hostEntryExists(target) && !fs::equivalent(source, target)) {
        throw DosFailure(DosError::FileAlreadyExists, target.string() + " already exists");
    }
    try {
        if (::rename(source.c_str(), target.c_str()) != 0) failOn(source, "cannot rename");
    } catch (const DosFailure& failure) {
        if (!skipDeviceError(failure)) throw;
    }
}

long countLines(std::size_t bufferSize, int handle) {
    // DOS keeps its standard devices in handles 0 to 4; here they are 0 to 2, and 3 and 4 are
    // ordinary files.
    if (handle >= 0 && handle <= 2) return -1;
    if (bufferSize == 0) return -1;
    std::vector<char> buffer(bufferSize);
    long count = 0;
    for (;;) {
        const ssize_t n = ::read(handle, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        count += std::count(buffer.data(), buffer.data() + n, '\r');
    }
    if (::lseek(handle, 0, SEEK_SET) < 0) return -1;
    return count;
}

}  // namespace zeph
