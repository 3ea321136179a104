// A host file descriptor as a value that closes itself, and the one way the programs create a
// file they are to write: never through whatever already has its name.
#pragma once
#include <filesystem>
#include <string>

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
// Closes the file on a thread of its own: the last close of a replaced file of some hundred
// megabytes frees its pages, which takes a while and need not hold up the next screen.
void closeInBackground(HostFile file);

// Throws the DOS error for the host's errno on path: "doing PATH" is the message, and a missing
// file in a missing folder is DOS's path not found, not file not found.
[[noreturn]] void failOn(const std::filesystem::path& path, const std::string& doing);

}  // namespace zeph
