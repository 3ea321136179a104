/*
 * Unpacks the ZIP methods 1 to 6 and 9 from a stream of packed bytes to a stream of plain ones.
 * decodeOldZipMethod joins a BitInput, which pulls the input in reads of up to 32 KB, to a Window,
 * which keeps recent output for copies and passes it on, and runs one decoder between them. Reduce
 * and Implode stop at the plain size, Shrink when its input runs out, Deflate64 after the block
 * marked last. Broken data throws ArchiveProblem, by which time part of the output may have been
 * delivered.
 */
#include "collection/old_zip_methods.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "collection/level_archive.hpp"

namespace zeph::collection {
namespace {

[[noreturn]] void broken(const std::string& why) { throw ArchiveProblem("its packed data is broken (" + why + ")"); }

// The packed bytes as bits, the first bit of each byte its lowest, as every one of these methods
// stores them.
class BitInput {
public:
    // Only a reference is kept, so the input has to outlive the reader; Window holds its output
    // the same way.
    explicit BitInput(const PackedInput& input) : input_(input) {}
    // False when the input ends before count bits.
    bool tryBits(int count, std::uint32_t& value) {
        // New bytes go in above the bits already held, so the oldest bit stays lowest. Requests in
        // these decoders are 16 bits at most, which keeps the store far below its 64 bits.
        while (held_ < count) {
            const int byte = next();
            if (byte < 0) return false;
            bits_ |= static_cast<std::uint64_t>(byte) << held_;
            held_ += 8;
        }
        // With 0b10110 held, a count of 3 gives 0b110 and leaves 0b10. A count of 0 gives 0 and
        // takes nothing, which the extra-bit tables of Deflate64 rely on.
        value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
        bits_ >>= count;
        held_ -= count;
        return true;
    }
    // For data that must be there. Shrink reads its codes with tryBits instead, because the end of
    // the input is its normal end.
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        if (!tryBits(count, value)) broken("it ends too soon");
        return value;
    }
    // Bytes are loaded only as they are needed, so at most 7 bits remain after a read, all of them
    // from the current byte. Dropping them leaves the next read at a byte boundary.
    void toByte() {
        bits_ >>= held_ % 8;
        held_ -= held_ % 8;
    }

private:
    int next() {
        if (at_ == filled_) {
            filled_ = input_(buffer_.data(), buffer_.size());
            at_ = 0;
            if (filled_ == 0) return -1;
        }
        // Where char is signed, a byte of 0xFF would without the cast come out as -1, the mark for
        // the end.
        return static_cast<unsigned char>(buffer_[at_++]);
    }
    const PackedInput& input_;
    std::array<char, 1 << 15> buffer_{};
    std::size_t at_ = 0, filled_ = 0;
    std::uint64_t bits_ = 0;
    int held_ = 0;
};

// The unpacked bytes: a window the copies read back from, handed on in pieces. A distance back
// before the first byte reads zeros, as PKZIP's own unpacker does for Reduce and Implode.
class Window {
public:
    Window(std::size_t size, const PlainOutput& output) : ring_(size, '\0'), output_(output) {}
    // Nothing is handed on here: the last, partly filled window needs a call of flush, which
    // decodeOldZipMethod makes at the end.
    ~Window() = default;
    void put(char c) {
        ring_[written_ % ring_.size()] = c;
        ++written_;
        // A full ring must be handed on before the next put overwrites its oldest byte.
        if (written_ % ring_.size() == 0) flush();
    }
    void copy(std::uint64_t distance, std::uint64_t length, bool beforeStartIsBroken) {
        // Distance 1 is the byte written last. The whole ring's size is still a valid distance,
        // because the byte is read before put overwrites it.
        if (distance == 0 || distance > ring_.size() || (beforeStartIsBroken && distance > written_))
            broken("a copy reaches too far back");
        // Byte by byte, since a copy may read what it has just written: after "ab", distance 2 and
        // length 5 give "ababa". written_ grows with each put, so a copy that starts before the
        // first byte runs from zeros into real bytes.
        for (std::uint64_t i = 0; i < length; ++i)
            put(distance > written_ ? '\0' : ring_[(written_ - distance) % ring_.size()]);
    }
    std::uint64_t written() const { return written_; }
    void flush() {
        const std::size_t size = ring_.size();
        const std::uint64_t from = std::max(flushed_, written_ >= size ? written_ - size : 0);
        // Positions count all the output, and the remainder by size is the place in the ring. The
        // view handed out points into the ring, which later puts overwrite, so the receiver has to
        // use or copy it during the call.
        for (std::uint64_t at = from; at < written_;) {
            const std::size_t start = at % size;
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(written_ - at, size - start));
            output_(std::string_view(ring_.data() + start, count));
            at += count;
        }
        flushed_ = written_;
    }

private:
    std::string ring_;
    const PlainOutput& output_;
    std::uint64_t written_ = 0, flushed_ = 0;
};

