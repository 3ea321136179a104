// Level archives of any bytes, read as the builder reads them: an archive it takes names only
// safe 8.3 files on a one-line description, and what it cannot read is a reason, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "collection/archive_plan.hpp"
#include "utility/dos_names.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path folder = [] {
        char pattern[] = "/tmp/zeph-archive-fuzz.XXXXXX";
        return fs::path(::mkdtemp(pattern));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path archive = scratch() / "level.zip";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const auto& analysis : {zeph::collection::analyseArchive(archive, std::nullopt, scratch()),
                                 zeph::collection::analyseSolution(archive)}) {
        if (analysis.plans.empty() && analysis.leftOut.empty()) std::abort();
        for (const auto& plan : analysis.plans) {
            for (const std::string& name : plan.names) {
                if (!zeph::isSafeCatalogueName(name)) std::abort();
            }
            for (const auto& member : plan.members) {
                if (!zeph::isSafeCatalogueName(member.dosName)) std::abort();
            }
            for (char c : plan.description) {
                if (static_cast<unsigned char>(c) < 0x20) std::abort();
            }
        }
    }
    return 0;
}
