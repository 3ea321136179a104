#include "collection/cd_archive.hpp"
#include "collection/archive_opener.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "collection/zip_reader.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// Scratch files of one writer: a file or folder of this name is never a collection's own, and a
// run sweeps away those that a killed one left.
fs::path scratchBeside(const fs::path& target, const std::string& what = "") {
    return target.parent_path() / (".zeph-new-" + what + target.filename().string() + "." + std::to_string(::getpid()));
}

struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// A copy that shares nothing with the source but, where the file system has them, its blocks:
// a user who edits the source afterwards never changes the collection.
void cloneOrCopy(const fs::path& source, const fs::path& scratch) {
    const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) throw ArchiveProblem("cannot read " + source.string());
    const Descriptor out(::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) throw ArchiveProblem("cannot create " + scratch.string());
    if (::ioctl(out.fd, FICLONE, in.fd) == 0) return;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, std::size_t{1} << 30, 0);
        if (copied == 0) return;
        if (copied < 0) break;
    }
    // copy_file_range is not there between every pair of file systems: plain reads and writes.
    if (::ftruncate(out.fd, 0) != 0 || ::lseek(in.fd, 0, SEEK_SET) != 0)
        throw ArchiveProblem("cannot copy " + source.string());
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(in.fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 || ::write(out.fd, buffer, static_cast<std::size_t>(got)) != got) {
            throw ArchiveProblem("cannot copy " + source.string() + " to " + scratch.string());
        }
    }
}

// The members that must be unpacked to be packed again, as files in a scratch folder: libzip
// then deflates them from disk, so no member is ever held whole.
class Unpacked {
public:
    explicit Unpacked(const fs::path& folder) : folder_(folder) { fs::create_directory(folder_); }
    ~Unpacked() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Unpacked(const Unpacked&) = delete;
    Unpacked& operator=(const Unpacked&) = delete;

    // Streams the members into files named by their index.
    void unpack(const LevelArchive& archive, const std::vector<std::uint64_t>& wanted) {
        std::ofstream out;
        MemberSink sink;
        sink.data = [&](const ArchiveMember& m, std::string_view piece) {
            if (!out.is_open()) out.open(fileOf(m.index), std::ios::binary | std::ios::trunc);
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        };
        sink.done = [&](const ArchiveMember& m) {
            if (!out.is_open()) out.open(fileOf(m.index), std::ios::binary | std::ios::trunc);
            out.close();
            if (out.fail()) throw ArchiveProblem("cannot write a scratch copy of " + m.name);
            out.clear();
        };
        archive.stream(wanted, sink);
    }
    fs::path fileOf(std::uint64_t index) const { return folder_ / std::to_string(index); }

private:
    fs::path folder_;
};

class ZipWriter {
public:
    explicit ZipWriter(const fs::path& path) {
        int error = 0;
        out_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (out_ == nullptr) throw ArchiveProblem("cannot create " + path.string());
    }
    ~ZipWriter() {
        if (out_ != nullptr) zip_discard(out_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(zip_source_t* source, const PickedMember& member, bool deflate) {
        if (source == nullptr) throw ArchiveProblem(zip_strerror(out_));
        const zip_int64_t index = zip_file_add(out_, member.dosName.c_str(), source, ZIP_FL_ENC_CP437);
        if (index < 0) {
            zip_source_free(source);
            throw ArchiveProblem(zip_strerror(out_));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (deflate) zip_set_file_compression(out_, at, ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(out_, at, member.source.modified, 0);
    }
    void close(const fs::path& path) {
        if (zip_close(out_) != 0) throw ArchiveProblem("cannot write " + path.string() + ": " + zip_strerror(out_));
        out_ = nullptr;
    }
    zip_t* handle() const { return out_; }

private:
    zip_t* out_ = nullptr;
};

// The picked members under their 8.3 names. A stored or deflated ZIP member keeps its packed
// bytes as they are (its CRC was checked when the archive was read); any other is unpacked and
// deflated again.
void repack(const ArchivePlan& plan, const fs::path& scratch, const fs::path& target) {
    const std::unique_ptr<LevelArchive> outer = openLevelArchive(plan.source);
    const std::unique_ptr<InnerArchive> inner =
        plan.inner.empty() ? nullptr : std::make_unique<InnerArchive>(*outer, plan.inner);
    const LevelArchive* archive = inner ? &inner->archive() : outer.get();
    const auto* zip = dynamic_cast<const ZipReader*>(archive);
    std::vector<std::uint64_t> toUnpack;
    for (const PickedMember& m : plan.members) {
        if (m.source.index >= archive->members().size() || archive->members()[m.source.index].name != m.source.name) {
            throw ArchiveProblem("it changed while it was read");
        }
        if (zip == nullptr || !isDosMethod(m.source.method)) toUnpack.push_back(m.source.index);
    }
    Unpacked unpacked(scratchBeside(target, "members-"));
    unpacked.unpack(*archive, toUnpack);
    ZipWriter out(scratch);
    for (const PickedMember& m : plan.members) {
        if (zip != nullptr && isDosMethod(m.source.method)) {
            out.add(zip_source_zip(out.handle(), zip->handle(), m.source.index, ZIP_FL_COMPRESSED, 0, -1), m, false);
        } else {
            out.add(zip_source_file(out.handle(), unpacked.fileOf(m.source.index).c_str(), 0, -1), m, true);
        }
    }
    out.close(scratch);
}

}  // namespace

void writeCdArchive(const ArchivePlan& plan, const fs::path& target) {
    fs::create_directories(target.parent_path());
    const fs::path scratch = scratchBeside(target);
    std::error_code ignored;
    fs::remove(scratch, ignored);
    try {
        if (plan.dosReady) {
            cloneOrCopy(plan.source, scratch);
        } else {
            repack(plan, scratch, target);
        }
        fs::rename(scratch, target);
    } catch (...) {
        fs::remove(scratch, ignored);
        throw;
    }
}

}  // namespace zeph::collection