// ---- Shrink: LZW of 9 to 13 bit codes, code 256 followed by 1 (wider codes) or 2 (partial clear).

// The string table of Shrink: each code past 256 a prefix code and one byte more.
class ShrinkTable {
public:
    // 2 to the 13th, as many codes as the greatest width can name.
    static constexpr int kCodes = 8192;
    ShrinkTable() : prefix_(kCodes, kFree), suffix_(kCodes, 0) {
        for (int c = 0; c < 256; ++c) suffix_[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    }
    bool isMade(int code) const { return code <= 256 || prefix_[at(code)] != kFree; }
    int nextFree() const { return nextFree_; }
    // Writes the code's string and gives its first byte.
    unsigned char spell(int code, Window& out) {
        // The chain leads from the string's last byte to its first, so the bytes are stacked and
        // written in reverse, and the back of the stack is the first byte. The guard ends a chain
        // that comes back to itself.
        stack_.clear();
        for (int guard = 0; code >= 256; ++guard) {
            if (guard >= kCodes) broken("a code loops");
            stack_.push_back(suffix_[at(code)]);
            code = prefix_[at(code)];
        }
        stack_.push_back(static_cast<unsigned char>(code));
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) out.put(static_cast<char>(*it));
        return stack_.back();
    }
    void add(int previous, unsigned char first) {
        // A full table takes no more strings; decoding goes on with those it has until a partial
        // clear frees some.
        if (nextFree_ >= kCodes) return;
        prefix_[at(nextFree_)] = previous;
        suffix_[at(nextFree_)] = first;
        findFree();
    }
    // Every code that is no other's prefix is free again.
    void clearLeaves() {
        // Prefixes are all marked before a code is freed, since freeing while marking could turn
        // prefixes into leaves and free them too. If 300 extends 290 and nothing extends 300, then
        // 300 goes and 290 stays.
        std::vector<char> isPrefix(kCodes, 0);
        for (int c = 257; c < kCodes; ++c) {
            const int p = prefix_[at(c)];
            if (p != kFree && p > 256) isPrefix[at(p)] = 1;
        }
        for (int c = 257; c < kCodes; ++c) {
            if (!isPrefix[at(c)]) prefix_[at(c)] = kFree;
        }
        // Free codes are given out again from the lowest up, with findFree stepping over those
        // still in use.
        nextFree_ = 257;
        findFree();
    }

private:
    static constexpr int kFree = -1;
    static std::size_t at(int code) { return static_cast<std::size_t>(code); }
    void findFree() {
        while (nextFree_ < kCodes && prefix_[at(nextFree_)] != kFree) ++nextFree_;
    }
    std::vector<int> prefix_;
    std::vector<unsigned char> suffix_;
    std::vector<unsigned char> stack_;
    int nextFree_ = 257;
};

// Code 256 and what follows it: 1 widens the codes, 2 frees the table's leaves.
void shrinkControl(BitInput& in, ShrinkTable& table, int& width) {
    // The control value is read at the width in force before the change. At 13 bits the table's
    // codes are all within reach, so another widening is refused.
    const std::uint32_t control = in.bits(width);
    if (control == 1 && width < 13) {
        ++width;
    } else if (control == 2) {
        table.clearLeaves();
    } else {
        broken("an unknown control code");
    }
}

