// Unpacking the ZIP methods that neither libzip nor libarchive reads and that many archives of
// 1994 use: PKZIP 1's Shrink (1), Reduce (2 to 5) and Implode (6), and Deflate64 (9), as PKWARE's
// APPNOTE describes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zeph::collection {

// Fills into with up to most packed bytes; 0 at their end.
using PackedInput = std::function<std::size_t(char* into, std::size_t most)>;
// Takes each piece of the unpacked bytes, in order.
using PlainOutput = std::function<void(std::string_view)>;

bool isOldZipMethod(std::uint16_t method);

// Unpacks plainSize bytes (Shrink stops at the end of its input, the others at plainSize);
// throws ArchiveProblem when the packed bytes do not decode.
void decodeOldZipMethod(std::uint16_t method, std::uint16_t flags, std::uint64_t plainSize, const PackedInput& input,
                        const PlainOutput& output);

}  // namespace zeph::collection
