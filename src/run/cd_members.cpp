#include "run/cd_members.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>
#include <memory>
#include <optional>

#include "run/dos_world.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"
#include "utility/text.hpp"
#include "utility/utf8_locale.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// No level or add-on comes near this; a member that claims more is no member of ours.
constexpr la_int64_t kMostMemberBytes = la_int64_t{1} << 30;

// An archive being read, its members' names as UTF-8 for as long as it is open.
struct Archive {
    Utf8Locale names;
    std::unique_ptr<archive, int (*)(archive*)> reader{archive_read_new(), archive_read_free};
    archive* get() const { return reader.get(); }
};

std::unique_ptr<Archive> openArchive(const fs::path& file, bool image) {
    auto a = std::make_unique<Archive>();
    if (image) {
        archive_read_support_format_iso9660(a->get());
    } else {
        archive_read_support_format_zip_seekable(a->get());
    }
    if (archive_read_open_filename(a->get(), file.c_str(), 1 << 16) != ARCHIVE_OK) {
        const char* error = archive_error_string(a->get());
        throw Failure(file.string() + " cannot be read: " + (error != nullptr ? error : "no archive"));
    }
    return a;
}

// The next entry; a warning (a name that wanted converting) is no end. False at the end, and on
// damage, which status then tells.
bool nextEntry(archive* a, archive_entry*& entry, int& status) {
    status = archive_read_next_header(a, &entry);
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

// An entry's name as UTF-8, else its bytes as they stand; nothing when libarchive has neither.
std::optional<std::string> nameOf(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    if (const char* raw = archive_entry_pathname(entry)) return raw;
    return std::nullopt;
}

// Said once for the archive: a hostile one may hold thousands of such names.
void sayUnreadable(const std::string& dosPath, int count) {
    if (count == 0) return;
    say(std::to_string(count) + (count == 1 ? " member's name" : " members' names") + " in " + dosPath +
        " on the CD-ROM cannot be read: passed over");
}

// An entry of an ISO image as DOS sees it: no ./ before it, no ;1 after it, capitals, backslashes.
std::string dosPathOf(std::string entry) {
    // For example, "./DOOM2/WADS-A-C/CANYON.ZIP;1" becomes "DOOM2\WADS-A-C\CANYON.ZIP".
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
        // Zero is the end of the entry and a negative value an error. A warning is negative as
        // well, so it counts as damage.
        const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0) return true;
        // The total is raised inside the test: exactly 1 GiB still passes, and the block that goes
        // over it is not written.
        if (got < 0 || (total += got) > kMostMemberBytes) return false;
        writeAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), name);
    }
}

// Reads the image up to the entry of the DOS path; false when it is not there.
bool seekInImage(archive* a, const std::string& dosPath, int& unreadable) {
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while (nextEntry(a, entry, status)) {
        const std::optional<std::string> name = nameOf(entry);
        if (!name) ++unreadable;
        if (name && dosPathOf(*name) == upperAscii(dosPath)) return true;
    }
    return false;
}

std::string notOnCd(const std::string& dosPath, const fs::path& cdrom, int unreadable) {
    std::string why = "the archive " + dosPath + " is not on the CD-ROM at " + cdrom.string();
    if (unreadable > 0) why += " (" + std::to_string(unreadable) + " names on it cannot be read)";
    return why;
}

// The archive out of the image, as a scratch file in scratch that the caller removes: in zeph-run's
// own folders, where a later run sweeps it if this one is killed.
fs::path archiveFromImage(const fs::path& image, const std::string& dosPath, const HeldFolder& scratch,
                          fs::path& temporary) {
    const std::unique_ptr<Archive> a = openArchive(image, true);
    int unreadable = 0;
    if (!seekInImage(a->get(), dosPath, unreadable)) throw Failure(notOnCd(dosPath, image, unreadable));
    const HostFile out = createScratchIn(scratch.throughDescriptor(), "cd", temporary);
    if (!copyData(a->get(), out, temporary)) throw Failure("the CD-ROM image " + image.string() + " is damaged");
    return temporary;
}

std::string errorOf(archive* a) {
    const char* error = archive_error_string(a);
    // No text from libarchive means that copyData stopped at its own size limit.
    return error != nullptr ? error : "larger than any level";
}

