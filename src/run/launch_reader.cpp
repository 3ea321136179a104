/*
 * Finds the launch record by its DOS name in the collection, reads it with a bound of 16 KiB and
 * hands the text to parseLaunchRecord. The result has three states: a record, nothing with why
 * untouched when no file is there, and nothing with why set when one is there but cannot be used.
 */
#include "run/launch_reader.hpp"

#include "utility/dos_disk.hpp"
#include "utility/printable.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::optional<LaunchRecord> readLaunchRecord(const fs::path& collection, std::string& why) {
    const fs::path file = DosDisk(collection, collection).resolve(std::string(kLaunchRecordFile));
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::exists(status)) return std::nullopt;
    const std::optional<std::string> text =
        fs::is_regular_file(status) ? readBoundedFile(file, 16 << 10) : std::optional<std::string>();
    std::optional<LaunchRecord> record = text ? parseLaunchRecord(*text, why) : std::nullopt;
    if (!record) {
        // The record's own bytes may be in the reason: shown, never sent to the terminal.
        why = printableText(file.string() + " is no launch of zeph's (" + (why.empty() ? "not a plain file" : why) +
                            "): pick a mission in zeph again");
    }
    return record;
}

std::string launchIdIn(const fs::path& collection) {
    std::string why;
    // A record that cannot be used gives the same empty id as none, since why is dropped here.
    const std::optional<LaunchRecord> record = readLaunchRecord(collection, why);
    return record ? record->id : std::string();
}

}  // namespace zeph::run
