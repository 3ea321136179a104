/*
 * Maps host errno values to DOS error numbers, and those numbers to short texts. A failed host
 * call hands its errno to throwHostFailure, which picks the number and throws; whoever catches the
 * failure can pass its code() to describeDosError.
 */
#include "utility/dos_error.hpp"

#include <cerrno>
#include <cstring>

namespace zeph {

// Only ENOENT depends on folderMissing, which the caller has to find out, since the host reports a
// missing file and a missing folder alike.
DosError dosErrorFromErrno(int err, bool folderMissing) {
    switch (err) {
    case ENOENT: return folderMissing ? DosError::PathNotFound : DosError::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return DosError::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosError::DiskFull;
    case EIO: return DosError::DeviceIO;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return DosError::BadFileName;
    case EMFILE:
    case ENFILE: return DosError::TooManyFiles;
    case EBUSY:
    case ETXTBSY: return DosError::FileAlreadyOpen;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return DosError::DiskNotReady;
    case EEXIST: return DosError::FileAlreadyExists;
    case EISDIR:
    case EXDEV:
    case ENOTEMPTY: return DosError::PathFileAccess;
    case ETIMEDOUT: return DosError::DeviceTimeout;
    // An errno not listed becomes 57, the one number for which DosDisk asks its hook.
    default: return DosError::DeviceIO;
    }
}

// Takes err as a value because building the message could change errno.
void throwHostFailure(int err, const std::string& what, bool folderMissing) {
    throw DosFailure(dosErrorFromErrno(err, folderMissing), what + ": " + std::strerror(err));
}

// A number outside the enumeration matches no case and falls through to the end: 99 gives "error
// 99".
std::string describeDosError(int code) {
    switch (static_cast<DosError>(code)) {
    case DosError::IllegalFunctionCall: return "illegal function call";
    case DosError::DeviceTimeout: return "device time-out";
    case DosError::BadFileNameOrNumber: return "bad file name or number";
    case DosError::FileNotFound: return "not found";
    case DosError::FileAlreadyOpen: return "already open";
    case DosError::FileAlreadyExists: return "already exists";
    case DosError::DeviceIO: return "device input/output error";
    case DosError::DiskFull: return "disk full";
    case DosError::InputPastEnd: return "input past end of file";
    case DosError::BadFileName: return "bad file name";
    case DosError::TooManyFiles: return "too many files";
    case DosError::PermissionDenied: return "permission denied";
    case DosError::DiskNotReady: return "disk not ready";
    case DosError::DiskMedia: return "disk-media error";
    case DosError::PathFileAccess: return "path/file access error";
    case DosError::PathNotFound: return "path not found";
    }
    return "error " + std::to_string(code);
}

}  // namespace zeph
