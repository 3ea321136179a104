#include "utility/mission_details.hpp"

#include <algorithm>
#include <utility>

#include "utility/little_endian.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// A record is a run of items: a tag byte, a 4-byte length and that many bytes. A reader skips
// the tags it does not know, so a later builder may add some.
enum class Tag : std::uint8_t { Field = 1, Text, Wad, Map, Patch, Replaced, Port, Sizes, Drawing };
constexpr std::size_t kItemHead = 5;
constexpr std::size_t kCells = static_cast<std::size_t>(kDrawingColumns) * kDrawingRows;

void putNumber(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putItem(std::string& out, Tag tag, std::string_view payload) {
    out += static_cast<char>(tag);
    putNumber(out, payload.size(), 4);
    out += payload;
}

std::string_view cut(std::string_view text, std::size_t most) { return text.substr(0, most); }

void putField(std::string& out, const DetailField& field) {
    const std::string_view name = cut(field.name, kMostFieldNameBytes);
    std::string payload(1, static_cast<char>(name.size()));
    payload.append(name).append(cut(field.value, kMostFieldValueBytes));
    putItem(out, Tag::Field, payload);
}

void putWads(std::string& out, const std::vector<WadMaps>& wads) {
    for (std::size_t k = 0; k < std::min(wads.size(), kMostDetailWads); ++k) {
        putItem(out, Tag::Wad, cut(wads[k].wad, kMostDetailNameBytes));
        const auto& maps = wads[k].maps;
        for (std::size_t m = 0; m < std::min(maps.size(), kMostWadMaps); ++m)
            putItem(out, Tag::Map, cut(maps[m], kMostMapNameBytes));
    }
}

std::string replacedByte(const Replaced& r) {
    const int bits =
        (r.sprites ? 1 : 0) | (r.flats ? 2 : 0) | (r.textures ? 4 : 0) | (r.music ? 8 : 0) | (r.sounds ? 16 : 0);
    return std::string(1, static_cast<char>(bits));
}

std::string drawingBytes(const MapDrawing& drawing) {
    std::string bytes;
    bytes.reserve(2 * kCells);
    for (const DrawnCell& cell : drawing.cells) bytes += static_cast<char>(cell.glyph);
    for (const DrawnCell& cell : drawing.cells) bytes += static_cast<char>(cell.ink);
    return bytes;
}

// ---- Reading.

// The details as their items are read; false on the first item that breaks a bound.
class RecordReader {
public:
    bool take(Tag tag, std::string_view payload);
    MissionDetails details;

private:
    bool takeField(std::string_view payload);
    bool takeName(std::vector<std::string>& into, std::size_t most, std::size_t bytes, std::string_view payload);
    bool takeDrawing(std::string_view payload);
    bool takeOnce(bool& seen) { return !std::exchange(seen, true); }
    bool text_ = false, replaced_ = false, port_ = false, sizes_ = false;
};

bool RecordReader::takeField(std::string_view payload) {
    if (payload.empty() || details.fields.size() >= kMostDetailFields) return false;
    const std::size_t name = static_cast<unsigned char>(payload[0]);
    if (name > kMostFieldNameBytes || 1 + name > payload.size()) return false;
    const std::string_view value = payload.substr(1 + name);
    if (value.size() > kMostFieldValueBytes) return false;
    details.fields.push_back({std::string(payload.substr(1, name)), std::string(value)});
    return true;
}

bool RecordReader::takeName(std::vector<std::string>& into, std::size_t most, std::size_t bytes,
                            std::string_view payload) {
    if (into.size() >= most || payload.size() > bytes) return false;
    into.emplace_back(payload);
    return true;
}

bool isDrawnGlyph(unsigned char glyph) {
    return glyph == ' ' || glyph == kUpperHalf || glyph == kLowerHalf || glyph == kFullBlock || glyph == kStartGlyph;
}

bool RecordReader::takeDrawing(std::string_view payload) {
    if (details.drawing || payload.size() != 2 * kCells) return false;
    MapDrawing drawing;
    for (std::size_t k = 0; k < kCells; ++k) {
        const auto glyph = static_cast<unsigned char>(payload[k]);
        const auto ink = static_cast<unsigned char>(payload[kCells + k]);
        if (!isDrawnGlyph(glyph) || ink > kLastInk) return false;
        drawing.cells[k] = {glyph, static_cast<Ink>(ink)};
    }
    details.drawing = drawing;
    return true;
}

bool RecordReader::take(Tag tag, std::string_view payload) {
    switch (tag) {
    case Tag::Field: return takeField(payload);
    case Tag::Text:
        if (!takeOnce(text_) || payload.size() > kMostDetailsText) return false;
        details.text = payload;
        return true;
    case Tag::Wad:
        if (details.wads.size() >= kMostDetailWads || payload.size() > kMostDetailNameBytes) return false;
        details.wads.push_back({std::string(payload), {}});
        return true;
    case Tag::Map:
        return !details.wads.empty() && takeName(details.wads.back().maps, kMostWadMaps, kMostMapNameBytes, payload);
    case Tag::Patch: return takeName(details.patches, kMostPatches, kMostDetailNameBytes, payload);
    case Tag::Replaced: {
        if (!takeOnce(replaced_) || payload.size() != 1 || static_cast<unsigned char>(payload[0]) > 31) return false;
        const auto bits = static_cast<unsigned char>(payload[0]);
        details.replaces = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
        return true;
    }
    case Tag::Port:
        if (!takeOnce(port_) || payload.size() != 1 || static_cast<unsigned char>(payload[0]) > 1) return false;
        details.port = static_cast<PortNeed>(payload[0]);
        return true;
    case Tag::Sizes:
        if (!takeOnce(sizes_) || payload.size() != 16) return false;
        details.archiveBytes = littleEndian(payload, 0, 8), details.unpackedBytes = littleEndian(payload, 8, 8);
        return true;
    case Tag::Drawing: return takeDrawing(payload);
    }
    return true;  // a tag of a later builder's
}

}  // namespace

