#include "utility/catalogue_search.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "utility/catalogue_line.hpp"
#include "utility/cp437.hpp"
#include "utility/dos_error.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zeph {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kDescriptionStart = kDescriptionColumn - 1;               // from the line's start
constexpr std::size_t kDescriptionEnd = kDescriptionStart + kDescriptionWidth;  // column 98's end
// What is kept of a line that a block leaves unended: all a hit may give, and its end's CR.
constexpr std::size_t kMostCarried = kMostLineBytes + 1;

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Each byte as the search compares it. The accented letters' base letters are the ones the
// screen shows on a terminal without their glyphs.
const std::array<unsigned char, 256>& foldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            int to = b;
            if (b >= 0x80) {
                const auto base = static_cast<unsigned char>(narrowGlyph(static_cast<std::uint8_t>(b)).ascii);
                if ((base >= 'a' && base <= 'z') || (base >= 'A' && base <= 'Z')) to = base;
            }
            if (to >= 'A' && to <= 'Z') to += 'a' - 'A';
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(to);
        }
        return t;
    }();
    return table;
}

unsigned char folded(const unsigned char* fold, char c) { return fold[static_cast<unsigned char>(c)]; }

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) == 0xFF; }

}  // namespace

std::vector<GameCatalogue> gameCatalogues(const GameRow& game) {
    if (!game.letterGroups) return {{std::string(game.catalogue), {}, {}}};
    std::vector<GameCatalogue> list;
    list.reserve(kLetterGroups.size() + 1);
    for (std::string_view group : kLetterGroups) {
        list.push_back({letterGroupCatalogue(game, group), std::string(group), letterGroupFolder(group) + "\\"});
    }
    list.push_back(
        {combinationCatalogue(game), std::string(kCombinationFolder), std::string(kCombinationFolder) + "\\"});
    return list;
}

std::string foldedForSearch(std::string_view text) {
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char c) { return static_cast<char>(folded(foldTable().data(), c)); });
    return out;
}

std::vector<std::string> searchWords(std::string_view typed) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < typed.size();) {
        while (at < typed.size() && isBlank(typed[at])) ++at;
        std::size_t end = at;
        while (end < typed.size() && !isBlank(typed[end])) ++end;
        if (end > at) words.push_back(foldedForSearch(typed.substr(at, end - at)));
        at = end;
    }
    return words;
}

bool stillReads(const CatalogueIndex& index, const SearchHit& hit) {
    return hit.number >= 1 && hit.number <= index.count() && index.line(hit.number) == hit.line;
}

namespace {

// The line ends in d[0, n) as the catalogue's index counts them: CR LF, LF or CR ends a line.
// The range never ends between the CR and the LF of one.
std::uint64_t lineEndsIn(const char* d, std::size_t n) {
    std::uint64_t count = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
    while (i + 17 <= n) {
        // Byte counters, each -1 a line end, summed before 255 of them could wrap.
        __m128i counts = zero;
        for (int k = 0; k < 255 && i + 17 <= n; ++k, i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(here, cr));
            // The CR of a CR LF is no end of its own.
            const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(next, lf));
            counts = _mm_sub_epi8(counts, _mm_andnot_si128(pairs, ends));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < n; ++i) count += d[i] == '\n' || (d[i] == '\r' && (i + 1 == n || d[i + 1] != '\n'));
    return count;
}

// Where the next occurrence of one folded word starts. Candidates are the places where its
// first and last characters may stand, sixteen at a time; each is then compared whole.
class KeyFinder {
public:
    explicit KeyFinder(std::string word) : word_(std::move(word)) {
        first_ = classOf(static_cast<unsigned char>(word_.front()));
        last_ = classOf(static_cast<unsigned char>(word_.back()));
    }
    std::size_t size() const { return word_.size(); }
    // The first occurrence that starts at from or later and ends by end, or kNone.
    std::size_t next(const char* d, std::size_t from, std::size_t end) const;

private:
    // The bytes that fold to one character: itself, its capital (with 0x20 set), and any byte
    // from 0x80 when an accented letter folds to it, the whole comparison telling which.
    struct ByteClass {
        char folded = 0;
        char caseBit = 0;
        bool high = false;
    };
    static ByteClass classOf(unsigned char c);
    bool matchesAt(const char* d) const {
        for (std::size_t k = 0; k < word_.size(); ++k) {
            if (folded(fold_, d[k]) != static_cast<unsigned char>(word_[k])) return false;
        }
        return true;
    }
#ifdef __SSE2__
    static __m128i mayBe(__m128i bytes, const ByteClass& c) {
        const __m128i same = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(c.caseBit)), _mm_set1_epi8(c.folded));
        const __m128i high = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
        return c.high ? _mm_or_si128(same, high) : same;
    }