void unshrink(BitInput& in, Window& out) {
    ShrinkTable table;
    int width = 9;
    std::uint32_t code = 0;
    // Too little input for even one code is taken as an empty member, not as an error.
    if (!in.tryBits(width, code)) return;
    if (code > 255) broken("the first code is not a byte");
    int previous = static_cast<int>(code);
    out.put(static_cast<char>(code));
    while (in.tryBits(width, code)) {
        if (code == 256) {
            shrinkControl(in, table, width);
            continue;
        }
        const int current = static_cast<int>(code);
        unsigned char first = 0;
        if (!table.isMade(current)) {
            // The code about to be made: the previous string and its own first byte.
            if (current != table.nextFree()) broken("a code not yet made");
            // Take 'A' followed by 257 while 257 is the next free code: the previous string is
            // "A", so "AA" is written, and add below stores exactly that string as 257.
            first = table.spell(previous, out);
            out.put(static_cast<char>(first));
        } else {
            first = table.spell(current, out);
        }
        // Every code after the first, control codes apart, offers one string: the previous one and
        // the first byte of this one. The packer builds its table in the same steps, so an
        // addition left out would shift the meaning of later codes.
        table.add(previous, first);
        previous = current;
    }
}

// ---- Reduce: follower sets, then runs written as DLE (144) with a length and a distance.

using FollowerSets = std::array<std::vector<unsigned char>, 256>;

FollowerSets readFollowerSets(BitInput& in) {
    FollowerSets followers;
    // The sets are stored from byte 255 down to byte 0. The count has 6 bits but may not pass 32,
    // so that an index into a set fits 5 bits.
    for (int j = 255; j >= 0; --j) {
        const std::uint32_t count = in.bits(6);
        if (count > 32) broken("a follower set of more than 32");
        for (std::uint32_t k = 0; k < count; ++k) {
            followers[static_cast<std::size_t>(j)].push_back(static_cast<unsigned char>(in.bits(8)));
        }
    }
    return followers;
}

// The next byte of the first stage: one of the last byte's followers, or a byte as it is.
std::uint32_t nextReduced(BitInput& in, const FollowerSets& followers, unsigned char last) {
    const auto& set = followers[last];
    // The order of the tests matters: an empty set has no flag bit in the data, so none may be
    // read for it. Otherwise a 1 announces a plain byte and a 0 an index.
    if (set.empty() || in.bits(1) == 1) return in.bits(8);
    int width = 1;
    while ((std::size_t{1} << width) < set.size()) ++width;
    // The width is the fewest bits, and at least one, that can number the set: 1 for one or two
    // followers, 3 for five. With five, the indexes 5 to 7 stand for nothing and are refused.
    const std::uint32_t i = in.bits(width);
    if (i >= set.size()) broken("a follower beyond its set");
    return set[i];
}

// The second stage: bytes as they are, DLE 0 for DLE itself, DLE V [L] C for a run.
class ReduceRuns {
public:
    // The factor, 1 to 4, says how many top bits of V belong to the distance; the mask keeps the
    // rest for the length.
    ReduceRuns(Window& out, int factor, std::uint64_t size)
        : out_(out), factor_(factor), size_(size), lengthMask_(0xFFu >> factor) {}
    void take(std::uint32_t c) {
        // State 0 waits for a plain byte or DLE, 1 for V, 2 for the extra length L, and 3 for the
        // low byte of the distance, which completes the run.
        switch (state_) {
        case 0:
            if (c == 144) {
                state_ = 1;
            } else {
                out_.put(static_cast<char>(c));
            }
            break;
        case 1: startRun(c); break;
        case 2:
            length_ += c;
            state_ = 3;
            break;
        default:
            // With factor 2, V = 0x45 and C = 0x10, the top bits of V give 1 and its low bits 5:
            // the distance is 256 + 16 + 1 = 273 and the length 5 + 3 = 8.
            const std::uint64_t distance = ((v_ >> (8 - factor_)) << 8) + c + 1;
            // The length is cut so that a run cannot pass the plain size. The subtraction does not
            // wrap, because unreduce calls take only while less than size is written.
            out_.copy(distance, std::min<std::uint64_t>(length_ + 3, size_ - out_.written()), false);
            state_ = 0;
        }
    }

private:
    void startRun(std::uint32_t c) {
        if (c == 0) {
            out_.put(static_cast<char>(144));
            state_ = 0;
            return;
        }
        v_ = c;
        length_ = v_ & lengthMask_;
        // Length bits that are all ones say that L follows and is added. With factor 4 the mask is
        // 15, so L = 10 makes 25, and 28 bytes are copied.
        state_ = length_ == lengthMask_ ? 2 : 3;
    }
    Window& out_;
    int factor_;
    std::uint64_t size_;
    std::uint32_t lengthMask_;
    int state_ = 0;
    std::uint32_t v_ = 0, length_ = 0;
};

