#include "run/cd_members.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <map>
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

// Two members that would be unpacked as one file: which of them the line means, no one can say.
void claim(std::map<std::string, std::string>& files, const std::string& file, const std::string& member,
           const std::string& dosPath) {
    const auto [taken, fresh] = files.emplace(upperAscii(file), member);
    if (fresh) return;
    throw CdProblem("the archive " + dosPath + " on the CD-ROM holds " + taken->second + " and " + member +
                    ", which would both be unpacked as " + file);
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

void unpackFromCd(const fs::path& cdrom, const std::string& dosPath,
                  const std::function<std::string(std::string_view member)>& wanted, const fs::path& folder) {
    fs::path temporary;
    struct Removed {
        fs::path& file;
        ~Removed() {
            std::error_code error;
            if (!file.empty()) fs::remove(file, error);
        }
    } removed{temporary};
    const fs::path file =
        isFolder(cdrom) ? DosDisk(cdrom, cdrom).resolve("C:\\" + dosPath) : archiveFromImage(cdrom, dosPath, temporary);
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        throw CdProblem("the archive " + dosPath + " is not on the CD-ROM at " + cdrom.string());
    const Archive a = openArchive(file, false);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    std::map<std::string, std::string> files;  // unpacked, with the member each came from
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const std::string path = archive_entry_pathname(entry) != nullptr ? archive_entry_pathname(entry) : "";
        const std::string target = wanted(std::string_view(path).substr(path.find_last_of("/\\") + 1));
        if (target.empty() || archive_entry_filetype(entry) != AE_IFREG) continue;
        claim(files, target, path, dosPath);
        const fs::path name = folder / target;
        const HostFile out = createExclusive(name, 0644);
        if (!copyData(a.get(), out, name)) {
            std::string why = "the archive " + dosPath;
            why.append(" on the CD-ROM is damaged (").append(path).append(": ").append(errorOf(a.get())).append(")");
            throw CdProblem(why);
        }
    }
    if (status != ARCHIVE_EOF)
        throw CdProblem("the archive " + dosPath + " on the CD-ROM is damaged: " + errorOf(a.get()));
}

}  // namespace zeph::run
