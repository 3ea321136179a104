#include "utility/catalogue_file.hpp"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "utility/atomic_replace.hpp"
#include "utility/collection_lock.hpp"
#include "utility/dos_error.hpp"
#include "utility/text.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zeph {
namespace {

constexpr std::size_t kHeadBytes = kDescriptionColumn - 1 + kDescriptionWidth;  // up to column 98
// A block is read with this much of the next one: the first 98 bytes of a line that starts
// right after the block's last line end.
constexpr std::size_t kLookahead = kHeadBytes + 2;
constexpr std::size_t kPage = 4096;
constexpr std::uint64_t kMinPartBytes = std::uint64_t{4} << 20;
constexpr unsigned kMostParts = 8;
constexpr const char* kScratchName = "TEMP.DAT";

struct FreeBuffer {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char[], FreeBuffer>;

// Page-aligned, with a page in front: the kernel copies fastest into memory aligned as the file
// offset it reads from is.
Buffer pageAligned(std::size_t bytes) {
    void* p = std::aligned_alloc(kPage, (bytes + 2 * kPage - 1) / kPage * kPage);
    if (p == nullptr) throw std::bad_alloc();
    return Buffer(static_cast<char*>(p));
}

// As many bytes as there are, up to size: fewer only at the end of the file.
ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// What the picker needs of a line from its first bytes: its mark, the width of its shown
// description (trimmed, cut to 70) and that description's first character.
struct Head {
    std::uint8_t flags = 0;
    char first = '\0';
    int shown = 0;
};

Head headOf(const char* line, const char* limit) {
    const std::size_t room = std::min<std::size_t>(kHeadBytes, static_cast<std::size_t>(limit - line));
    const void* lf = std::memchr(line, '\n', room);
    const std::size_t beforeLf = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - line) : room;
    const void* cr = std::memchr(line, '\r', beforeLf);
    const std::size_t length = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - line) : beforeLf;
    Head head;
    if (length >= kMarkColumn && line[kMarkColumn - 1] == '*') head.flags = CatalogueIndex::kMarked;
    if (length < kDescriptionColumn) return head;
    const char* description = line + kDescriptionColumn - 1;
    std::size_t shown = length - (kDescriptionColumn - 1);
    while (shown > 0 && description[shown - 1] == ' ') --shown;
    shown = std::min(shown, kShownDescription);
    std::size_t at = 0;
    while (at < shown && description[at] == ' ') ++at;
    head.first = at < shown ? description[at] : '\0';
    head.shown = static_cast<int>(shown);
    return head;
}

// The lines all parts have found so far, against the most an index holds: a file of nothing but
// line ends must not take gigabytes before it is found to be no catalogue.
struct LineBudget {
    std::atomic<std::uint64_t> found{0};
    std::uint64_t most = 0;
    bool spent() const { return found.load(std::memory_order_relaxed) > most; }
};

// Finds the line ends of one part of the file, block by block. A CR followed by LF is one line
// end, found at the CR; the LF after it is passed over.
class PartScanner {
public:
    PartScanner(int fd, std::uint64_t from, std::uint64_t to, std::size_t blockBytes, LineBudget& budget)
        : fd_(fd),
          from_(from),
          to_(to),
          blockBytes_(blockBytes),
          budget_(budget),
          buffer_(pageAligned(blockBytes + kLookahead)) {
        part_.base = from;
        const std::size_t guess = static_cast<std::size_t>(std::min((to - from) / 200 + 16, budget.most + 1));
        part_.next.reserve(guess);
        part_.flags.reserve(guess);
        part_.first.reserve(guess);
    }

    // The part; firstHead, when given, gets the head of the line at the part's first byte.
    CatalogueIndex::Part scan(Head* firstHead);

private:
    char* data() { return buffer_.get() + kPage; }
    bool readBlock(std::uint64_t at, std::size_t size, std::size_t& got);
    void scanBlock(std::uint64_t at, std::size_t size, std::size_t got);
    void lineEndAt(std::size_t i, std::size_t got);
    void record(std::size_t next, std::uint8_t flags, std::size_t got);

    const int fd_;
    const std::uint64_t from_, to_;
    const std::size_t blockBytes_;
    LineBudget& budget_;
    Buffer buffer_;
    std::uint64_t blockStart_ = 0;
    bool haveLast_ = false;
    CatalogueIndex::Part part_;
};

