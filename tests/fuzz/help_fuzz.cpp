// Help files and help sources of any bytes: every page reads as at most 15 whole records that do
// not begin with a blank, and a source the builder accepts builds pages that read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/help_source.hpp"
#include "shell/help_viewer.hpp"

namespace {

void checkPages(const std::string& file) {
    for (int page = 0; page <= 30; ++page) {
        const auto lines = zeph::helpPageLines(file, page);
        if (lines.size() > 15) std::abort();
        for (const std::string& line : lines) {
            if (line.size() != 57 || line[0] == ' ') std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkPages(bytes);
    const zeph::HelpBuild build = zeph::buildHelpFile(bytes);
    if (build.error.empty()) {
        if (build.file.size() % (15 * 57) != 0) std::abort();
        checkPages(build.file);
    }
    return 0;
}
