#include "utility/atomic_replace.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "utility/dos_error.hpp"

namespace zeph {
namespace fs = std::filesystem;

// A link at its name is replaced by the file itself, which gets a new file's mode, not the link
// target's.
unsigned modeForReplacement(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

namespace {

constexpr const char* kScratchPrefix = ".zeph-new-";

void syncFolder(const fs::path& folder) {
    HostFile dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() >= 0) ::fsync(dir.fd());
}

}  // namespace

HostFile createScratch(const fs::path& scratch, unsigned mode) {
    // A link left in its place goes, not what it points to.
    if (::unlink(scratch.c_str()) != 0 && errno != ENOENT) failOn(scratch, "cannot remove");
    return createExclusive(scratch, mode);
}

namespace {

// The writer's number in a scratch file's name (.zeph-new-NAME.PID); 0 for a name of another kind.
pid_t scratchWriter(const std::string& entry, const std::string& prefix) {
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    for (char c : entry.substr(prefix.size())) {
        if (c < '0' || c > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Whether entry is a scratch file of name whose writer is gone (killed half-way), this process's
// own, or the one of an earlier build without the writer's number; a live writer's scratch file
// is its own business.
bool isStaleScratchOf(const std::string& entry, const std::string& name) {
    const std::string prefix = kScratchPrefix + name;
    const pid_t writer = scratchWriter(entry, prefix + ".");
    return entry == prefix || writer == ::getpid() || (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH);
}

}  // namespace

void removeStaleScratch(const fs::path& target) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(target.parent_path().c_str()), ::closedir);
    if (!dir) return;
    while (dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (isStaleScratchOf(name, target.filename().string())) ::unlinkat(::dirfd(dir.get()), name.c_str(), 0);
    }
}

namespace {

// The writer of a scratch name of any kind: the last of its dot-separated parts that is a number
// (libzip adds a random part after ours); 0 when none is.
pid_t lastWriter(const std::string& name) {
    pid_t writer = 0;
    std::size_t start = 0;
    for (std::size_t dot = name.find('.', 1); start != std::string::npos; dot = name.find('.', start)) {
        const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (const pid_t pid = scratchWriter(part, ""); pid > 0) writer = pid;
        start = dot == std::string::npos ? dot : dot + 1;
    }
    return writer;
}

}  // namespace

bool isGoneWritersScratch(const std::string& name) {
    const bool ours = name.rfind(kScratchPrefix, 0) == 0;
    const bool olderKind = !ours && !name.empty() && name.front() == '.' && name.find(".zeph-new") != std::string::npos;
    if (!ours && !olderKind) return false;
    const pid_t writer = lastWriter(name);
    return olderKind || writer == 0 || writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
}

void removeStaleScratchIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (isGoneWritersScratch(entry.path().filename().string())) fs::remove_all(entry.path(), error);
    }
}

namespace {

// Acts on each name in folder; what cannot be listed or acted on now (gone since, or not ours to
// remove), the next sweep finds.
void forEachNameNow(const HeldFolder& folder, const std::function<void(const std::string&)>& act) {
    std::vector<std::string> names;
    try {
        names = folder.names();
    } catch (const DosFailure&) {
        return;
    }
    for (const std::string& name : names) {
        try {
            act(name);
        } catch (const DosFailure&) {
            continue;
        }
    }
}

}  // namespace

void removeStaleScratchIn(const HeldFolder& folder) {
    forEachNameNow(folder, [&](const std::string& name) {
        if (isGoneWritersScratch(name)) folder.removeTree(name);
    });
}

void removeStaleScratchBelow(const HeldFolder& folder, int depth) {
    removeStaleScratchIn(folder);
    if (depth == 0) return;
    forEachNameNow(folder, [&](const std::string& name) {
        if (folder.holdsFolder(name)) removeStaleScratchBelow(folder.folder(name), depth - 1);
    });
}

std::string scratchNameFor(const std::string& name, std::string_view kind) {
    return kScratchPrefix + std::string(kind) + name + "." + std::to_string(::getpid());
}

fs::path scratchPathFor(const fs::path& target, std::string_view kind) {
    return target.parent_path() / scratchNameFor(target.filename().string(), kind);
}

