#include "run/launch_reader.hpp"

#include "run/failure.hpp"
#include "utility/dos_disk.hpp"
#include "utility/printable.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

std::optional<LaunchRecord> LaunchRead::usable() const {
    if (found == Found::Unusable) throw Failure(why);
    if (found == Found::Nothing) return std::nullopt;
    return record;
}

LaunchRead readLaunchRecord(const fs::path& collection) {
    const fs::path file = DosDisk(collection, collection).resolve(std::string(kLaunchRecordFile));
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::exists(status)) return {};
    const std::optional<std::string> text =
        fs::is_regular_file(status) ? readBoundedFile(file, 16 << 10) : std::optional<std::string>();
    std::string why;
    std::optional<LaunchRecord> record = text ? parseLaunchRecord(*text, why) : std::nullopt;
    if (record) return {LaunchRead::Found::Record, std::move(*record), {}};
    // The record's own bytes may be in the reason: shown, never sent to the terminal.
    return {LaunchRead::Found::Unusable,
            {},
            printableText(file.string() + " is no launch of zeph's (" + (why.empty() ? "not a plain file" : why) +
                          "): pick a mission in zeph again")};
}

std::string launchIdIn(const fs::path& collection) {
    const LaunchRead read = readLaunchRecord(collection);
    return read.found == LaunchRead::Found::Record ? read.record.id : std::string();
}

}  // namespace zeph::run
