// A catalogue of any bytes: indexed in one plain pass and in tiny blocks on several threads, both
// held against the reference reading line by line; the first line split as the picker does, then
// marked; the marked file must differ from the original only by the mark (and the blanks a short
// line gets before it).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue_reference.hpp"
#include "control/catalogue.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/dos_disk.hpp"
#include "utility/dos_error.hpp"
#include "utility/picked_line.hpp"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        // In memory where there is such a folder: every mark is flushed to disk.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zeph-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return path;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder() / "CAT.DAT", std::ios::binary) << original;
    zeph::DosDisk disk(folder(), folder());
    int count = 0;
    std::uint64_t start = 0, length = 0;
    {
        const zeph::CatalogueIndex pieces(disk, "CAT.DAT", {3, 5});
        if (!zeph::test::differenceFromReference(pieces, original).empty()) std::abort();
        zeph::CatalogueIndex index(disk, "CAT.DAT");
        if (!zeph::test::differenceFromReference(index, original).empty()) std::abort();
        count = index.count();
        if (count == 0) return 0;
        start = index.start(1);
        length = index.length(1);
        (void)zeph::readPickedLine(index.line(1), zeph::kFileNames);
        (void)zeph::readAddOnLine(index.line(1));
        zeph::markCatalogueLine(disk, "CAT.DAT", index, 1);
    }
    const std::string marked = readFile(folder() / "CAT.DAT");
    std::string expected = original;
    if (length >= 13) {
        expected[start + 12] = '*';
    } else {
        expected.insert(start + length, std::string(12 - length, ' ') + "*");
    }
    if (marked != expected) std::abort();
    if (std::filesystem::exists(folder() / "TEMP.DAT")) std::abort();
    return 0;
}
