#include "level_archives.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zeph::levels {
namespace {

std::string littleEndian(std::uint32_t value) {
    std::string bytes(4, '\0');
    // Shifting takes the lowest byte first whatever the host's byte order: 0x0102 gives 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace

std::string wadOf(const std::string& kind, const Lumps& lumps) {
    std::string data, directory;
    // The header takes 12 bytes, a four-letter kind and two numbers, so the first lump starts
    // there. Lumps of 5 and 3 bytes start at 12 and 17, and the directory at 20.
    std::uint32_t offset = 12;
    for (const auto& [name, body] : lumps) {
        std::string padded = name;
        // A directory name takes exactly eight bytes: a shorter one is filled with zeros, a longer
        // one cut.
        padded.resize(8, '\0');
        directory += littleEndian(offset) + littleEndian(static_cast<std::uint32_t>(body.size())) + padded;
        data += body;
        offset += static_cast<std::uint32_t>(body.size());
    }
    return kind + littleEndian(static_cast<std::uint32_t>(lumps.size())) + littleEndian(offset) + data + directory;
}

void writeZip(const std::filesystem::path& path, const std::vector<Member>& members) {
    std::filesystem::create_directories(path.parent_path());
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) throw std::runtime_error("cannot create " + path.string());
    for (const Member& member : members) {
        // libzip frees a buffer it is given only when it holds bytes: an empty member has none.
        void* copy = member.bytes.empty() ? nullptr : std::malloc(member.bytes.size());
        if (copy != nullptr) std::copy(member.bytes.begin(), member.bytes.end(), static_cast<char*>(copy));
        zip_source_t* source = zip_source_buffer(zip, copy, member.bytes.size(), copy != nullptr ? 1 : 0);
        const zip_int64_t index = zip_file_add(zip, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error(zip_strerror(zip));
        const auto i = static_cast<zip_uint64_t>(index);
        switch (member.packing) {
        case Packing::Deflate: zip_set_file_compression(zip, i, ZIP_CM_DEFLATE, 0); break;
        case Packing::Store: zip_set_file_compression(zip, i, ZIP_CM_STORE, 0); break;
        case Packing::Bzip2: zip_set_file_compression(zip, i, ZIP_CM_BZIP2, 0); break;
        case Packing::Encrypted: zip_file_set_encryption(zip, i, ZIP_EM_AES_256, "secret"); break;
        }
    }
    if (zip_close(zip) != 0) throw std::runtime_error(zip_strerror(zip));
}

std::string levelText(const std::string& title, const std::string& description, const std::string& game,
                      bool continued) {
    std::string text = "================================================================\r\n";
    text += "Title                   : " + title + "\r\n";
    text += "Filename                : whatever.wad\r\n";
    text += "Author                  : Someone\r\n";
    text += "Description             : " + description + "\r\n";
    if (continued) text += "                          and more of it on the next line.\r\n";
    text += "\r\n";
    if (!game.empty()) text += "Game                    : " + game + "\r\n";
    text += "Map #                   : 1\r\n";
    return text;
}

}  // namespace zeph::levels
