/*
 * Measures, guards and writes batch files. requireWritable has to run over all the files of a
 * launch before the first writeBatchFile, which does not look at the read-only attribute itself;
 * that way one protected file stops the launch before anything has changed.
 */
#include "launch/batch_file.hpp"

#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/setting_rules.hpp"

namespace zeph {

std::size_t commandTailLength(std::string_view line) {
    constexpr std::string_view kPaged = " |MORE";
    if (line.size() >= kPaged.size() && line.substr(line.size() - kPaged.size()) == kPaged) {
        // TYPE A.TXT |MORE is measured as TYPE A.TXT, six characters shorter.
        line.remove_suffix(kPaged.size());
    }
    return line.size() - programNameLength(line);
}

void requireWritable(const DosDisk& disk, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (!disk.isReadOnly(name)) continue;
        // DOS's read-only attribute means the same: the user wants this file kept as it is.
        throw DosFailure(DosError::PermissionDenied,
                         std::string(name) + " in " + disk.currentHostDirectory().string() +
                             " is read-only: nothing was written; make it writable "
                             "(chmod u+w) to launch from here");
    }
}

void writeBatchFile(Context& ctx, const std::string& name, const BatchLines& lines) {
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    ctx.disk.replaceFile(name, content);
}

}  // namespace zeph