void unreduce(BitInput& in, Window& out, int factor, std::uint64_t size) {
    const FollowerSets followers = readFollowerSets(in);
    ReduceRuns runs(out, factor, size);
    unsigned char last = 0;
    while (out.written() < size) {
        const std::uint32_t c = nextReduced(in, followers, last);
        // The follower sets go by the first stage's bytes, DLE and the parts of a run included,
        // and not by the bytes written out.
        last = static_cast<unsigned char>(c);
        runs.take(c);
    }
}

// ---- Implode: Shannon-Fano trees for literals, lengths and distances, over a 4 or 8 KB window.

class ShannonFano {
public:
    void read(BitInput& in, std::size_t symbols) {
        std::vector<int> lengths;
        const std::uint32_t bytes = in.bits(8) + 1;
        for (std::uint32_t b = 0; b < bytes; ++b) {
            const std::uint32_t byte = in.bits(8);
            // Each byte covers a row of symbols: the high four bits are their number less one, the
            // low four their code length less one. 0x23 gives three symbols of length 4.
            for (std::uint32_t k = 0; k <= (byte >> 4); ++k) lengths.push_back(static_cast<int>(byte & 15) + 1);
        }
        if (lengths.size() != symbols) broken("a tree of the wrong size");
        std::vector<std::size_t> order(symbols);
        for (std::size_t i = 0; i < symbols; ++i) order[i] = i;
        // Codes are dealt out along this order, so symbols of equal length must stay in symbol
        // order, which a plain sort would not promise.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
        std::uint32_t code = 0, increment = 0;
        int lastLength = 0;
        codes_.assign(17, {});
        // Codes are counted in 16 bits from the longest, last symbol back to the shortest. Lengths
        // {2, 1, 3, 3} give symbol 3 the code 000, symbol 2 001, symbol 0 01 and symbol 1 the
        // single bit 1.
        for (std::size_t k = symbols; k-- > 0;) {
            const std::size_t symbol = order[k];
            code += increment;
            if (lengths[symbol] != lastLength) {
                lastLength = lengths[symbol];
                increment = 1u << (16 - lastLength);
            }
            codes_[static_cast<std::size_t>(lengths[symbol])].push_back({(code >> (16 - lastLength)) & 0xFFFF, symbol});
        }
        // The binary search in decode needs each length's codes in ascending order.
        for (auto& level : codes_) std::sort(level.begin(), level.end());
    }
    std::uint32_t decode(BitInput& in) const {
        std::uint32_t code = 0;
        for (std::size_t length = 1; length <= 16; ++length) {
            // The first bit read is the code's highest, the other way round from the numbers that
            // bits gives. Hence the code is read one bit at a time.
            code = (code << 1) | in.bits(1);
            const auto& level = codes_[length];
            const auto it =
                std::lower_bound(level.begin(), level.end(), std::pair<std::uint32_t, std::size_t>{code, 0});
            if (it != level.end() && it->first == code) return static_cast<std::uint32_t>(it->second);
        }
        broken("a code no tree holds");
    }

private:
    std::vector<std::vector<std::pair<std::uint32_t, std::size_t>>> codes_;
};

