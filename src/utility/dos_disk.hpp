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

#include "utility/host_file.hpp"

namespace zeph {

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
