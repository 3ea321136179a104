// ZIP archives written byte by byte, for what libzip will not write: members packed by other
// methods, members whose data overlap, ZIP64 headers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zeph::test {

inline std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline std::string littleEndian(std::uint64_t value, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

struct RawMember {
    std::string name;
    std::string plain;   // what it unpacks to
    std::string packed;  // its data as stored
    int method = 0;
    int flags = 0;
};

inline std::string headerFields(const RawMember& m) {
    return littleEndian(static_cast<std::uint64_t>(m.flags), 2) +
        littleEndian(static_cast<std::uint64_t>(m.method), 2) + std::string(4, '\0') +
        littleEndian(crc32Of(m.plain), 4) + littleEndian(m.packed.size(), 4) + littleEndian(m.plain.size(), 4) +
        littleEndian(m.name.size(), 2);
}

// A member's local header and data, and its central directory entry at offset.
inline std::string localMember(const RawMember& m) {
    return "PK\x03\x04" + littleEndian(20, 2) + headerFields(m) + littleEndian(0, 2) + m.name + m.packed;
}
inline std::string centralMember(const RawMember& m, std::uint64_t offset) {
    return "PK\x01\x02" + littleEndian(20, 2) + littleEndian(20, 2) + headerFields(m) + std::string(10, '\0') +
        littleEndian(0, 2) + littleEndian(offset, 4) + m.name;
}
inline std::string endRecord(std::size_t count, std::size_t directoryBytes, std::size_t directoryAt) {
    return "PK\x05\x06" + std::string(4, '\0') + littleEndian(count, 2) + littleEndian(count, 2) +
        littleEndian(directoryBytes, 4) + littleEndian(directoryAt, 4) + littleEndian(0, 2);
}

inline std::string zipOf(const std::vector<RawMember>& members) {
    std::string body, directory;
    for (const RawMember& m : members) {
        directory += centralMember(m, body.size());
        body += localMember(m);
    }
    return body + directory + endRecord(members.size(), directory.size(), body.size());
}

}  // namespace zeph::test
