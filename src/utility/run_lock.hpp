// One run of a program on a folder at a time: an flock on a lock file of its own, held for the
// whole run, with the holder's process id in it for whoever comes second.
#pragma once
#include <sys/types.h>

#include <filesystem>

#include "utility/host_file.hpp"

namespace zeph {

class RunLock {
public:
    // Opens (or creates) the lock file and takes the lock when it is free, without waiting.
    // Throws std::runtime_error when the file cannot be opened as a plain file of its own, or
    // cannot be locked at all.
    explicit RunLock(const std::filesystem::path& file);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool held() const { return held_; }
    // The process that holds it, as its lock file says; 0 when the file does not tell.
    pid_t holder() const;
    // Waits until the lock is free and takes it.
    void wait();

private:
    void take();
    HostFile file_;
    bool held_ = false;
};

}  // namespace zeph