CatalogueIndex::Part PartScanner::scan(Head* firstHead) {
    // The byte before the part tells whether an LF at its start ends a line of its own.
    data()[-1] = '\0';
    if (from_ > 0 && readAt(fd_, data() - 1, 1, from_ - 1) < 0) throwHostFailure(errno, "cannot read the catalogue");
    for (std::uint64_t at = from_; at < to_; at += blockBytes_) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes_, to_ - at));
        std::size_t got = 0;
        const bool whole = readBlock(at, size, got);
        if (at == from_ && firstHead != nullptr) *firstHead = headOf(data(), data() + got);
        const std::size_t before = part_.next.size();
        scanBlock(at, size, got);
        budget_.found.fetch_add(part_.next.size() - before, std::memory_order_relaxed);
        if (budget_.spent()) break;
        if (!whole) {
            part_.cutShort = true;
            break;
        }
        data()[-1] = data()[size - 1];
    }
    return std::move(part_);
}

// False when the file ended inside the block.
bool PartScanner::readBlock(std::uint64_t at, std::size_t size, std::size_t& got) {
    const ssize_t n = readAt(fd_, data(), size + kLookahead, at);
    if (n < 0) throwHostFailure(errno, "cannot read the catalogue");
    got = static_cast<std::size_t>(n);
    return got >= size;
}

void PartScanner::scanBlock(std::uint64_t at, std::size_t size, std::size_t got) {
    blockStart_ = at;
    const std::size_t end = std::min(size, got);
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= end; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data() + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
        for (; mask != 0; mask &= mask - 1) lineEndAt(i + static_cast<std::size_t>(__builtin_ctz(mask)), got);
    }
#endif
    for (; i < end; ++i) {
        if (data()[i] == '\n' || data()[i] == '\r') lineEndAt(i, got);
    }
}

void PartScanner::lineEndAt(std::size_t i, std::size_t got) {
    const char* d = data();
    if (d[i] == '\n') {
        // data()[-1] is the byte before the block.
        if (d[static_cast<std::ptrdiff_t>(i) - 1] != '\r') record(i + 1, 0, got);
    } else if (i + 1 < got && d[i + 1] == '\n') {
        record(i + 2, CatalogueIndex::kCrLf, got);
    } else {
        record(i + 1, 0, got);
    }
}

void PartScanner::record(std::size_t next, std::uint8_t flags, std::size_t got) {
    if (haveLast_) part_.longestButLast = std::max(part_.longestButLast, part_.lastShown);
    const Head head = next < got ? headOf(data() + next, data() + got) : Head{};
    part_.next.push_back(static_cast<std::uint32_t>(blockStart_ + next - part_.base));
    part_.flags.push_back(static_cast<std::uint8_t>(flags | head.flags));
    part_.first.push_back(head.first);
    part_.lastShown = head.shown;
    haveLast_ = true;
}

// The processors this process may run on, which a taskset or a container may make fewer than the
// machine's.
unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned partsFor(std::uint64_t size, const CatalogueLoad& load) {
    if (load.parts != 0) return load.parts;
    const unsigned processors = std::min(usableProcessors(), kMostParts);
    return static_cast<unsigned>(std::clamp<std::uint64_t>(size / kMinPartBytes, 1, processors));
}

// The parts' bounds: whole blocks, and none larger than a 32-bit offset can reach.
std::vector<std::uint64_t> partBounds(std::uint64_t size, unsigned parts, std::size_t blockBytes) {
    constexpr std::uint64_t kLargestPart = std::uint64_t{1} << 31;
    const std::uint64_t blocks = (size + blockBytes - 1) / blockBytes;
    const std::uint64_t fewest = (size + kLargestPart - 1) / kLargestPart;
    const std::uint64_t n =
        std::clamp<std::uint64_t>(std::max<std::uint64_t>(parts, fewest), 1, std::max<std::uint64_t>(blocks, 1));
    std::vector<std::uint64_t> bounds;
    for (std::uint64_t k = 0; k <= n; ++k) bounds.push_back(std::min(size, blocks * k / n * blockBytes));
    return bounds;
}

std::vector<CatalogueIndex::Part> scanParts(int fd, std::uint64_t size, const CatalogueLoad& load, Head& firstHead,
                                            LineBudget& budget) {
    const std::size_t blockBytes = std::max<std::size_t>(load.blockBytes, 1);
    const std::vector<std::uint64_t> bounds = partBounds(size, partsFor(size, load), blockBytes);
    const std::size_t n = bounds.size() - 1;
    std::vector<CatalogueIndex::Part> parts(n);
    std::vector<std::exception_ptr> failures(n);
    auto scanPart = [&](std::size_t k) {
        try {
            parts[k] =
                PartScanner(fd, bounds[k], bounds[k + 1], blockBytes, budget).scan(k == 0 ? &firstHead : nullptr);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < n; ++k) {
        try {
            workers.emplace_back(scanPart, k);
        } catch (const std::system_error&) {
            scanPart(k);  // no thread to be had: read here
        }
    }
    scanPart(0);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    return parts;
}

}  // namespace

