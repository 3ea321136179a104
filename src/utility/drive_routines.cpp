#include "utility/drive_routines.hpp"

#include "utility/dos_error.hpp"

namespace zeph {

int getDrive(const DosDisk& disk) { return disk.currentDrive(); }

int setDrive(DosDisk& disk, std::string_view drive) {
    if (drive.empty()) return -1;
    disk.selectDrive(drive.front());
    return 0;
}

int getDirectory(const DosDisk& disk, std::string& buffer) {
    if (buffer.size() < 64 || !disk.directoryKnown()) return -1;
    // A host directory may be longer than DOS's 64 characters; it is kept whole rather than cut,
    // so that the program can still find its way back to it.
    std::string directory = disk.currentDirectory();
    if (directory.size() < buffer.size()) directory.resize(buffer.size(), ' ');
    buffer = directory;
    return 0;
}

int fileExists(const DosDisk& disk, std::string_view name) { return disk.exists(name) ? -1 : 0; }

int deleteFile(const DosDisk& disk, std::string_view name) {
    if (name.empty()) return -1;
    try {
        disk.remove(name);
    } catch (const DosFailure& failure) {
        return failure.code();
    }
    return 0;
}

int renameFile(const DosDisk& disk, std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) return -1;
    try {
        disk.rename(from, to);
    } catch (const DosFailure& failure) {
        return failure.code();
    }
    return 0;
}

}  // namespace zeph
