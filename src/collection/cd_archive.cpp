#include "collection/cd_archive.hpp"
#include "collection/archive_opener.hpp"

#include <zip.h>

#include <cstdio>
#include <system_error>

#include "collection/zip_reader.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/host_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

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
        HostFile out;
        const auto openFor = [&](const ArchiveMember& m) {
            if (out.fd() < 0) out = createExclusive(fileOf(m.index), 0600);
        };
        MemberSink sink;
        sink.data = [&](const ArchiveMember& m, std::string_view piece) {
            openFor(m);
            writeAll(out, piece, fileOf(m.index));
        };
        sink.done = [&](const ArchiveMember& m) {
            openFor(m);  // an empty member is an empty file
            out = HostFile();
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
        plan.inner.empty() ? nullptr : std::make_unique<InnerArchive>(*outer, plan.inner, target.parent_path());
    const LevelArchive* archive = inner ? &inner->archive() : outer.get();
    const auto* zip = dynamic_cast<const ZipReader*>(archive);
    std::vector<std::uint64_t> toUnpack;
    for (const PickedMember& m : plan.members) {
        if (m.source.index >= archive->members().size() || archive->members()[m.source.index].name != m.source.name) {
            throw ArchiveProblem("it changed while it was read");
        }
        if (zip == nullptr || !isDosMethod(m.source.method)) toUnpack.push_back(m.source.index);
    }
    Unpacked unpacked(scratchPathFor(target, "members-"));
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
    if (plan.dosReady) {
        copyAtomically(plan.source, target, CopyRun::OneOfMany);
        return;
    }
    const fs::path scratch = scratchPathFor(target);
    std::error_code ignored;
    fs::remove(scratch, ignored);
    try {
        repack(plan, scratch, target);
        fs::rename(scratch, target);
    } catch (...) {
        fs::remove(scratch, ignored);
        throw;
    }
}

}  // namespace zeph::collection
