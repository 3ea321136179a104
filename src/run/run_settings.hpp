// zeph-run.conf: where C: and D: are, the DOSBox program, windowed or headless, DOS's path and
// the collection's drive letter. Its values reach DOSBox's configuration, so each is checked.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zeph::run {

// A setting or an option that cannot be used: one line for the user, exit status 2.
struct UsageFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunSettings {
    std::filesystem::path cDrive;
    std::filesystem::path cdrom;  // a folder, or an ISO image
    std::string dosbox = "dosbox";
    bool headless = false;
    std::string dosPath;  // DOS folders separated by semicolons
    char collectionDrive = 'E';
};

// Reads and checks the settings; relative folders are the collection's, ~ is home. A value that
// is wrong throws UsageFailure naming the file, the setting and what to do.
RunSettings readRunSettings(const std::filesystem::path& config, const std::filesystem::path& collection);

// What a host path (c_drive, cdrom, the collection, the DOSBox program) may not hold: it is
// written into DOSBox's configuration between double quotes, one line each.
bool isUsableHostPath(const std::string& path);

// A DOS folder with its drive, such as C:\GAMES\DOOM (C:\ alone too).
bool isDosFolderWithDrive(std::string_view folder);

// The program a name stands for: itself when it has a slash, else the first on PATH; empty for none.
std::filesystem::path findOnPath(const std::string& program);

}  // namespace zeph::run