#endif

    const unsigned char* fold_ = foldTable().data();
    std::string word_;
    ByteClass first_, last_;
};

KeyFinder::ByteClass KeyFinder::classOf(unsigned char c) {
    ByteClass byteClass{static_cast<char>(c), static_cast<char>(c >= 'a' && c <= 'z' ? 0x20 : 0), false};
    for (int b = 0x80; b < 0x100; ++b) {
        if (b != c && foldTable()[static_cast<std::size_t>(b)] == c) byteClass.high = true;
    }
    return byteClass;
}

std::size_t KeyFinder::next(const char* d, std::size_t from, std::size_t end) const {
    const std::size_t m = word_.size();
    if (end < m) return kNone;
    const std::size_t lastStart = end - m;
    std::size_t i = from;
#ifdef __SSE2__
    // The second load ends at lastStart + m - 1 + 15 - 15 at most: inside the range.
    for (; i + 16 <= lastStart + 1; i += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + m - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(mayBe(head, first_), mayBe(tail, last_))));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (matchesAt(d + at)) return at;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (matchesAt(d + i)) return i;
    }
    return kNone;
}

// As many bytes as there are, up to size: fewer only at the end of the file.
std::size_t readFully(int fd, char* into, std::size_t size, std::uint64_t offset, const std::string& name) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throwHostFailure(errno, "cannot read " + name);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// What one search holds while it reads: the words, the buffer, the hits.
struct SearchRun {
    std::vector<std::string> words;
    KeyFinder key;
    const SearchBounds& bounds;
    std::unique_ptr<char[]> buffer;
    SearchResult result;
};

// One catalogue read block by block. Each block's whole lines are searched together: the bytes
// of an unended last line are carried to the front of the buffer, before the next block.
class CatalogueScan {
public:
    CatalogueScan(SearchRun& run, const GameCatalogue& where, int fd)
        : run_(run), where_(where), fd_(fd), d_(run.buffer.get()) {}
    void scan();

private:
    std::size_t wholeLinesEnd(std::size_t size, bool atEnd) const;
    void carry(std::size_t from, std::size_t size);
    void searchLines(std::size_t end);
    std::size_t afterCandidate(std::size_t at, std::size_t end);
    std::size_t lineStartOf(std::size_t at) const;
    std::size_t lineEndFrom(std::size_t at, std::size_t end) const;
    bool holdsEveryWord(std::size_t start, std::size_t end) const;
    void addHit(std::size_t start, std::size_t end);

    SearchRun& run_;
    const GameCatalogue& where_;
    const int fd_;
    char* const d_;
    const unsigned char* const fold_ = foldTable().data();
    bool stopped_ = false;  // nothing more is sought in this catalogue
    std::size_t carried_ = 0;
    std::size_t counted_ = 0;  // the line ends before it are in lines_
    std::uint64_t lines_ = 0;
};

void CatalogueScan::scan() {
    const std::uint64_t mostLines = CatalogueLoad{}.mostLines;
    for (std::uint64_t offset = 0; !stopped_ && lines_ <= mostLines;) {
        const std::size_t got = readFully(fd_, d_ + carried_, run_.bounds.blockBytes, offset, where_.file);
        offset += got;
        const bool atEnd = got < run_.bounds.blockBytes;
        const std::size_t size = carried_ + got;
        const std::size_t end = wholeLinesEnd(size, atEnd);
        searchLines(end);
        if (atEnd) return;  // an unended last line is no line
        carry(end, size);
    }
}

// Just after the last line end of d_[0, size) that the next block cannot make part of a CR LF.
std::size_t CatalogueScan::wholeLinesEnd(std::size_t size, bool atEnd) const {
    std::size_t end = size;
    if (!atEnd && end > 0 && d_[end - 1] == '\r') --end;
    while (end > 0 && !isLineEnd(d_[end - 1])) --end;
    return end;
}

