// DOS error numbers and the one exception that carries them. Every file, drive and screen failure
// of the program becomes one of these, so the error handler can tell them apart by number.
#pragma once
#include <stdexcept>
#include <string>

namespace zeph {

enum class DosError : int {
    IllegalFunctionCall = 5,
    DeviceTimeout = 24,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    FileAlreadyExists = 58,
    DeviceIO = 57,
    DiskFull = 61,
    InputPastEnd = 62,
    BadFileName = 64,
    TooManyFiles = 67,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMedia = 72,
    PathFileAccess = 75,
    PathNotFound = 76,
};

class DosFailure : public std::runtime_error {
public:
    DosFailure(DosError error, const std::string& what) : std::runtime_error(what), code_(static_cast<int>(error)) {}
    DosFailure(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Host errno to DOS number. ENOENT means a missing file unless the folder itself is missing.
DosError dosErrorFromErrno(int err, bool folderMissing = false);

// The failure for a host call that set errno, naming what was being done.
[[noreturn]] void throwHostFailure(int err, const std::string& what, bool folderMissing = false);

// Short plain-English name of a DOS error, for messages outside the error panels.
std::string describeDosError(int code);

}  // namespace zeph
