#include "collection/wad.hpp"

#include "utility/little_endian.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace zeph::collection {
namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kEntryBytes = 16;

// A name shorter than its 8 bytes ends at the first NUL, while a full one such as D_THE_DA has
// none and keeps all 8. The capitals let noteLump compare against one spelling.
std::string lumpName(std::string_view bytes, std::size_t at) {
    std::string name(bytes.substr(at, 8));
    name.resize(std::strlen(name.c_str()));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// E1M1 .. E9M9: DOOM's and HERETIC's map markers.
bool isEpisodeMap(std::string_view name) {
    return name.size() == 4 && name[0] == 'E' && isDigit(name[1]) && name[2] == 'M' && isDigit(name[3]);
}

// MAP01 .. MAP99: DOOM II's.
bool isNumberedMap(std::string_view name) {
    return name.size() == 5 && name.substr(0, 3) == "MAP" && isDigit(name[3]) && isDigit(name[4]);
}

constexpr std::array<std::string_view, 35> kDoom2Tracks = {
    "D_RUNNIN", "D_STALKS", "D_COUNTD", "D_BETWEE", "D_DOOM",   "D_THE_DA", "D_SHAWN",  "D_DDTBLU", "D_IN_CIT",
    "D_DEAD",   "D_STLKS2", "D_THEDA2", "D_DOOM2",  "D_DDTBL2", "D_RUNNI2", "D_DEAD2",  "D_STLKS3", "D_ROMERO",
    "D_SHAWN2", "D_MESSAG", "D_COUNT2", "D_DDTBL3", "D_AMPIE",  "D_THEDA3", "D_ADRIAN", "D_MESSG2", "D_ROMER2",
    "D_TENSE",  "D_SHAWN3", "D_OPENIN", "D_EVIL",   "D_ULTIMA", "D_READ_M", "D_DM2TTL", "D_DM2INT",
};

constexpr std::uint64_t kDoomLineBytes = 14;
constexpr std::uint64_t kHexenLineBytes = 16;

// A LINEDEFS lump's size tells the two layouts apart, unless it fits both.
void noteLines(WadContents& wad, std::uint64_t size) {
    if (size == 0) return;
    const bool doom = size % kDoomLineBytes == 0, hexen = size % kHexenLineBytes == 0;
    if (doom && !hexen) wad.doomLines = true;
    if (hexen && !doom) wad.hexenMaps = true;
}

void noteLump(WadContents& wad, const std::string& name, std::uint64_t size) {
    if (isEpisodeMap(name)) wad.doomMaps = true;
    if (isNumberedMap(name)) wad.doom2Maps = true;
    if (name.rfind("D_", 0) == 0) {
        wad.music = true;
        if (isEpisodeMap(std::string_view(name).substr(2))) wad.doomMusic = true;
        if (std::find(kDoom2Tracks.begin(), kDoom2Tracks.end(), name) != kDoom2Tracks.end()) wad.doom2Music = true;
    }
    if (name.size() > 2 && (name.rfind("DS", 0) == 0 || name.rfind("DP", 0) == 0)) wad.sounds = true;
    if (name == "BEHAVIOR") wad.hexenMaps = true;
    if (name == "TEXTMAP") wad.textMaps = true;
    if (name == "DEHACKED") wad.dehacked = true;
    if (name == "LINEDEFS") noteLines(wad, size);
}

// The count comes from the file, so this bounds what directory_ can grow to: 2^20 entries of 16
// bytes are 16 MiB.
constexpr std::uint64_t kMostLumps = 1u << 20;

}  // namespace

void WadScanner::feed(std::string_view piece) {
    const std::uint64_t from = seen_;
    seen_ += piece.size();
    if (header_.size() < kHeaderBytes) {
        // The header may be split over pieces: after 10 bytes, only 2 are taken from the next. The
        // piece itself is not shortened, so the directory offsets below still count from its
        // start.
        const std::size_t take = std::min(piece.size(), kHeaderBytes - header_.size());
        header_.append(piece.substr(0, take));
        if (header_.size() == kHeaderBytes && (header_.substr(0, 4) == "IWAD" || header_.substr(0, 4) == "PWAD")) {
            const std::uint64_t lumps = littleEndian(header_, 4, 4);
            tooLarge_ = lumps > kMostLumps;
            directoryAt_ = littleEndian(header_, 8, 4);
            directoryBytes_ = tooLarge_ ? 0 : lumps * kEntryBytes;
            directoryKnown_ = true;
        }
    }
    if (!directoryKnown_ || directory_.size() >= directoryBytes_) return;
    // The part of this piece that lies in the directory.
    const std::uint64_t start = std::max(from, directoryAt_ + directory_.size());
    // A directory of 32 bytes at 100, fed in pieces of 60, gets bytes 100 to 119 from the second
    // piece and 120 to 131 from the third.
    const std::uint64_t end = std::min(seen_, directoryAt_ + directoryBytes_);
    if (start < end)
        directory_.append(piece.substr(static_cast<std::size_t>(start - from), static_cast<std::size_t>(end - start)));
}

std::optional<WadContents> WadScanner::finish(std::string& why) const {
    if (header_.size() < kHeaderBytes || !directoryKnown_) {
        why = "is not a WAD file";
        return std::nullopt;
    }
    if (tooLarge_ || directoryAt_ + directoryBytes_ > seen_ || directory_.size() != directoryBytes_) {
        why = "has a header that lies about its directory";
        return std::nullopt;
    }
    WadContents wad;
    wad.iwad = header_.substr(0, 4) == "IWAD";
    wad.lumps = directoryBytes_ / kEntryBytes;
    for (std::size_t entry = 0; entry < directory_.size(); entry += kEntryBytes) {
        const std::uint64_t offset = littleEndian(directory_, entry, 4);
        const std::uint64_t size = littleEndian(directory_, entry + 4, 4);
        if (offset + size > seen_) {
            why = "has a directory that points past its end";
            return std::nullopt;
        }
        noteLump(wad, lumpName(directory_, entry + 8), size);
    }
    return wad;
}

std::optional<WadContents> readWad(std::string_view bytes, std::string& why) {
    WadScanner scanner;
    scanner.feed(bytes);
    return scanner.finish(why);
}

}  // namespace zeph::collection
