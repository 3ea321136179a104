// Drive letters, DOS names and DOS error numbers over the host file system. Drive C: is the host
// root; the current drive and directory are the disk's own, so the program never changes the
// process's working directory. DOS names match host names without regard to case.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zeph {

// An open host file, closed when it goes out of scope.
class HostFile {
public:
    HostFile() = default;
    explicit HostFile(int fd) : fd_(fd) {}
    HostFile(HostFile&& other) noexcept : fd_(other.release()) {}
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile();
    int fd() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Creates path for writing only when nothing is there, not even a link: another file is never
// followed, truncated or written through. Throws the DOS error otherwise.
HostFile createExclusive(const std::filesystem::path& path, unsigned mode);
// Removes whatever is at scratch, even a link (never what it points to), and creates it anew: for
// a scratch file of a fixed name, which only the holder of the collection's lock writes.
HostFile createScratch(const std::filesystem::path& scratch, unsigned mode);
// This process's own scratch file for target (.zeph-new-NAME.PID beside it): two programs that
// replace one file at once never write, or remove, each other's.
std::filesystem::path scratchPathFor(const std::filesystem::path& target);

// Takes the new contents of a file piece by piece, in order.
using ContentSink = std::function<void(std::string_view)>;
// Replaces (or creates) target in one step, so that it is always whole, old or new: produce hands
// the new contents to its sink, which writes them to scratch (created anew); the scratch file
// gets mode, is flushed and takes the target's name, and the folder is flushed. A failure on the
// way removes the scratch file and leaves the target as it was.
void replaceAtomically(const std::filesystem::path& target, const std::filesystem::path& scratch, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce);
// Removes the scratch files of target that writers killed half-way left (and only those).
void removeStaleScratch(const std::filesystem::path& target);
// The same for every scratch file and folder in folder, whatever it was for, and this process's
// own: for a run that ends and must leave none behind.
void removeStaleScratchIn(const std::filesystem::path& folder);
// The same through this process's own scratch file, after removing those that writers killed
// half-way left.
void replaceAtomically(const std::filesystem::path& target, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce);

// Puts a copy of source at target in one step, as replaceAtomically does: a link at target's name
// is replaced by the copy, never written through.
void copyAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// The first entry on the way from folder down to path (path itself included) that is a symbolic
// link, or an empty path when there is none: what is written there would land elsewhere.
std::filesystem::path linkOnTheWay(const std::filesystem::path& folder, const std::filesystem::path& path);

// Closes the file on a thread of its own: the last close of a replaced file of some hundred
// megabytes frees its pages, which takes a while and need not hold up the next screen.
void closeInBackground(HostFile file);

// Taken by the loader's mark rewrite and by the collection builder while it reads the marks and
// replaces the catalogues, so that neither loses the other's work: an flock on the collection
// folder itself, which leaves no file behind. Waits for the other holder.
class CollectionLock {
public:
    explicit CollectionLock(const std::filesystem::path& folder);
    ~CollectionLock();
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;

private:
    HostFile file_;
};

class DosDisk {
public:
    // C: on hostRootOfC, current directory hostCurrent (which must lie inside it).
    DosDisk(std::filesystem::path hostRootOfC, const std::filesystem::path& hostCurrent);
    // C: on the host root and the process's working directory as the current directory.
    static DosDisk forProcess();

    void mapDrive(char letter, std::filesystem::path hostRoot);

    // Asked when a write, delete, rename or read fails with a device input/output error: true
    // lets the operation return without effect, false lets the failure go on.
    void setDeviceErrorHook(std::function<bool()> hook) { deviceErrorHook_ = std::move(hook); }

    char currentDrive() const { return drive_; }
    void selectDrive(char letter);
    // False when the working directory could not be read at start (it was deleted, say).
    bool directoryKnown() const { return directoryKnown_; }
    // The current directory of the current drive: no drive letter, no leading backslash.
    std::string currentDirectory() const;
    void changeDirectory(std::string_view dosPath);

    // The host path a DOS name stands for, matched case-insensitively component by component;
    // a name that matches nothing keeps its own spelling (a file about to be created).
    std::filesystem::path resolve(std::string_view dosName) const;
    // The host folder of the current directory, for messages.
    std::filesystem::path currentHostDirectory() const;

    bool exists(std::string_view dosName) const;
    // Whether files can be created in the current directory.
    bool currentDirectoryWritable() const;
    HostFile openForReading(std::string_view dosName) const;
    std::string readAll(std::string_view dosName) const;
    // Replaces (or creates) the file whole: written beside it, flushed, renamed over it.
    void replaceFile(std::string_view dosName, std::string_view content) const;
    // A file that is there and that nobody may write: DOS's read-only attribute.
    bool isReadOnly(std::string_view dosName) const;
    void remove(std::string_view dosName) const;
    void rename(std::string_view from, std::string_view to) const;

private:
    struct Drive {
        std::filesystem::path root;
        std::vector<std::string> current;  // components below the root
    };
    const Drive& driveFor(char letter) const;
    std::filesystem::path hostFolder(const Drive& drive, const std::vector<std::string>& parts) const;
    std::vector<std::string> absoluteParts(std::string_view dosPath, char& drive) const;
    bool skipDeviceError(const class DosFailure& failure) const;
    std::string readWhole(std::string_view dosName) const;
    void writeWhole(std::string_view dosName, std::string_view content) const;

    std::map<char, Drive> drives_;
    char drive_ = 'C';
    bool directoryKnown_ = true;
    std::function<bool()> deviceErrorHook_;
};

// Counts the carriage returns from the file's current position to its end, reading through a
// buffer of the given size, then rewinds the file. -1 for a standard device (handles 0 to 2), an
// empty buffer or a failed read.
long countLines(std::size_t bufferSize, int handle);

}  // namespace zeph