// Two members that would be unpacked as one file: which of them the line means, no one can say.
void claim(std::map<std::string, std::string>& files, const std::string& file, const std::string& member,
           const std::string& dosPath) {
    const auto [taken, fresh] = files.emplace(upperAscii(file), member);
    if (fresh) return;
    throw Failure("the archive " + dosPath + " on the CD-ROM holds " + taken->second + " and " + member +
                  ", which would both be unpacked as " + file);
}

bool isFolder(const fs::path& path) {
    // With an error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    return fs::is_directory(path, error);
}

void unpackMember(archive* a, const std::string& dosPath, const std::string& path, const HeldFolder& folder,
                  const std::string& target) {
    const fs::path name = folder.path() / target;
    const HostFile out = folder.createFile(target, 0644);
    if (!copyData(a, out, name)) {
        std::string why = "the archive " + dosPath;
        why.append(" on the CD-ROM is damaged (").append(path).append(": ").append(errorOf(a)).append(")");
        throw Failure(why);
    }
}

void unpackMembers(archive* a, const std::string& dosPath,
                   const std::function<std::string(std::string_view member)>& wanted, const HeldFolder& folder) {
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK, unreadable = 0;
    std::map<std::string, std::string> files;  // unpacked, with the member each came from
    while (nextEntry(a, entry, status)) {
        const std::optional<std::string> path = nameOf(entry);
        if (!path) {
            ++unreadable;
            continue;
        }
        const std::string target = wanted(std::string_view(*path).substr(path->find_last_of("/\\") + 1));
        if (target.empty() || archive_entry_filetype(entry) != AE_IFREG) continue;
        claim(files, target, *path, dosPath);
        unpackMember(a, dosPath, *path, folder, target);
    }
    sayUnreadable(dosPath, unreadable);
    if (status != ARCHIVE_EOF) throw Failure("the archive " + dosPath + " on the CD-ROM is damaged: " + errorOf(a));
}

}  // namespace

bool cdHolds(const fs::path& cdrom, const std::string& dosPath) {
    if (isFolder(cdrom)) {
        std::error_code error;
        return fs::is_regular_file(DosDisk(cdrom, cdrom).resolve("C:\\" + dosPath), error);
    }
    try {
        int unreadable = 0;
        return seekInImage(openArchive(cdrom, true)->get(), dosPath, unreadable);
    } catch (const Failure&) {
        return false;
    }
}

namespace {

// The archive as a file of the host: on the CD folder, or copied out of the image into scratch for
// as long as this lives.
class CdArchive {
public:
    CdArchive(const fs::path& cdrom, const std::string& dosPath, const HeldFolder& scratch) {
        file_ = isFolder(cdrom) ? DosDisk(cdrom, cdrom).resolve("C:\\" + dosPath)
                                : archiveFromImage(cdrom, dosPath, scratch, temporary_.path);
        std::error_code error;
        if (!fs::is_regular_file(file_, error)) throw Failure(notOnCd(dosPath, cdrom, 0));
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
    const CdArchive cd(cdrom, dosPath, folder);
    unpackMembers(openArchive(cd.file(), false)->get(), dosPath, wanted, folder);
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

std::vector<CdMemberSum> cdMemberSums(const fs::path& cdrom, const std::string& dosPath, const HeldFolder& scratch) {
    const CdArchive cd(cdrom, dosPath, scratch);
    int error = 0;
    const ZipArchive z(zip_open(cd.file().c_str(), ZIP_RDONLY, &error), [](zip_t* a) { zip_discard(a); });
    if (!z) throw Failure("the archive " + dosPath + " on the CD-ROM is damaged: no ZIP directory");
    std::vector<CdMemberSum> sums;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const auto index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(z.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || st.name == nullptr ||
            (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) != (ZIP_STAT_SIZE | ZIP_STAT_CRC))
            throw Failure("the archive " + dosPath + " on the CD-ROM is damaged: a member cannot be read");
        if (!isPlainMember(z.get(), index, st.name)) continue;
        const std::string path = st.name;
        sums.push_back({path.substr(path.find_last_of("/\\") + 1), st.size, st.crc});
    }
    return sums;
}

}  // namespace zeph::run
