// The DRIVES.DAT reading rule on any bytes: it must not crash, and every value it gives holds at
// most 255 characters and no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "control/settings_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& value : zeph::readListItems(text, 10)) {
        if (value.size() > 255) std::abort();
        if (value.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    return 0;
}
