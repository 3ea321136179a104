#include "collection/cd_archive.hpp"
#include "collection/archive_opener.hpp"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "collection/zip_reader.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/host_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

// The members that must be unpacked to be packed again, as files in a scratch folder below the
// CD folder: libzip then deflates them from disk, so no member is ever held whole.
class Unpacked {
public:
    Unpacked(const HeldFolder& parent, std::string name)
        : parent_(parent), name_(std::move(name)), folder_(freshFolder(parent_, name_)) {}
    ~Unpacked() {
        try {
            parent_.removeTree(name_);
        } catch (const DosFailure&) {
            // The run's sweep at its end removes what is left.
        }
    }
    Unpacked(const Unpacked&) = delete;
    Unpacked& operator=(const Unpacked&) = delete;

    // Streams the members into files named by their index.
    void unpack(const LevelArchive& archive, const std::vector<std::uint64_t>& wanted) const {
        HostFile out;
        const auto openFor = [&](const ArchiveMember& m) {
            if (out.fd() < 0) out = folder_.createFile(std::to_string(m.index), 0600);
        };
        MemberSink sink;
        sink.data = [&](const ArchiveMember& m, std::string_view piece) {
            openFor(m);
            writeAll(out, piece, folder_.path() / std::to_string(m.index));
        };
        sink.done = [&](const ArchiveMember& m) {
            openFor(m);  // an empty member is an empty file
            out = HostFile();
        };
        archive.stream(wanted, sink);
    }
    // The unpacked member for libzip to read, opened here: libzip opens nothing by its path.
    zip_source_t* sourceOf(zip_t* out, std::uint64_t index) const {
        HostFile file = folder_.openFile(std::to_string(index));
        FILE* stream = ::fdopen(file.fd(), "rb");
        if (stream == nullptr) failOn(folder_.path() / std::to_string(index), "cannot open");
        file.release();
        zip_source_t* source = zip_source_filep(out, stream, 0, -1);
        if (source == nullptr) std::fclose(stream);
        return source;
    }

private:
    static HeldFolder freshFolder(const HeldFolder& parent, const std::string& name) {
        parent.removeTree(name);
        return parent.folder(name, true);
    }
    const HeldFolder& parent_;
    std::string name_;
    HeldFolder folder_;
};

// The file libzip writes the archive into: one the builder created itself, handed to libzip as
// a source over its descriptor. It never throws: libzip is C, and learns of a failure by -1.
class DescriptorTarget {
public:
    explicit DescriptorTarget(int fd) : fd_(fd) { zip_error_init(&error_); }
    ~DescriptorTarget() { zip_error_fini(&error_); }
    DescriptorTarget(const DescriptorTarget&) = delete;
    DescriptorTarget& operator=(const DescriptorTarget&) = delete;

    static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<DescriptorTarget*>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
        // The file is new and empty: libzip makes a new archive and reads nothing of it.
        case ZIP_SOURCE_STAT: return failWith(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_BEGIN_WRITE: return ::lseek(fd_, 0, SEEK_SET) == 0 ? 0 : failWith(ZIP_ER_SEEK, errno);
        case ZIP_SOURCE_WRITE: return write(static_cast<const char*>(data), length);
        case ZIP_SOURCE_SEEK_WRITE: return seek(data, length);
        case ZIP_SOURCE_TELL_WRITE: return tell();
        // The scratch file is the builder's to rename or remove.
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        // An archive of no members, which libzip would remove, is never put on the CD.
        default: return failWith(ZIP_ER_OPNOTSUPP, 0);
        }
    }
    zip_int64_t failWith(int zipError, int systemError) {
        zip_error_set(&error_, zipError, systemError);
        return -1;
    }
    zip_int64_t write(const char* data, zip_uint64_t length) {
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, data + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failWith(ZIP_ER_WRITE, errno);
            done += static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(length);
    }
    zip_int64_t seek(void* data, zip_uint64_t length) {
        const auto* to = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
        if (to == nullptr) return -1;
        return ::lseek(fd_, to->offset, to->whence) >= 0 ? 0 : failWith(ZIP_ER_SEEK, errno);
    }
    zip_int64_t tell() {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        return at >= 0 ? at : failWith(ZIP_ER_TELL, errno);
    }
    int fd_;
    zip_error_t error_;
};

class ZipWriter {
public:
    ZipWriter(const HostFile& file, fs::path path) : target_(file.fd()), path_(std::move(path)) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&DescriptorTarget::call, &target_, &error);
        if (source != nullptr) out_ = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (out_ == nullptr) {
            if (source != nullptr) zip_source_free(source);
            throw ArchiveProblem("cannot create " + path_.string() + ": " + why);
        }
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
    void close() {
        if (zip_close(out_) != 0) throw ArchiveProblem("cannot write " + path_.string() + ": " + zip_strerror(out_));
        out_ = nullptr;
    }
    zip_t* handle() const { return out_; }

private:
    DescriptorTarget target_;  // outlives out_, whose source calls it
    fs::path path_;
    zip_t* out_ = nullptr;
};

// The picked members under their 8.3 names, into file. A stored or deflated ZIP member keeps its
// packed bytes as they are (its CRC was checked when the archive was read); any other is
// unpacked and deflated again.
void repack(const ArchivePlan& plan, const HeldFolder& folder, const std::string& name, const HostFile& file) {
    const std::unique_ptr<LevelArchive> outer = openLevelArchive(plan.source);
    const std::unique_ptr<InnerArchive> inner =
        plan.inner.empty() ? nullptr : std::make_unique<InnerArchive>(*outer, plan.inner, folder.throughDescriptor());
    const LevelArchive* archive = inner ? &inner->archive() : outer.get();
    const auto* zip = dynamic_cast<const ZipReader*>(archive);
    std::vector<std::uint64_t> toUnpack;
    for (const PickedMember& m : plan.members) {
        if (m.source.index >= archive->members().size() || archive->members()[m.source.index].name != m.source.name) {
            throw ArchiveProblem("it changed while it was read");
        }
        if (zip == nullptr || !isDosMethod(m.source.method)) toUnpack.push_back(m.source.index);
    }
    const Unpacked unpacked(folder, scratchNameFor(name, "members-"));
    unpacked.unpack(*archive, toUnpack);
    ZipWriter out(file, folder.path() / name);
    for (const PickedMember& m : plan.members) {
        if (zip != nullptr && isDosMethod(m.source.method)) {
            out.add(zip_source_zip(out.handle(), zip->handle(), m.source.index, ZIP_FL_COMPRESSED, 0, -1), m, false);
        } else {
            out.add(unpacked.sourceOf(out.handle(), m.source.index), m, true);
        }
    }
    out.close();
}

}  // namespace

void writeCdArchive(const ArchivePlan& plan, const HeldFolder& folder, const std::string& name) {
    if (plan.dosReady) {
        copyAtomically(plan.source, folder, name, CopyRun::OneOfMany);
        return;
    }
    replaceInFolder(folder, name, CopyRun::OneOfMany, [&](const HostFile& file) { repack(plan, folder, name, file); });
}

}  // namespace zeph::collection
