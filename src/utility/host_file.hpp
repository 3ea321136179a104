// A host file descriptor as a value that closes itself, and the one way the programs create a
// file they are to write: never through whatever already has its name.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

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
// Opens path for reading only. Throws the DOS error otherwise.
HostFile openToRead(const std::filesystem::path& path);
// The first count bytes of path, or fewer when it is shorter; empty when it cannot be read.
std::string readFileHead(const std::filesystem::path& path, std::size_t count);
// True when both files can be read and hold the same bytes.
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b);
// Writes all of content, through interrupted and short writes; throws the DOS error on path.
void writeAll(const HostFile& file, std::string_view content, const std::filesystem::path& path);
// Copies the whole of from into the empty file to, sharing blocks where the file system can
// (a later edit of either copy never shows in the other), else in the kernel, else by reads and
// writes. Throws the DOS error on source.
void copyContents(const HostFile& from, const HostFile& to, const std::filesystem::path& source);
// Removes path when it is a symbolic link (never what it points to), and nothing else.
void removeIfLink(const std::filesystem::path& path);
// Closes the file on a thread of its own: the last close of a replaced file of some hundred
// megabytes frees its pages, which takes a while and need not hold up the next screen.
void closeInBackground(HostFile file);

// Throws the DOS error for the host's errno on path: "doing PATH" is the message, and a missing
// file in a missing folder is DOS's path not found, not file not found.
[[noreturn]] void failOn(const std::filesystem::path& path, const std::string& doing);

}  // namespace zeph