HostFile createScratchIn(const fs::path& folder, std::string_view kind, fs::path& made) {
    const std::string writer = "." + std::to_string(::getpid());
    std::string pattern = (folder / (kScratchPrefix + std::string(kind) + "-XXXXXX" + writer)).string();
    // Created only where nothing is, not even a link: the name's random part is made anew.
    HostFile file(::mkostemps(pattern.data(), static_cast<int>(writer.size()), O_CLOEXEC));
    if (file.fd() < 0) failOn(pattern, "cannot create");
    made = pattern;
    return file;
}

namespace {

// write fills the scratch file; it then gets mode, is flushed and takes the target's name.
void replaceThrough(const fs::path& target, const fs::path& scratch, unsigned mode,
                    const std::function<void(const HostFile&)>& write, bool flush = true) {
    HostFile file = createScratch(scratch, mode);
    try {
        write(file);
        // The create's mode went through the umask; the replacement keeps the one asked for.
        if (::fchmod(file.fd(), static_cast<mode_t>(mode)) != 0) failOn(target, "cannot set mode of");
        if (flush && ::fsync(file.fd()) != 0) failOn(target, "cannot flush");
        if (::close(file.release()) != 0) failOn(target, "cannot close");
        if (::rename(scratch.c_str(), target.c_str()) != 0) failOn(target, "cannot replace");
    } catch (...) {
        ::unlink(scratch.c_str());
        throw;
    }
    if (flush) syncFolder(target.parent_path());
}

}  // namespace

void replaceAtomically(const fs::path& target, unsigned mode, const std::function<void(const ContentSink&)>& produce) {
    removeStaleScratch(target);
    replaceAtomically(target, scratchPathFor(target), mode, produce);
}

void replaceAtomically(const fs::path& target, const fs::path& scratch, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce) {
    replaceThrough(target, scratch, mode, [&](const HostFile& file) {
        produce([&](std::string_view piece) { writeAll(file, piece, target); });
    });
}

void copyAtomically(const fs::path& source, const fs::path& target, CopyRun run) {
    const HostFile in = openToRead(source);
    const bool single = run == CopyRun::Single;
    if (single) removeStaleScratch(target);
    replaceThrough(
        target, scratchPathFor(target), modeForReplacement(target),
        [&](const HostFile& out) { copyContents(in, out, source); }, single);
}

namespace {

void removeStaleScratch(const HeldFolder& folder, const std::string& name) {
    for (const std::string& entry : folder.names()) {
        if (isStaleScratchOf(entry, name)) ::unlinkat(folder.fd(), entry.c_str(), 0);
    }
}

void finishScratch(const HeldFolder& folder, const std::string& name, const std::string& scratch, HostFile file,
                   std::optional<unsigned> mode, bool flush) {
    const fs::path target = folder.path() / name;
    // The create's mode went through the umask; a replaced file's own bits are kept.
    if (mode && ::fchmod(file.fd(), static_cast<mode_t>(*mode)) != 0) failOn(target, "cannot set mode of");
    if (flush && ::fsync(file.fd()) != 0) failOn(target, "cannot flush");
    if (::close(file.release()) != 0) failOn(target, "cannot close");
    folder.rename(scratch, folder, name);
}

}  // namespace

void replaceInFolder(const HeldFolder& folder, const std::string& name, CopyRun run,
                     const std::function<void(const HostFile&)>& write) {
    const bool single = run == CopyRun::Single;
    const std::string scratch = scratchNameFor(name);
    if (single) removeStaleScratch(folder, name);
    // A link left at the scratch name goes, not what it points to.
    folder.remove(scratch);
    const std::optional<unsigned> mode = folder.permissionsOf(name);
    try {
        HostFile file = folder.createFile(scratch, mode.value_or(0666));
        write(file);
        finishScratch(folder, name, scratch, std::move(file), mode, single);
    } catch (...) {
        ::unlinkat(folder.fd(), scratch.c_str(), 0);
        throw;
    }
    if (single) folder.sync();
}

void copyAtomically(const fs::path& source, const HeldFolder& folder, const std::string& name, CopyRun run) {
    const HostFile in = openToRead(source);
    replaceInFolder(folder, name, run, [&](const HostFile& out) { copyContents(in, out, source); });
}

fs::path linkOnTheWay(const fs::path& folder, const fs::path& path) {
    fs::path at = folder;
    for (const fs::path& part : path.lexically_relative(folder)) {
        if (part == "." || part.empty()) continue;
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return at;
    }
    return {};
}

}  // namespace zeph