CatalogueIndex::CatalogueIndex(const DosDisk& disk, const std::string& name, CatalogueLoad load)
    : file_(disk.openForReading(name)) {
    struct stat st {};
    if (::fstat(file_.fd(), &st) != 0) throwHostFailure(errno, "cannot read " + name);
    Head firstHead;
    LineBudget budget;
    budget.most = load.mostLines;
    std::vector<Part> parts = scanParts(file_.fd(), static_cast<std::uint64_t>(st.st_size), load, firstHead, budget);
    if (budget.spent()) {
        throw DosFailure(
            DosError::TooManyFiles,
            name + " holds more than " + std::to_string(load.mostLines) + " lines: it is no catalogue zeph can show");
    }
    firstLine_ = {firstHead.flags, firstHead.first};
    join(std::move(parts));
    if (count_ > 0) longest_ = std::max(longest_, firstHead.shown);
}

// The parts in order, up to the first that the file's end cut short. The line after the last
// entry is no entry: its width does not count.
void CatalogueIndex::join(std::vector<Part> parts) {
    for (Part& part : parts) {
        const bool last = part.cutShort;
        parts_.push_back(std::move(part));
        if (last) break;
    }
    std::size_t lastWithEntries = parts_.size();
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        before_.push_back(count_);
        count_ += static_cast<int>(parts_[k].next.size());
        if (!parts_[k].next.empty()) lastWithEntries = k;
    }
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        if (parts_[k].next.empty()) continue;
        longest_ = std::max(longest_, parts_[k].longestButLast);
        if (k != lastWithEntries) longest_ = std::max(longest_, parts_[k].lastShown);
    }
}

std::size_t CatalogueIndex::partOf(int entry) const {
    // The last part whose entries start before this one.
    const auto after = std::upper_bound(before_.begin(), before_.end(), entry - 1);
    return static_cast<std::size_t>(after - before_.begin()) - 1;
}

std::uint64_t CatalogueIndex::nextStart(int entry) const {
    const std::size_t k = partOf(entry);
    return parts_[k].base + parts_[k].next[static_cast<std::size_t>(entry - before_[k] - 1)];
}

CatalogueIndex::LineInfo CatalogueIndex::infoOf(int number) const {
    if (number == 1) return firstLine_;
    const std::size_t k = partOf(number - 1);
    const std::size_t i = static_cast<std::size_t>(number - 1 - before_[k] - 1);
    return {static_cast<std::uint8_t>(parts_[k].flags[i] & kMarked), parts_[k].first[i]};
}

void CatalogueIndex::copyPlayed(std::vector<std::int16_t>& marks) const {
    marks.resize(static_cast<std::size_t>(count_) + 1);
    if (count_ == 0) return;
    marks[1] = (firstLine_.flags & kMarked) != 0;
    std::size_t line = 2;
    for (const Part& part : parts_) {
        for (std::uint8_t flags : part.flags) {
            if (line > static_cast<std::size_t>(count_)) return;  // the line after the last is none
            marks[line++] = (flags & kMarked) != 0;
        }
    }
}

std::uint64_t CatalogueIndex::length(int number) const {
    const std::size_t k = partOf(number);
    const bool crLf = (parts_[k].flags[static_cast<std::size_t>(number - before_[k] - 1)] & kCrLf) != 0;
    return nextStart(number) - (crLf ? 2 : 1) - start(number);
}