std::string_view fieldValue(const MissionDetails& details, std::string_view name) {
    const std::string wanted = upperAscii(name);
    for (const DetailField& field : details.fields) {
        if (upperAscii(field.name) == wanted) return field.value;
    }
    return {};
}

std::string encodeMissionDetails(const MissionDetails& d) {
    std::string out;
    for (std::size_t k = 0; k < std::min(d.fields.size(), kMostDetailFields); ++k) putField(out, d.fields[k]);
    putItem(out, Tag::Text, cut(d.text, kMostDetailsText));
    putWads(out, d.wads);
    for (std::size_t k = 0; k < std::min(d.patches.size(), kMostPatches); ++k)
        putItem(out, Tag::Patch, cut(d.patches[k], kMostDetailNameBytes));
    putItem(out, Tag::Replaced, replacedByte(d.replaces));
    putItem(out, Tag::Port, std::string(1, static_cast<char>(d.port)));
    std::string sizes;
    putNumber(sizes, d.archiveBytes, 8);
    putNumber(sizes, d.unpackedBytes, 8);
    putItem(out, Tag::Sizes, sizes);
    if (d.drawing) putItem(out, Tag::Drawing, drawingBytes(*d.drawing));
    return out;
}

std::optional<MissionDetails> decodeMissionDetails(std::string_view record) {
    if (record.size() > kMostRecordBytes) return std::nullopt;
    RecordReader reader;
    std::size_t at = 0;
    while (at < record.size()) {
        if (record.size() - at < kItemHead) return std::nullopt;
        const auto tag = static_cast<Tag>(record[at]);
        const std::uint64_t length = littleEndian(record, at + 1, 4);
        at += kItemHead;
        if (length > record.size() - at || !reader.take(tag, record.substr(at, length))) return std::nullopt;
        at += length;
    }
    return std::move(reader.details);
}

}  // namespace zeph
