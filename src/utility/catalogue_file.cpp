#include "utility/catalogue_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "utility/dos_error.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kHeadBytes = kDescriptionColumn - 1 + kDescriptionWidth;  // up to column 98
constexpr const char* kScratchName = "TEMP.DAT";

ssize_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Finds the lines in the bytes of a file handed over chunk by chunk, handing each line's start,
// length and first 98 bytes to a visitor. A CR LF split between two chunks is one line end.
class LineScanner {
public:
    LineScanner() { head_.reserve(kHeadBytes); }

    template <typename Visitor>
    void chunk(const char* data, std::size_t size, Visitor& visit) {
        const char* const end = data + size;
        const char* p = data;
        if (skipLineFeed_ && *p == '\n') {
            ++p;
            lineStart_ = offset_ + 1;
        }
        skipLineFeed_ = false;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>((lf ? lf : end) - p)));
            const char* stop = cr ? cr : lf;
            keepHead(p, stop ? stop : end);
            if (stop == nullptr) break;  // the line goes on in the next chunk
            visit(lineStart_, offset_ + static_cast<std::uint64_t>(stop - data) - lineStart_, head_);
            head_.clear();
            p = endOfLineEnd(stop, end);
            lineStart_ = offset_ + static_cast<std::uint64_t>(p - data);
        }
        offset_ += size;
    }

private:
    void keepHead(const char* from, const char* to) {
        if (head_.size() >= kHeadBytes) return;
        head_.append(from, std::min<std::size_t>(kHeadBytes - head_.size(), static_cast<std::size_t>(to - from)));
    }
    // Past the line end at stop: CR LF is one, and a CR at the chunk's end may have its LF next.
    const char* endOfLineEnd(const char* stop, const char* end) {
        const char* p = stop + 1;
        if (*stop != '\r') return p;
        if (p < end && *p == '\n') return p + 1;
        if (p == end) skipLineFeed_ = true;
        return p;
    }

    std::string head_;
    std::uint64_t offset_ = 0;  // of the chunk's first byte in the file
    std::uint64_t lineStart_ = 0;
    bool skipLineFeed_ = false;  // the last chunk ended on CR
};

// Walks the lines of a file through a fixed buffer.
template <typename Visitor>
void scanLines(int fd, const std::string& what, Visitor&& visit) {
    std::vector<char> buffer(kChunk);
    LineScanner scanner;
    for (;;) {
        const ssize_t got = readSome(fd, buffer.data(), buffer.size());
        if (got < 0) throwHostFailure(errno, "cannot read " + what);
        if (got == 0) break;
        scanner.chunk(buffer.data(), static_cast<std::size_t>(got), visit);
    }
}

void copyRange(int from, int to, std::uint64_t start, std::uint64_t length, const std::string& what) {
    loff_t in = static_cast<loff_t>(start);
    while (length > 0) {
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, length, 0);
        if (n > 0) {
            length -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) throw DosFailure(DosError::InputPastEnd, what + " ended early");
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            throwHostFailure(errno, "cannot write " + what);
        }
        // A file system that cannot copy in the kernel: through a buffer.
        std::vector<char> buffer(kChunk);
        while (length > 0) {
            const ssize_t got = ::pread(from, buffer.data(), std::min<std::uint64_t>(length, kChunk), in);
            if (got <= 0) throwHostFailure(got < 0 ? errno : EIO, "cannot read for " + what);
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) throwHostFailure(errno, "cannot write " + what);
                done += put;
            }
            in += got;
            length -= static_cast<std::uint64_t>(got);
        }
    }
}

void writeBytes(int fd, std::string_view bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throwHostFailure(errno, "cannot write " + what);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

CatalogueIndex::CatalogueIndex(const DosDisk& disk, const std::string& name) : file_(disk.openForReading(name)) {
    struct stat st {};
    if (::fstat(file_.fd(), &st) == 0) {
        const std::size_t guess = static_cast<std::size_t>(st.st_size / 200 + 16);
        starts_.reserve(guess);
        lengths_.reserve(guess);
        first_.reserve(guess);
        marked_.reserve(guess);
    }
    scanLines(file_.fd(), name, [this](std::uint64_t start, std::uint64_t length, const std::string& head) {
        addLine(start, length, head);
    });
}

void CatalogueIndex::addLine(std::uint64_t start, std::uint64_t length, const std::string& head) {
    starts_.push_back(start);
    lengths_.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX)));
    marked_.push_back(head.size() >= kMarkColumn && head[kMarkColumn - 1] == '*');
    // The shown description without building it: its trimmed, cut length and first character.
    std::string_view description;
    if (head.size() >= kDescriptionColumn) description = std::string_view(head).substr(kDescriptionColumn - 1);
    std::size_t shown = description.size();
    while (shown > 0 && description[shown - 1] == ' ') --shown;
    shown = std::min(shown, kShownDescription);
    std::size_t at = 0;
    while (at < shown && description[at] == ' ') ++at;
    first_.push_back(at < shown ? description[at] : '\0');
    longest_ = std::max(longest_, static_cast<int>(shown));
}