std::string CatalogueIndex::line(int number) const {
    std::string text(std::min<std::uint64_t>(length(number), kMostLineBytes), '\0');
    const ssize_t got = readAt(file_.fd(), text.data(), text.size(), start(number));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::string CatalogueIndex::description(int number) const {
    const std::uint64_t available = length(number);
    if (available < kDescriptionColumn) return {};
    char buffer[kDescriptionWidth];
    const std::size_t wanted = std::min<std::uint64_t>(kDescriptionWidth, available - (kDescriptionColumn - 1));
    const ssize_t got = readAt(file_.fd(), buffer, wanted, start(number) + kDescriptionColumn - 1);
    if (got <= 0) return {};
    std::string description = trimRight(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (description.size() > kShownDescription) description.resize(kShownDescription);
    return description;
}

namespace {

constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

// Bytes from..to of the file to the sink in large pieces, each read into memory aligned as its
// file offset is, so that the new file is written as fast as the floor of a plain write.
void copyBytes(int fd, std::uint64_t from, std::uint64_t to, char* buffer, const ContentSink& sink) {
    while (from < to) {
        const std::size_t skew = static_cast<std::size_t>(from % kPage);
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kCopyBlock - skew));
        const ssize_t got = readAt(fd, buffer + skew, size, from);
        if (got < 0) throwHostFailure(errno, "cannot read the catalogue");
        if (static_cast<std::size_t>(got) < size) throw DosFailure(DosError::InputPastEnd, "the catalogue got shorter");
        sink(std::string_view(buffer + skew, size));
        from += size;
    }
}

}  // namespace

namespace {

// Which line a line is, whatever its mark and description: its archive name and what follows the
// description (the file names, and the add-on's folder and file).
std::string lineKey(std::string_view line) {
    constexpr std::size_t kAfterDescription = kDescriptionColumn - 1 + kDescriptionWidth;
    std::string key = trimRight(line.substr(0, std::min(line.size(), kMarkColumn - 1)));
    key += '\n';
    if (line.size() > kAfterDescription) key += trimRight(line.substr(kAfterDescription, kMostLineBytes));
    return key;
}

struct LineSpan {
    std::uint64_t start = 0, length = 0;
};

// The first line of the file with this key, read through the buffer; as the index reads lines:
// CR LF, LF or CR ends one, and a last line without an end is none.
std::optional<LineSpan> findLine(int fd, std::uint64_t size, const std::string& key, char* buffer) {
    std::string head;
    std::uint64_t lineStart = 0;
    bool afterCr = false;
    for (std::uint64_t at = 0; at < size;) {
        const ssize_t got =
            readAt(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, size - at)), at);
        if (got < 0) throwHostFailure(errno, "cannot read the catalogue");
        if (got == 0) break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            const char c = buffer[i];
            const std::uint64_t position = at + i;
            if (afterCr && c == '\n') {
                afterCr = false;
                lineStart = position + 1;
                continue;
            }
            afterCr = c == '\r';
            if (c != '\r' && c != '\n') {
                if (head.size() < kMostLineBytes) head += c;
                continue;
            }
            if (lineKey(head) == key) return LineSpan{lineStart, position - lineStart};
            head.clear();
            lineStart = position + 1;
        }
        at += static_cast<std::uint64_t>(got);
    }
    return std::nullopt;
}

bool sameContents(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
        a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

void markCatalogueLine(const DosDisk& disk, const std::string& name, CatalogueIndex& index, int number) {
    const std::filesystem::path catalogue = disk.resolve(name);
    const std::string key = lineKey(index.line(number));
    const CollectionLock lock(catalogue.parent_path());
    // The catalogue as it is now: a rebuild or another zeph may have replaced it since it was shown.
    HostFile current = disk.openForReading(name);
    struct stat now {
    }, shown{};
    if (::fstat(current.fd(), &now) != 0 || ::fstat(index.fd(), &shown) != 0) {
        throwHostFailure(errno, "cannot read " + catalogue.string());
    }
    const auto size = static_cast<std::uint64_t>(now.st_size);
    const Buffer buffer = pageAligned(kCopyBlock);
    std::optional<LineSpan> span;
    if (sameContents(now, shown) && index.start(number) + index.length(number) <= size) {
        span = LineSpan{index.start(number), index.length(number)};
    } else {
        span = findLine(current.fd(), size, key, buffer.get());
    }
    if (!span) {
        // The line is gone: nothing to mark, and nothing else is changed.
        index.releaseFile();
        return;
    }
    struct CloseLater {
        HostFile& file;
        ~CloseLater() { closeInBackground(std::move(file)); }
    } closeLater{current};
    replaceAtomically(catalogue, disk.resolve(kScratchName), now.st_mode & 0777, [&](const ContentSink& sink) {
        // Column 13 of the line, or its end when it is shorter.
        const std::uint64_t at = span->start + std::min<std::uint64_t>(span->length, kMarkColumn - 1);
        copyBytes(current.fd(), 0, at, buffer.get(), sink);
        sink(span->length >= kMarkColumn ? std::string("*") : std::string(kMarkColumn - 1 - span->length, ' ') + "*");
        copyBytes(current.fd(), span->length >= kMarkColumn ? at + 1 : at, size, buffer.get(), sink);
    });
    index.releaseFile();
}

}  // namespace zeph
