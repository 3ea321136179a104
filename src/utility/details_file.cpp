// The file of a catalogue's details: a head, the records in the catalogue's order, an index of
// the records sorted by archive name (12 bytes, padded with NULs, then the record's offset in 8
// bytes and its length in 4), and a tail that finds the index (its offset in 8 bytes, its count in
// 4, and a mark). A reader reads the tail, a few index entries by halving, and the one record.
#include <algorithm>
#include <map>

#include "utility/atomic_replace.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/little_endian.hpp"
#include "utility/mission_details.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kHead("ZEPHDTL\x1A", 8);
constexpr std::string_view kTailMark = "ZDX1";
constexpr std::size_t kKeyBytes = kArchiveField.width;
constexpr std::size_t kEntryBytes = kKeyBytes + 8 + 4;
constexpr std::size_t kTailBytes = 8 + 4 + 4;

void putNumber(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The index's key of an archive name: upper case, cut to the line's width, padded; none for a
// name no line can have.
std::optional<std::string> keyOf(std::string_view archive) {
    std::string key = upperAscii(trimRight(archive.substr(0, kKeyBytes)));
    if (key.empty() || key.find('\0') != std::string::npos) return std::nullopt;
    key.resize(kKeyBytes, '\0');
    return key;
}

struct Placed {
    std::uint64_t offset = 0, length = 0;
};

struct Records {
    std::map<std::string, Placed> index;  // by key
    std::uint64_t end = kHead.size();     // where the index goes
};

// Each record once, in the order given.
Records putRecords(const DetailsEntries& entries, const ContentSink& sink) {
    Records out;
    auto& index = out.index;
    std::string pending;
    while (const std::optional<DetailsEntry> entry = entries()) {
        const std::optional<std::string> key = keyOf(entry->archive);
        if (!key || index.count(*key) != 0 || index.size() >= kMostDetailRecords) continue;
        const std::size_t before = pending.size();
        pending += encodeMissionDetails(entry->details);
        index[*key] = {out.end, pending.size() - before};
        out.end += pending.size() - before;
        // Written a megabyte at a time: one write a record would cost a catalogue of thousands.
        if (pending.size() >= kMostRecordBytes) sink(pending), pending.clear();
    }
    sink(pending);
    return out;
}

void putIndex(const std::map<std::string, Placed>& index, std::uint64_t indexAt, const ContentSink& sink) {
    std::string bytes;
    bytes.reserve(index.size() * kEntryBytes + kTailBytes);
    for (const auto& [key, placed] : index) {
        bytes += key;
        putNumber(bytes, placed.offset, 8);
        putNumber(bytes, placed.length, 4);
    }
    putNumber(bytes, indexAt, 8);
    putNumber(bytes, index.size(), 4);
    bytes += kTailMark;
    sink(bytes);
}

struct Layout {
    std::uint64_t indexAt = 0, count = 0;
};

// Where the index is, when the head, the tail and the index's size agree with the file's.
std::optional<Layout> layoutOf(const ByteSource& file) {
    const std::uint64_t size = file.size();
    if (size < kHead.size() + kTailBytes) return std::nullopt;
    std::string head(kHead.size(), '\0'), tail(kTailBytes, '\0');
    if (!file.readAt(0, head) || head != kHead || !file.readAt(size - kTailBytes, tail)) return std::nullopt;
    if (tail.substr(12) != kTailMark) return std::nullopt;
    const Layout layout{littleEndian(tail, 0, 8), littleEndian(tail, 8, 4)};
    if (layout.count > kMostDetailRecords || layout.indexAt < kHead.size() || layout.indexAt > size - kTailBytes ||
        (size - kTailBytes - layout.indexAt) != layout.count * kEntryBytes)
        return std::nullopt;
    return layout;
}

struct IndexEntry {
    std::string key;
    Placed placed;
};

std::optional<IndexEntry> entryAt(const ByteSource& file, const Layout& layout, std::uint64_t k) {
    std::string bytes(kEntryBytes, '\0');
    if (!file.readAt(layout.indexAt + k * kEntryBytes, bytes)) return std::nullopt;
    return IndexEntry{bytes.substr(0, kKeyBytes),
                      {littleEndian(bytes, kKeyBytes, 8), littleEndian(bytes, kKeyBytes + 8, 4)}};
}

// The record, when it lies between the head and the index and within the bound.
std::optional<MissionDetails> recordAt(const ByteSource& file, const Layout& layout, const Placed& placed) {
    if (placed.offset < kHead.size() || placed.offset > layout.indexAt || placed.length > kMostRecordBytes ||
        placed.length > layout.indexAt - placed.offset)
        return std::nullopt;
    std::string record(placed.length, '\0');
    if (!file.readAt(placed.offset, record)) return std::nullopt;
    return decodeMissionDetails(record);
}

std::string keyText(const std::string& key) { return key.substr(0, key.find('\0')); }

}  // namespace

std::string detailsFileName(std::string_view catalogue) {
    const std::size_t dot = catalogue.rfind('.');
    return std::string(catalogue.substr(0, dot)) + std::string(kDetailsExtension);
}

void writeDetailsFile(const fs::path& path, const std::vector<DetailsEntry>& entries) {
    std::size_t next = 0;
    writeDetailsFile(path, [&]() -> std::optional<DetailsEntry> {
        if (next == entries.size()) return std::nullopt;
        return entries[next++];
    });
}

void writeDetailsFile(const fs::path& path, const DetailsEntries& entries) {
    replaceAtomically(path, modeForReplacement(path), [&](const ContentSink& sink) {
        sink(kHead);
        const Records records = putRecords(entries, sink);
        putIndex(records.index, records.end, sink);
    });
}

std::optional<MissionDetails> readMissionDetails(const ByteSource& file, std::string_view archive) {
    const std::optional<std::string> key = keyOf(archive);
    const std::optional<Layout> layout = layoutOf(file);
    if (!key || !layout) return std::nullopt;
    std::uint64_t low = 0, high = layout->count;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        const std::optional<IndexEntry> entry = entryAt(file, *layout, middle);
        if (!entry) return std::nullopt;
        if (entry->key == *key) return recordAt(file, *layout, entry->placed);
        if (entry->key < *key)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

std::optional<MissionDetails> readMissionDetails(const fs::path& file, std::string_view archive) {
    return readMissionDetails(FileBytes(file), archive);
}

std::vector<DetailsEntry> readAllDetails(const ByteSource& file) {
    const std::optional<Layout> layout = layoutOf(file);
    if (!layout) return {};
    std::vector<DetailsEntry> all;
    // Records that overlap would have the file read over and over: no more than it holds is read.
    std::uint64_t budget = layout->indexAt - kHead.size();
    for (std::uint64_t k = 0; k < layout->count; ++k) {
        const std::optional<IndexEntry> entry = entryAt(file, *layout, k);
        if (!entry) return {};
        if (entry->placed.length > budget) break;
        budget -= entry->placed.length;
        std::optional<MissionDetails> details = recordAt(file, *layout, entry->placed);
        if (details) all.push_back({keyText(entry->key), std::move(*details)});
    }
    return all;
}

}  // namespace zeph