void explode(BitInput& in, Window& out, std::uint16_t flags, std::uint64_t size) {
    // The trees that follow depend on these flags: the one for literals is there only when its bit
    // is set, and the other two come after it.
    const bool bigWindow = (flags & 2) != 0, literalTree = (flags & 4) != 0;
    ShannonFano literals, lengths, distances;
    if (literalTree) literals.read(in, 256);
    lengths.read(in, 64);
    distances.read(in, 64);
    const int lowBits = bigWindow ? 7 : 6;
    const std::uint32_t shortest = literalTree ? 3 : 2;
    while (out.written() < size) {
        if (in.bits(1) == 1) {
            out.put(static_cast<char>(literalTree ? literals.decode(in) : in.bits(8)));
            continue;
        }
        const std::uint32_t low = in.bits(lowBits);
        // The tree gives the upper six bits of the distance and the plain bits the lower ones. In
        // the big window the farthest is ((63 << 7) | 127) + 1 = 8192, just the size of the ring.
        const std::uint64_t distance = ((static_cast<std::uint64_t>(distances.decode(in)) << lowBits) | low) + 1;
        std::uint64_t length = lengths.decode(in);
        // 63 is the mark that eight more bits are added. With an extra 10 and a literal tree the
        // copy is 63 + 10 + 3 = 76 bytes long.
        if (length == 63) length += in.bits(8);
        length += shortest;
        out.copy(distance, std::min<std::uint64_t>(length, size - out.written()), false);
    }
}

// ---- Deflate64: deflate with a 64 KB window, a 16-bit length extension and two more distances.

class Huffman {
public:
    // Canonical codes need no stored code values: the number of codes of each length and the
    // symbols sorted by length, then by value, are enough for decode. A symbol of length 0 gets no
    // code.
    void build(const std::vector<int>& lengths) {
        counts_.assign(16, 0);
        symbols_.clear();
        for (int length : lengths) ++counts_[static_cast<std::size_t>(length)];
        counts_[0] = 0;
        for (int length = 1; length < 16; ++length) {
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == length) symbols_.push_back(static_cast<int>(s));
            }
        }
    }
    int decode(BitInput& in) const {
        // first is the lowest code of the current length and index the place of its symbol. With
        // lengths {2, 1, 3, 3} the symbols lie as 1, 0, 2, 3; the bits 110 pass first = 0 and 2,
        // then meet first = 6 at index 2, which is symbol 2.
        int code = 0, first = 0, index = 0;
        for (std::size_t length = 1; length < 16; ++length) {
            code |= static_cast<int>(in.bits(1));
            const int count = counts_[length];
            if (code - count < first) return symbols_[static_cast<std::size_t>(index + (code - first))];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        broken("a code no table holds");
    }

private:
    std::vector<int> counts_;
    std::vector<int> symbols_;
};

// Indexed by the symbol less 257. The last entry starts again at 3 but has 16 extra bits, so it
// covers lengths from 3 to 65538.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// The last entry with its 14 extra bits reaches 49153 + 16383 = 65536, the whole of the window.
constexpr std::array<int, 32> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                               49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                               2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<int, 32> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

void inflateCodes(BitInput& in, Window& out, const Huffman& literals, const Huffman& distances) {
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 256) {
            out.put(static_cast<char>(symbol));
        } else if (symbol == 256) {
            return;
        } else {
            const auto l = static_cast<std::size_t>(symbol - 257);
            if (l >= kLengthBase.size()) broken("a length code beyond the table");
            // The reads must keep this order: the length's extra bits, the distance code, then the
            // distance's extra bits. Symbol 266 has base 13 and one extra bit, so it means 13 or
            // 14 bytes.
            const std::uint64_t length = static_cast<std::uint64_t>(kLengthBase[l]) + in.bits(kLengthExtra[l]);
            const auto d = static_cast<std::size_t>(distances.decode(in));
            if (d >= kDistanceBase.size()) broken("a distance code beyond the table");
            // Unlike Reduce and Implode, a distance from before the first byte is an error here.
            out.copy(static_cast<std::uint64_t>(kDistanceBase[d]) + in.bits(kDistanceExtra[d]), length, true);
        }
    }
}