std::string CatalogueIndex::line(int number) const {
    std::string text(length(number), '\0');
    const ssize_t got = ::pread(file_.fd(), text.data(), text.size(), static_cast<off_t>(start(number)));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::string CatalogueIndex::description(int number) const {
    const std::uint32_t available = length(number);
    if (available < kDescriptionColumn) return {};
    char buffer[kDescriptionWidth];
    const std::size_t wanted = std::min<std::size_t>(kDescriptionWidth, available - (kDescriptionColumn - 1));
    const ssize_t got = ::pread(file_.fd(), buffer, wanted, static_cast<off_t>(start(number) + kDescriptionColumn - 1));
    if (got <= 0) return {};
    std::string description = trimRight(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (description.size() > kShownDescription) description.resize(kShownDescription);
    return description;
}

void markCatalogueLine(const DosDisk& disk, const std::string& name, const CatalogueIndex& index, int number) {
    const std::filesystem::path catalogue = disk.resolve(name);
    const std::filesystem::path scratch = disk.resolve(kScratchName);
    const CollectionLock lock(catalogue.parent_path());
    struct stat st {};
    if (::fstat(index.fd(), &st) != 0) throwHostFailure(errno, "cannot read " + catalogue.string());
    HostFile out = createScratch(scratch, st.st_mode & 07777);
    if (::fchmod(out.fd(), st.st_mode & 07777) != 0) throwHostFailure(errno, "cannot set mode of " + scratch.string());
    try {
        const std::uint64_t start = index.start(number);
        const std::uint64_t length = index.length(number);
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        if (length >= kMarkColumn) {
            const std::uint64_t mark = start + kMarkColumn - 1;
            copyRange(index.fd(), out.fd(), 0, mark, scratch.string());
            writeBytes(out.fd(), "*", scratch.string());
            copyRange(index.fd(), out.fd(), mark + 1, size - mark - 1, scratch.string());
        } else {
            const std::uint64_t lineEnd = start + length;
            copyRange(index.fd(), out.fd(), 0, lineEnd, scratch.string());
            writeBytes(out.fd(), std::string(kMarkColumn - 1 - length, ' ') + "*", scratch.string());
            copyRange(index.fd(), out.fd(), lineEnd, size - lineEnd, scratch.string());
        }
        if (::fsync(out.fd()) != 0) throwHostFailure(errno, "cannot flush " + scratch.string());
        if (::close(out.release()) != 0) throwHostFailure(errno, "cannot close " + scratch.string());
        if (::rename(scratch.c_str(), catalogue.c_str()) != 0) throwHostFailure(errno, "cannot replace " + catalogue.string());
    } catch (...) {
        ::unlink(scratch.c_str());
        throw;
    }
    HostFile folder(::open(catalogue.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() >= 0) ::fsync(folder.fd());
}

std::string readCatalogueLine(const DosDisk& disk, const std::string& name, int number) {
    HostFile file = disk.openForReading(name);
    int seen = 0;
    std::uint64_t wantedStart = 0, wantedLength = 0;
    bool found = false;
    scanLines(file.fd(), name, [&](std::uint64_t start, std::uint64_t length, const std::string&) {
        if (++seen == number) {
            wantedStart = start;
            wantedLength = length;
            found = true;
        }
    });
    if (!found) throw DosFailure(DosError::InputPastEnd, name + " has no line " + std::to_string(number));
    std::string text(wantedLength, '\0');
    const ssize_t got = ::pread(file.fd(), text.data(), text.size(), static_cast<off_t>(wantedStart));
    if (got < 0) throwHostFailure(errno, "cannot read " + name);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

}  // namespace zeph
