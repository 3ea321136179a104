#include "run/cd_members.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// No level or add-on comes near this; a member that claims more is no member of ours.
constexpr la_int64_t kMostMemberBytes = la_int64_t{1} << 30;

using Archive = std::unique_ptr<archive, int (*)(archive*)>;

Archive openArchive(const fs::path& file, bool image) {
    Archive a(archive_read_new(), archive_read_free);
    if (image) {
        archive_read_support_format_iso9660(a.get());
    } else {
        archive_read_support_format_zip_seekable(a.get());
    }
    if (archive_read_open_filename(a.get(), file.c_str(), 1 << 16) != ARCHIVE_OK) {
        const char* error = archive_error_string(a.get());
        throw CdProblem(file.string() + " cannot be read: " + (error != nullptr ? error : "no archive"));
    }
    return a;
}

// An entry of an ISO image as DOS sees it: no ./ before it, no ;1 after it, capitals, backslashes.
std::string dosPathOf(std::string entry) {
    if (entry.rfind("./", 0) == 0) entry.erase(0, 2);
    if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, ";1") == 0) entry.resize(entry.size() - 2);
    for (char& c : entry) c = c == '/' ? '\\' : c;
    return upperAscii(entry);
}

// Copies the entry's data to out; false when the archive says it is damaged.
bool copyData(archive* a, const HostFile& out, const fs::path& name) {
    char buffer[1 << 16];
    la_int64_t total = 0;
    for (;;) {
        const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0 || (total += got) > kMostMemberBytes) return false;
        writeAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), name);
    }
}

// The archive out of the image, as a temporary file the caller removes.
fs::path archiveFromImage(const fs::path& image, const std::string& dosPath, fs::path& temporary) {
    const Archive a = openArchive(image, true);
    archive_entry* entry = nullptr;
    const std::string wanted = upperAscii(dosPath);
    while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
        if (dosPathOf(archive_entry_pathname(entry)) != wanted) continue;
        const HostFile out = createTemporary("zeph-run-cd", temporary);
        if (!copyData(a.get(), out, temporary)) throw CdProblem("the CD-ROM image " + image.string() + " is damaged");
        return temporary;
    }
    throw CdProblem("the archive " + dosPath + " is not on the CD-ROM at " + image.string());
}

std::string errorOf(archive* a) {
    const char* error = archive_error_string(a);
    return error != nullptr ? error : "larger than any level";
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

bool cdHolds(const fs::path& cdrom, const std::string& dosPath) {
    if (isFolder(cdrom)) {
        std::error_code error;
        return fs::is_regular_file(DosDisk(cdrom, cdrom).resolve("C:\\" + dosPath), error);
    }
    try {
        const Archive a = openArchive(cdrom, true);
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
            if (dosPathOf(archive_entry_pathname(entry)) == upperAscii(dosPath)) return true;
        }
    } catch (const CdProblem&) {}
    return false;
}

namespace {

// The archive as a file of the host: on the CD folder, or copied out of the image for as long as
// this lives.
class CdArchive {
public:
    CdArchive(const fs::path& cdrom, const std::string& dosPath) {
        file_ = isFolder(cdrom) ? DosDisk(cdrom, cdrom).resolve("C:\\" + dosPath)
                                : archiveFromImage(cdrom, dosPath, temporary_.path);
        std::error_code error;
        if (!fs::is_regular_file(file_, error))
            throw CdProblem("the archive " + dosPath + " is not on the CD-ROM at " + cdrom.string());
    }
    const fs::path& file() const { return file_; }

private:
    // A member, so that it goes when the constructor throws half-way too.
    struct Removed {
        fs::path path;
        Removed() = default;
        Removed(const Removed&) = delete;
        Removed& operator=(const Removed&) = delete;
        ~Removed() {
            std::error_code error;
            if (!path.empty()) fs::remove(path, error);
        }
    } temporary_;
    fs::path file_;
};

}  // namespace

void unpackFromCd(const fs::path& cdrom, const std::string& dosPath,
                  const std::function<std::string(std::string_view member)>& wanted, const HeldFolder& folder) {
    const CdArchive cd(cdrom, dosPath);
    const Archive a = openArchive(cd.file(), false);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const std::string path = archive_entry_pathname(entry) != nullptr ? archive_entry_pathname(entry) : "";
        const std::string target = wanted(std::string_view(path).substr(path.find_last_of("/\\") + 1));
        if (target.empty() || archive_entry_filetype(entry) != AE_IFREG) continue;
        const fs::path name = folder.path() / target;
        const HostFile out = folder.createFile(target, 0644);
        if (!copyData(a.get(), out, name)) {
            std::string why = "the archive " + dosPath;
            why.append(" on the CD-ROM is damaged (").append(path).append(": ").append(errorOf(a.get())).append(")");
            throw CdProblem(why);
        }
    }
    if (status != ARCHIVE_EOF)
        throw CdProblem("the archive " + dosPath + " on the CD-ROM is damaged: " + errorOf(a.get()));
}

namespace {

using ZipArchive = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// A member the archive's directory marks as a link, a folder or a device, which no unpack takes.
bool isPlainMember(zip_t* z, zip_uint64_t index, const char* name) {
    const std::string_view path(name);
    if (path.empty() || path.back() == '/' || path.back() == '\\') return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return true;
    const auto type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

}  // namespace

std::vector<CdMemberSum> cdMemberSums(const fs::path& cdrom, const std::string& dosPath) {
    const CdArchive cd(cdrom, dosPath);
    int error = 0;
    const ZipArchive z(zip_open(cd.file().c_str(), ZIP_RDONLY, &error), [](zip_t* a) { zip_discard(a); });
    if (!z) throw CdProblem("the archive " + dosPath + " on the CD-ROM is damaged: no ZIP directory");
    std::vector<CdMemberSum> sums;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const auto index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(z.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || st.name == nullptr ||
            (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) != (ZIP_STAT_SIZE | ZIP_STAT_CRC))
            throw CdProblem("the archive " + dosPath + " on the CD-ROM is damaged: a member cannot be read");
        if (!isPlainMember(z.get(), index, st.name)) continue;
        const std::string path = st.name;
        sums.push_back({path.substr(path.find_last_of("/\\") + 1), st.size, st.crc});
    }
    return sums;
}

}  // namespace zeph::run
