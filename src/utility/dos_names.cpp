/*
 * Decides from the text alone whether a name may stand on a DOS command line. The tests build on
 * each other: characters make up a plain name, plain names make up a folder, and a catalogue name
 * must also be neither a program nor one of the collection's files. The is functions answer yes or
 * no, while the require functions throw error 52 with the offending value in the message.
 */
#include "utility/dos_names.hpp"

#include <cstring>

#include "utility/collection_layout.hpp"
#include "utility/dos_error.hpp"
#include "utility/text.hpp"

namespace zeph {

bool isDosNameCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (code >= 128) return true;  // code page 437 letters
    // strchr also finds the terminating zero of its string, so a zero byte has to be ruled out
    // first.
    return c != '\0' && std::strchr("!#$'()-@_`{}~", c) != nullptr;
}

// DOS opens these devices whatever the extension: COPY X NUL.ZIP writes to no file at all.
bool isDeviceName(std::string_view base) {
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "EMMXXXX0", "MSCD001"};
    const std::string upper = upperAscii(base);
    for (std::string_view device : kDevices) {
        if (upper == device) return true;
    }
    // Exactly four characters with a digit from 1 to 9: COM1 is a device, COM0 and COM10 are not.
    const bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9';
    return numbered && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0);
}

namespace {

// An empty part passes, so README. with nothing after its dot is plain; the caller checks the base
// for emptiness itself.
bool plainPart(std::string_view part, std::size_t most) {
    if (part.size() > most) return false;
    for (char c : part) {
        if (!isDosNameCharacter(c)) return false;
    }
    return true;
}

}  // namespace

bool isPlainDosName(std::string_view name) {
    // Splits at the first dot. In A.B.C the extension becomes B.C, which fails because a dot is no
    // name character.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || !plainPart(base, 8) || isDeviceName(base)) return false;
    return dot == std::string_view::npos || plainPart(name.substr(dot + 1), 3);
}

bool isProgramName(std::string_view name) {
    // Splits at the last dot, since this may be asked of names that are not plain: A.B.EXE is a
    // program.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = upperAscii(name.substr(dot + 1));
    for (std::string_view program : {"COM", "EXE", "BAT", "SYS", "PIF"}) {
        if (extension == program) return true;
    }
    return false;
}

bool isSafeCatalogueName(std::string_view name) {
    return isPlainDosName(name) && !isProgramName(name) && !isCollectionFileName(name);
}

void requirePlain(bool plain, const std::string& what, const std::string& value) {
    if (!plain) {
        throw DosFailure(DosError::BadFileNameOrNumber,
                         "the catalogue line's " + what + " \"" + value + "\" is not a plain DOS name");
    }
}

// Applies the same three rules as isSafeCatalogueName, one by one, so that the message can name
// the first one broken. A change to either function belongs in both.
void requireSafeName(const std::string& what, const std::string& value) {
    requirePlain(isPlainDosName(value), what, value);
    const char* problem = isProgramName(value) ? "names a program DOS would run"
        : isCollectionFileName(value)          ? "is the name of one of the collection's own files"
                                               : nullptr;
    if (problem != nullptr) {
        throw DosFailure(DosError::BadFileNameOrNumber,
                         "the catalogue line's " + what + " \"" + value + "\" " + problem);
    }
}

bool isPlainDosFolder(std::string_view folder) {
    if (folder.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folder.find('\\', start);
        const std::string_view part = folder.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty part fails here, which rejects a leading, trailing or doubled backslash; ".."
        // fails because nothing stands before its first dot.
        if (!isPlainDosName(part)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

bool isDosFolderWithDrive(std::string_view folder) {
    const char drive = folder.empty() ? '\0' : upperAscii(folder.substr(0, 1))[0];
    const bool hasDrive = folder.size() >= 3 && drive >= 'A' && drive <= 'Z' && folder.substr(1, 2) == ":\\";
    return hasDrive && (folder.size() == 3 || isPlainDosFolder(folder.substr(3)));
}

}  // namespace zeph
