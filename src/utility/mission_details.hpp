// A mission's details, as the builder finds them in its archive and zeph shows them before the
// mission is played: its template's fields, its text, the maps of each WAD, its patches, what it
// replaces, the port it needs, its sizes and a drawing of its first map. One file of details
// beside each catalogue (DOOMA-C.DAT's are in DOOMA-C.ZDT), one record for each of the
// catalogue's lines, found by the line's archive name through an index, so that one mission's
// details are read alone however big the file is. Every byte of the file is hostile to its
// reader: counts and lengths are bounded and checked, and a damaged record or file reads as no
// details at all.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/byte_source.hpp"
#include "utility/map_drawing.hpp"

namespace zeph {

struct DetailField {
    std::string name, value;  // code page 437: Title, Author, Date, ...
    bool operator==(const DetailField&) const = default;
};
struct WadMaps {
    std::string wad;                // its file name in the archive
    std::vector<std::string> maps;  // its map markers in order
    bool operator==(const WadMaps&) const = default;
};
// What a mission replaces besides maps.
struct Replaced {
    bool sprites = false, flats = false, textures = false, music = false, sounds = false;
    bool operator==(const Replaced&) const = default;
};
enum class PortNeed : std::uint8_t { Vanilla = 0, Boom = 1 };

struct MissionDetails {
    std::vector<DetailField> fields;  // the template's fields in the order the text has them
    std::string text;                 // the level's text, code page 437 bytes as the archive holds them
    std::vector<WadMaps> wads;
    std::vector<std::string> patches;  // .DEH and .BEX files, and WAD:DEHACKED for a lump inside a WAD
    Replaced replaces;
    PortNeed port = PortNeed::Vanilla;
    std::uint64_t archiveBytes = 0, unpackedBytes = 0;
    std::optional<MapDrawing> drawing;  // of the first map, when the builder could draw one
    bool operator==(const MissionDetails&) const = default;
};

// The bounds of a record; a writer cuts what is longer, a reader takes a record beyond them as
// damaged.
inline constexpr std::size_t kMostDetailsText = 256 * 1024;
inline constexpr std::size_t kMostDetailFields = 64;
inline constexpr std::size_t kMostFieldNameBytes = 32;
inline constexpr std::size_t kMostFieldValueBytes = 1024;
inline constexpr std::size_t kMostDetailWads = 64;
inline constexpr std::size_t kMostWadMaps = 256;
inline constexpr std::size_t kMostPatches = 64;
inline constexpr std::size_t kMostDetailNameBytes = 255;  // a WAD's or a patch's name
inline constexpr std::size_t kMostMapNameBytes = 8;       // a lump's
// What the bounds above add up to, and a little more.
inline constexpr std::size_t kMostRecordBytes = 1 << 20;
inline constexpr std::size_t kMostDetailRecords = 1 << 20;

// A field's value by its name, whatever the case; empty when the text had no such field.
std::string_view fieldValue(const MissionDetails& details, std::string_view name);

// One record's bytes, and back: none when the bytes are damaged.
std::string encodeMissionDetails(const MissionDetails& details);
std::optional<MissionDetails> decodeMissionDetails(std::string_view record);

// ---- The file.

// Beside catalogue, with the catalogue's stem: DOOMA-C.DAT's are in DOOMA-C.ZDT.
inline constexpr std::string_view kDetailsExtension = ".ZDT";
std::string detailsFileName(std::string_view catalogue);

struct DetailsEntry {
    std::string archive;  // the catalogue line's archive name
    MissionDetails details;
};
// Replaces the file at path in one step with the records of entries: archive names upper case
// and cut to the line's width, the first of two lines of one archive kept, a blank name left out.
void writeDetailsFile(const std::filesystem::path& path, const std::vector<DetailsEntry>& entries);
// The same with the entries made one at a time, until none is left: a catalogue of thousands of
// lines never holds all of its details at once.
using DetailsEntries = std::function<std::optional<DetailsEntry>()>;
void writeDetailsFile(const std::filesystem::path& path, const DetailsEntries& entries);

// The details of the line whose archive is given, read alone through the index; none when the
// file has none for it, or is missing or damaged.
std::optional<MissionDetails> readMissionDetails(const ByteSource& file, std::string_view archive);
std::optional<MissionDetails> readMissionDetails(const std::filesystem::path& file, std::string_view archive);
// Every record of the file in the index's order, its damaged records left out; none at all when
// the file is damaged.
std::vector<DetailsEntry> readAllDetails(const ByteSource& file);

}  // namespace zeph