// The unended line to the buffer's front; of a longer one, all a hit may give and its last CR.
void CatalogueScan::carry(std::size_t from, std::size_t size) {
    const std::size_t length = size - from;
    if (length <= kMostCarried) {
        std::memmove(d_, d_ + from, length);
        carried_ = length;
        return;
    }
    const bool endsInCr = d_[size - 1] == '\r';
    std::memmove(d_, d_ + from, kMostLineBytes);
    carried_ = kMostLineBytes;
    if (endsInCr) d_[carried_++] = '\r';
}

void CatalogueScan::searchLines(std::size_t end) {
    counted_ = 0;
    for (std::size_t at = 0; !stopped_;) {
        const std::size_t found = run_.key.next(d_, at, end);
        if (found == kNone) break;
        at = afterCandidate(found, end);
    }
    lines_ += lineEndsIn(d_ + counted_, end - counted_);
}

// Where to look next after the key word was found at at.
std::size_t CatalogueScan::afterCandidate(std::size_t at, std::size_t end) {
    const std::size_t start = lineStartOf(at);
    if (start == kNone) return lineEndFrom(at, end) + 1;  // past column 98: the file names
    if (at - start < kDescriptionStart) return start + kDescriptionStart;
    const std::size_t lineEnd = lineEndFrom(at, end);
    const std::size_t descriptionEnd = std::min(lineEnd, start + kDescriptionEnd);
    if (at + run_.key.size() <= descriptionEnd && holdsEveryWord(start + kDescriptionStart, descriptionEnd)) {
        addHit(start, lineEnd);
    }
    return lineEnd + 1;
}

// The start of the line that at is in, when at is within its first 98 bytes; else kNone. The
// buffer starts with a line.
std::size_t CatalogueScan::lineStartOf(std::size_t at) const {
    const std::size_t lowest = at > kDescriptionEnd ? at - kDescriptionEnd : 0;
    for (std::size_t i = at; i > lowest; --i) {
        if (isLineEnd(d_[i - 1])) return i;
    }
    return lowest == 0 ? 0 : kNone;
}

std::size_t CatalogueScan::lineEndFrom(std::size_t at, std::size_t end) const {
    while (at < end && !isLineEnd(d_[at])) ++at;
    return at;
}

bool CatalogueScan::holdsEveryWord(std::size_t start, std::size_t end) const {
    std::array<char, kDescriptionWidth> description{};
    std::transform(d_ + start, d_ + end, description.begin(),
                   [fold = fold_](char c) { return static_cast<char>(folded(fold, c)); });
    const std::string_view text(description.data(), end - start);
    return std::all_of(run_.words.begin(), run_.words.end(),
                       [&](const std::string& word) { return text.find(word) != std::string_view::npos; });
}

void CatalogueScan::addHit(std::size_t start, std::size_t end) {
    lines_ += lineEndsIn(d_ + counted_, start - counted_);
    counted_ = start;
    if (lines_ >= CatalogueLoad{}.mostLines) {
        stopped_ = true;  // the picker would refuse this catalogue: its lines cannot be picked
        return;
    }
    SearchResult& result = run_.result;
    if (result.hits.size() >= run_.bounds.mostHits) {
        result.more = true;
        stopped_ = true;
        return;
    }
    const std::size_t length = std::min(end - start, kMostLineBytes);
    result.hits.push_back({where_, static_cast<int>(lines_ + 1), std::string(d_ + start, length)});
}

// The longest word is sought first: it has the fewest false starts.
std::string keyWord(const std::vector<std::string>& words) {
    return *std::max_element(words.begin(), words.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

}  // namespace

SearchResult searchCatalogues(const DosDisk& disk, const std::vector<GameCatalogue>& catalogues, std::string_view typed,
                              const SearchBounds& bounds) {
    std::vector<std::string> words = searchWords(typed);
    if (words.empty()) return {};
    const std::size_t blockBytes = std::max<std::size_t>(bounds.blockBytes, 1);
    const SearchBounds used{bounds.mostHits, blockBytes};
    SearchRun run{
        words, KeyFinder(keyWord(words)), used, std::make_unique_for_overwrite<char[]>(kMostCarried + blockBytes), {}};
    for (const GameCatalogue& where : catalogues) {
        if (run.result.more) break;
        if (!disk.exists(where.file)) continue;
        const HostFile file = disk.openForReading(where.file);
        ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
        CatalogueScan(run, where, file.fd()).scan();
    }
    return std::move(run.result);
}

}  // namespace zeph
