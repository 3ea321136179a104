/*
 * Tests whether a catalogue line's names and folders are plain DOS names, at most eight
 * characters, a dot and three more. A folder is tested part by part with the rule for names, and
 * requirePlain turns a failed test into a DosFailure.
 */
#include "launch/dos_names.hpp"

#include <cstring>

#include "utility/dos_error.hpp"

namespace zeph {
namespace {

bool allowedInName(char c) {
    // Where char is signed, a byte from 128 up is negative and would fail the test below without
    // this cast.
    const auto code = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (code >= 128) return true;  // code page 437 letters
    // strchr also finds the zero that ends its string, so a zero byte needs its own test.
    return c != '\0' && std::strchr("!#$'()-@_`{}~", c) != nullptr;
}

bool plainPart(std::string_view part, std::size_t most) {
    if (part.size() > most) return false;
    for (char c : part) {
        if (!allowedInName(c)) return false;
    }
    return true;
}

}  // namespace

bool isPlainDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return !name.empty() && plainPart(name, 8);
    // FOO. passes with an empty extension, but .ZIP does not. A second dot fails as a character of
    // the extension.
    return dot > 0 && plainPart(name.substr(0, dot), 8) && plainPart(name.substr(dot + 1), 3);
}

void requirePlain(bool plain, const std::string& what, const std::string& value) {
    if (!plain) {
        throw DosFailure(DosError::BadFileNameOrNumber, "the catalogue line's " + what + " \"" + value +
                                                            "\" is not a plain DOS name");
    }
}

bool isPlainDosFolder(std::string_view folder) {
    if (folder.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folder.find('\\', start);
        const std::string_view part = folder.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty part fails, so a backslash at the start, at the end or doubled is refused.
        if (!isPlainDosName(part)) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace zeph
