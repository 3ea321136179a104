/*
 * Turns DOS paths into host paths and carries out file operations on them, reporting failures as
 * DosFailure. A path is split, joined to the current directory of its drive by absoluteParts, then
 * matched against real folder entries by hostFolder; the result goes to a system call. The drive
 * table and the selected drive letter are the state behind this, so the same relative name can
 * mean another file after selectDrive, mapDrive or changeDirectory. Whole reads, replacements,
 * deletes and renames offer a device error to the hook before letting it out.
 */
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

#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace fs = std::filesystem;

namespace {

// Changes only a to z, whatever the locale, so that a drive letter always matches the upper-case
// keys of drives_.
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

// Works on the text alone, before any host folder is looked at. A ".." with nothing left to remove
// is ignored, so a path cannot climb above the drive's root: from GAMES\DOOM, ..\..\..\X gives
// just X.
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

// lstat does not follow a symbolic link, so a link whose target is gone still counts as an entry.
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
    // A folder that cannot be listed gives the name as typed, leaving the error to whatever call
    // uses the path next.
    if (!dir) return exact;
    const std::string wanted = upperAscii(name);
    std::string best;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string candidate = entry->d_name;
        // Upper case sorts before lower case in ASCII: with Readme.txt and README.txt both there,
        // readme.TXT finds README.txt.
        if (upperAscii(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
    }
    return best.empty() ? exact : folder / best;
}

// Unlike hostEntryExists this follows links, so a link to a folder is a folder.
bool folderExists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares the paths as text without touching the disk. Root / and path /home/user give home and
// user; a path equal to the root gives ".", which is dropped, leaving the empty list that stands
// for the drive's root. A path outside the root would yield ".." parts, hence the constructor's
// condition.
std::vector<std::string> componentsBelow(const fs::path& root, const fs::path& path) {
    std::vector<std::string> parts;
    const fs::path relative = path.lexically_relative(root);
    for (const fs::path& part : relative) {
        const std::string s = part.string();
        if (!s.empty() && s != ".") parts.push_back(s);
    }
    return parts;
}

}  // namespace

DosDisk::DosDisk(fs::path hostRootOfC, const fs::path& hostCurrent) {
    Drive c{std::move(hostRootOfC), {}};
    // Reads the root from c because hostRootOfC has already been moved from.
    c.current = componentsBelow(c.root, hostCurrent);
    drives_.emplace('C', std::move(c));
}

// The error_code overload keeps an unreadable working directory from throwing: the disk then
// starts at the root and directoryKnown() returns false.
DosDisk DosDisk::forProcess() {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    DosDisk disk("/", ec ? fs::path("/") : current);
    disk.directoryKnown_ = !ec;
    return disk;
}

// Mapping a letter again replaces its root and puts its current directory back at that root.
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

// Each drive has its own current directory, and drive is set to the one the path names, or else
// the selected one. With C: in GAMES, C:DOOM gives GAMES, DOOM, while C:\DOOM gives only DOOM.
// Throws when the drive is not mapped.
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

// Each part is looked up inside the folder matched so far, so the order matters: the host's
// spelling of one level is needed to list the next.
fs::path DosDisk::hostFolder(const Drive& drive, const std::vector<std::string>& parts) const {
    fs::path path = drive.root;
    for (const std::string& part : parts) path = matchEntry(path, part);
    return path;
}

// Moves the drive named in the path, which need not be the selected one, and leaves the selection
// alone. The folder is checked first, so a failed change keeps the old directory.
void DosDisk::changeDirectory(std::string_view dosPath) {
    char drive = drive_;
    std::vector<std::string> parts = absoluteParts(dosPath, drive);
    // The lookup cannot miss: absoluteParts has already thrown for an unmapped drive.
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
    // An empty name would resolve to the current directory itself.
    if (dosName.empty()) return false;
    struct stat st {};
    return ::stat(resolve(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosDisk::isReadOnly(std::string_view dosName) const {
    struct stat st {};
    if (dosName.empty() || ::stat(resolve(dosName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Looks at the write bits of owner, group and others together: mode 0444 is read-only, 0644 is
    // not. What this process may do plays no part.
    return (st.st_mode & 0222) == 0;
}

bool DosDisk::currentDirectoryWritable() const { return ::access(currentHostDirectory().c_str(), W_OK) == 0; }

HostFile DosDisk::openForReading(std::string_view dosName) const {
    if (dosName.empty()) throw DosFailure(DosError::BadFileName, "empty file name");
    const fs::path path = resolve(dosName);
    HostFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) failOn(path, "cannot open");
    struct stat st {};
    // Opening a folder for reading succeeds on the host, so it has to be caught here rather than
    // at the first read.
    if (::fstat(file.fd(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw DosFailure(DosError::PathFileAccess, path.string() + " is a folder");
    }
    return file;
}

// The order of the tests matters: the hook is asked only for a device error, and only when one is
// set.
bool DosDisk::skipDeviceError(const DosFailure& failure) const {
    return failure.code() == static_cast<int>(DosError::DeviceIO) && deviceErrorHook_ && deviceErrorHook_();
}

std::string DosDisk::readAll(std::string_view dosName) const {
    try {
        return readWhole(dosName);
    } catch (const DosFailure& failure) {
        // A skipped read returns an empty string, as an empty file does; bytes read before the
        // failure are dropped.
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
            // A signal interrupted the call before any byte arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            failOn(resolve(dosName), "cannot read");
        }
        // Only a zero count means the end; a short read just goes round again.
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

void DosDisk::replaceFile(std::string_view dosName, std::string_view content) const {
    try {
        writeWhole(dosName, content);
    } catch (const DosFailure& failure) {
        // When the hook accepts the failure, the caller sees a normal return.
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
        // Inside the try, so that the failure raised here can reach the hook.
        if (::unlink(path.c_str()) != 0) failOn(path, "cannot delete");
    } catch (const DosFailure& failure) {
        if (!skipDeviceError(failure)) throw;
    }
}

void DosDisk::rename(std::string_view from, std::string_view to) const {
    const fs::path source = resolve(from);
    const fs::path target = resolve(to);
    // The host's rename would silently replace an existing target, so this is checked first. A
    // target that is the same file as the source is let through.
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
    // Reading into an empty buffer returns 0, which would pass for the end of the file.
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
        // Counting single bytes makes the buffer size irrelevant to the result: a CR LF pair split
        // between two reads still counts once.
        count += std::count(buffer.data(), buffer.data() + n, '\r');
    }
    // Goes back to the very start, not to where counting began. A handle that cannot seek, such as
    // a pipe, gives -1 even though it was read.
    if (::lseek(handle, 0, SEEK_SET) < 0) return -1;
    return count;
}

}  // namespace zeph
