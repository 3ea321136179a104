// zeph-run's settings and zeph's launch record of any bytes: a refusal is one printable message,
// and a record taken holds only plain DOS names, so nothing of it can climb out of a folder or
// be read by DOS or a port as more than a name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/launch_reader.hpp"
#include "run/run_settings.hpp"
#include "utility/dos_names.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path folder = [] {
        char pattern[] = "/tmp/zeph-run-fuzz.XXXXXX";
        return fs::path(::mkdtemp(pattern));
    }();
    return folder;
}

void requirePrintable(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path& folder = scratch();
    std::ofstream(folder / "zeph-run.conf", std::ios::binary | std::ios::trunc) << bytes;
    try {
        const zeph::run::RunSettings s = zeph::run::readRunSettings(folder / "zeph-run.conf", folder);
        if (!zeph::run::isUsableHostPath(s.cDrive.string()) || !zeph::run::isUsableHostPath(s.cdrom.string()))
            std::abort();
    } catch (const zeph::run::Failure& failure) {
        requirePrintable(failure.what());
    }
    std::ofstream(folder / "ZEPHLAST.INI", std::ios::binary | std::ios::trunc) << bytes;
    const zeph::run::LaunchRead read = zeph::run::readLaunchRecord(folder);
    if (read.found == zeph::run::LaunchRead::Found::Record) {
        const zeph::LaunchRecord* record = &read.record;
        if (!record->gameFolder.empty() && !zeph::isDosFolderWithDrive(record->gameFolder)) std::abort();
        std::vector<std::string> values = record->files;
        values.insert(values.end(),
                      {record->id, record->game != nullptr ? std::string(record->game->shortName) : std::string(),
                       record->gameFolder, record->archive, record->soundArchive, record->soundFile,
                       record->musicArchive, record->musicFile});
        for (const std::string& value : values) {
            requirePrintable(value);
            if (value.find('/') != std::string::npos || value.find("..") != std::string::npos) std::abort();
            for (char c : value) {
                if (c == '&' || c == '|' || c == '>' || c == '<' || c == ' ') std::abort();
            }
        }
    } else {
        requirePrintable(read.why);
    }
    return 0;
}
