// Numbers as the ZIP, 7z and WAD formats store them: least significant byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeph {

// The width-byte number at `at`; the caller has checked that the bytes are there.
inline std::uint64_t littleEndian(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace zeph