void readDynamicTables(BitInput& in, Huffman& literals, Huffman& distances) {
    static constexpr std::array<int, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const std::uint32_t literalCount = in.bits(5) + 257, distanceCount = in.bits(5) + 1, codeCount = in.bits(4) + 4;
    // Lengths beyond codeCount are not in the data and stay 0, which leaves their symbols without
    // a code.
    std::vector<int> codeLengths(19, 0);
    for (std::uint32_t i = 0; i < codeCount; ++i)
        codeLengths[static_cast<std::size_t>(kOrder[i])] = static_cast<int>(in.bits(3));
    Huffman lengthCode;
    lengthCode.build(codeLengths);
    std::vector<int> lengths;
    // The lengths of both tables form one sequence, and a repeat may run from the literals into
    // the distances, so they are parted only when all are read.
    while (lengths.size() < literalCount + distanceCount) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 16) {
            lengths.push_back(symbol);
            continue;
        }
        int repeat = 0, value = 0;
        if (symbol == 16) {
            if (lengths.empty()) broken("a repeat with nothing before it");
            value = lengths.back();
            repeat = 3 + static_cast<int>(in.bits(2));
        } else {
            // Both repeat zeros, 17 for 3 to 10 symbols and 18 for 11 to 138.
            repeat = symbol == 17 ? 3 + static_cast<int>(in.bits(3)) : 11 + static_cast<int>(in.bits(7));
        }
        lengths.insert(lengths.end(), static_cast<std::size_t>(repeat), value);
    }
    // A repeat near the end can add more lengths than the two tables hold.
    if (lengths.size() != literalCount + distanceCount) broken("code lengths overrun their tables");
    literals.build({lengths.begin(), lengths.begin() + literalCount});
    distances.build({lengths.begin() + literalCount, lengths.end()});
}

void inflate64(BitInput& in, Window& out) {
    for (bool last = false; !last;) {
        last = in.bits(1) == 1;
        const std::uint32_t type = in.bits(2);
        if (type == 0) {
            // A stored block's length starts at a byte boundary, after whatever bits the block's
            // header left over.
            in.toByte();
            const std::uint32_t length = in.bits(16), check = in.bits(16);
            // The length is stored twice, the second time with its bits inverted: 5 goes with
            // 0xFFFA.
            if ((length ^ 0xFFFF) != check) broken("a stored block's length");
            for (std::uint32_t i = 0; i < length; ++i) out.put(static_cast<char>(in.bits(8)));
        } else if (type == 1) {
            // The fixed codes are given by their lengths alone: 8 bits for 0 to 143, 9 to 255, 7
            // to 279, and 8 again to 287. Symbols 286 and 287 have codes, but inflateCodes refuses
            // them.
            std::vector<int> fixed(288, 8);
            std::fill(fixed.begin() + 144, fixed.begin() + 256, 9);
            std::fill(fixed.begin() + 256, fixed.begin() + 280, 7);
            Huffman literals, distances;
            literals.build(fixed);
            distances.build(std::vector<int>(32, 5));
            inflateCodes(in, out, literals, distances);
        } else if (type == 2) {
            Huffman literals, distances;
            readDynamicTables(in, literals, distances);
            inflateCodes(in, out, literals, distances);
        } else {
            broken("a block of an unknown type");
        }
    }
}

}  // namespace

// These are the methods that the switch in decodeOldZipMethod handles, so a change to one needs
// the other.
bool isOldZipMethod(std::uint16_t method) { return (method >= 1 && method <= 6) || method == 9; }

void decodeOldZipMethod(std::uint16_t method, std::uint16_t flags, std::uint64_t plainSize, const PackedInput& input,
                        const PlainOutput& output) {
    BitInput in(input);
    // Deflate64 needs the 64 KB ring; 8 KB covers the farthest copies of Implode, and those of
    // Reduce, which reach back 4096 bytes at most.
    Window out(method == 9 ? 1 << 16 : 1 << 13, output);
    switch (method) {
    case 1: unshrink(in, out); break;
    case 2:
    case 3:
    case 4:
    // Methods 2 to 5 are the same scheme with the factors 1 to 4.
    case 5: unreduce(in, out, method - 1, plainSize); break;
    case 6: explode(in, out, flags, plainSize); break;
    case 9: inflate64(in, out); break;
    default: throw ArchiveProblem("method " + std::to_string(method) + " is not one of PKZIP 1's");
    }
    // Hands on what was written since the ring was last full; a member smaller than the window is
    // delivered here in whole.
    out.flush();
}

}  // namespace zeph::collection
