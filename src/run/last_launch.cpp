/*
 * Keeps one DOS game folder in the collection between runs: it is replaced whole, read back with
 * checks, and removed when no longer wanted. No record gives nothing and leaves why alone, while
 * an unusable one sets why, which is how a caller tells them apart.
 */
#include "run/last_launch.hpp"

#include <algorithm>

#include "run/run_settings.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_disk.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

void rememberLaunch(const fs::path& collection, const std::string& gameFolder) {
    replaceAtomically(collection / kLastLaunchFile, 0644, [&](const ContentSink& sink) { sink(gameFolder + "\n"); });
}

std::optional<std::string> lastLaunch(const fs::path& collection, std::string& why) {
    std::error_code error;
    const fs::path file = collection / kLastLaunchFile;
    // symlink_status looks at the name itself, so a dangling link is refused with a reason instead
    // of counting as no record.
    if (!fs::exists(fs::symlink_status(file, error))) return std::nullopt;
    const std::optional<std::string> text = readBoundedFile(file, 4096);
    // With no line break find_first_of gives npos, and min turns that into the whole length.
    const std::size_t lineEnd = text ? std::min(text->find_first_of("\r\n"), text->size()) : 0;
    const std::string folder = text ? trimRight(text->substr(0, lineEnd)) : std::string();
    // One line, one folder: anything after it would be a second command to DOS.
    const bool oneLine = text && text->find_first_not_of("\r\n", lineEnd) == std::string::npos;
    if (!oneLine || !isDosFolderWithDrive(folder)) {
        why = file.string() + " does not hold a DOS game folder such as C:\\DOOM: pick a mission in zeph again";
        return std::nullopt;
    }
    return folder;
}

void forgetLaunch(const fs::path& collection) {
    std::error_code error;
    fs::remove(collection / kLastLaunchFile, error);
}

}  // namespace zeph::run
