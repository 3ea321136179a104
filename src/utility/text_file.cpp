/*
 * Reads a regular file into memory under a size limit and, separately, judges whether bytes look
 * like text. The size is checked before the buffer is allocated and again after reading. Failure
 * or excess gives no value, while an empty file gives an empty string.
 */
#include "utility/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "utility/dos_disk.hpp"

namespace zeph {

std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t limit) {
    const HostFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the one read.
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(st.st_size) > limit) return std::nullopt;
    // Read to one byte past the limit: a file that grows meanwhile is still refused.
    std::string content(limit + 1, '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(file.fd(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > limit) return std::nullopt;
    content.resize(done);
    return content;
}

bool looksLikeText(std::string_view bytes) {
    std::size_t controls = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return false;
        const bool layout = byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x1a;
        if ((byte < 0x20 && !layout) || byte == 0x7f) ++controls;
    }
    // 200 bytes may hold 2 controls, 199 only 1 (2 * 100 > 199); empty input passes.
    return controls * 100 <= bytes.size();
}

}  // namespace zeph
