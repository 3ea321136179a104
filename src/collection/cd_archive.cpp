#include "collection/cd_archive.hpp"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

fs::path scratchBeside(const fs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".zeph-new");
}

void linkOrCopy(const fs::path& source, const fs::path& scratch) {
    std::error_code error;
    fs::create_hard_link(source, scratch, error);
    if (error) fs::copy_file(source, scratch, fs::copy_options::overwrite_existing);
}

void repack(const ArchivePlan& plan, const fs::path& scratch) {
    const ZipReader reader(plan.source);
    int error = 0;
    zip_t* out = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (out == nullptr) throw ArchiveProblem("cannot create " + scratch.string());
    try {
        for (const PickedMember& member : plan.members) {
            const std::string bytes = reader.read(member.source);
            void* copy = std::malloc(std::max<std::size_t>(bytes.size(), 1));
            if (copy == nullptr) throw ArchiveProblem("out of memory for " + member.source.name);
            std::memcpy(copy, bytes.data(), bytes.size());
            zip_source_t* source = zip_source_buffer(out, copy, bytes.size(), 1);
            if (source == nullptr) {
                std::free(copy);
                throw ArchiveProblem(zip_strerror(out));
            }
            const zip_int64_t index = zip_file_add(out, member.dosName.c_str(), source, ZIP_FL_ENC_CP437);
            if (index < 0) {
                zip_source_free(source);
                throw ArchiveProblem(zip_strerror(out));
            }
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
            zip_file_set_mtime(out, static_cast<zip_uint64_t>(index), member.source.modified, 0);
        }
        if (zip_close(out) != 0) throw ArchiveProblem("cannot write " + scratch.string() + ": " + zip_strerror(out));
    } catch (...) {
        zip_discard(out);
        throw;
    }
}

}  // namespace

void writeCdArchive(const ArchivePlan& plan, const fs::path& target) {
    fs::create_directories(target.parent_path());
    const fs::path scratch = scratchBeside(target);
    fs::remove(scratch);
    try {
        if (plan.dosReady) {
            linkOrCopy(plan.source, scratch);
        } else {
            repack(plan, scratch);
        }
        fs::rename(scratch, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(scratch, ignored);
        throw;
    }
}

}  // namespace zeph::collection
