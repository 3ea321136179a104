// zeph-run's settings and last-launch record of any bytes: a refusal is one printable message,
// and a record taken is one DOS folder, with nothing in it that DOS would read as more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "run/last_launch.hpp"
#include "run/run_settings.hpp"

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
    } catch (const zeph::run::UsageFailure& failure) {
        requirePrintable(failure.what());
    }
    std::ofstream(folder / zeph::run::kLastLaunchFile, std::ios::binary | std::ios::trunc) << bytes;
    std::string why;
    if (const auto game = zeph::run::lastLaunch(folder, why)) {
        if (!zeph::run::isDosFolderWithDrive(*game)) std::abort();
        requirePrintable(*game);
        for (char c : *game) {
            if (c == '&' || c == '|' || c == '>' || c == '<' || c == ' ') std::abort();
        }
    }
    return 0;
}
