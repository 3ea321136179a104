// The key decoder on any bytes, fed in pieces whose sizes the first byte chooses: every key is an
// ordinary character or character 0 with a scan code, and feeding in pieces gives the same keys
// as feeding all at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "utility/key_decoder.hpp"

namespace {

std::vector<std::string> drain(zeph::KeyDecoder& decoder) {
    std::vector<std::string> keys;
    for (std::string key; decoder.next(key);) keys.push_back(key);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 7 + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    zeph::KeyDecoder whole;
    whole.feed(bytes);
    whole.flush();
    const std::vector<std::string> expected = drain(whole);

    zeph::KeyDecoder pieces;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        pieces.feed(bytes.substr(at, piece));
        for (const std::string& key : drain(pieces)) got.push_back(key);
    }
    pieces.flush();
    for (const std::string& key : drain(pieces)) got.push_back(key);
    if (got != expected) std::abort();
    for (const std::string& key : expected) {
        const bool ordinary = key.size() == 1 && key[0] != '\0';
        const bool extended = key.size() == 2 && key[0] == '\0';
        if (!ordinary && !extended) std::abort();
    }
    return 0;
}
