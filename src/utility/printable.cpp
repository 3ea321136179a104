#include "utility/printable.hpp"

#include <cstdlib>
#include <cstring>

#include "utility/cp437.hpp"

namespace zeph {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    // Byte 0x1b gives \x1b: the high half is 1, the low half 11, which is b.
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// Code points a terminal acts on or that reorder what is shown: the C1 controls and the
// direction overrides.
bool isControlCharacter(char32_t ch) {
    // U+FEFF, the byte order mark, is included because it is invisible.
    return (ch >= 0x80 && ch <= 0x9f) || (ch >= 0x202a && ch <= 0x202e) || (ch >= 0x2066 && ch <= 0x2069) ||
        ch == 0xfeff;
}

// The shortest form of a character that is one: an overlong C0 9B would be an escape to some.
bool isWellFormed(char32_t ch, std::size_t length) {
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The length test must come first, as it keeps the index inside kLeast. C0 9B has length 2 and
    // decodes to 0x1b, below 0x80, so it is refused; so are the surrogates d800 to dfff.
    return length <= 4 && ch >= kLeast[length] && ch <= 0x10ffff && !(ch >= 0xd800 && ch <= 0xdfff);
}

bool isPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

std::string localeName() {
    // The usual order of precedence: LC_ALL overrides LC_CTYPE, which overrides LANG. A variable
    // set to nothing counts as unset.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

bool localeIsUtf8() {
    // Worked out once; later changes to the environment have no effect.
    static const bool utf8 = [] {
        std::string name = localeName();
        // Lowered so that both common spellings are found: en_US.UTF-8 becomes en_us.utf-8.
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
    }();
    return utf8;
}

std::string printableText(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Line feeds and tabs are escaped here too, unlike in printableDosText, so the result
        // stays on one line.
        if (byte < 0x80) {
            if (isPrintableAscii(byte)) {
                out += static_cast<char>(byte);
            } else {
                appendEscaped(out, byte);
            }
            ++i;
            continue;
        }
        char32_t ch = 0;
        std::size_t length = 1;
        // Without utf8 nothing is decoded and each byte from 0x80 up is escaped: C3 A9 becomes
        // \xc3\xa9, where with utf8 it is kept as é.
        const bool whole = utf8 && decodeUtf8(text.substr(i), ch, length) == Utf8::Whole;
        if (whole && isWellFormed(ch, length) && !isControlCharacter(ch)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Escaped byte by byte: a broken sequence never swallows the bytes after it.
            appendEscaped(out, byte);
            ++i;
        }
    }
    return out;
}

std::string printableText(std::string_view text) { return printableText(text, localeIsUtf8()); }

bool holdsControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t ch = byte;
        std::size_t length = 1;
        if (byte >= 0x80 && (decodeUtf8(text.substr(i), ch, length) != Utf8::Whole || !isWellFormed(ch, length))) {
            ch = byte;
            length = 1;
        }
        if ((ch < 0x80 && !isPrintableAscii(static_cast<unsigned char>(ch))) || isControlCharacter(ch)) return true;
        i += length;
    }
    return false;
}

std::string printableDosText(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // CR LF and a lone CR each become one line feed, so the LF of a pair is skipped here.
        if (byte == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else if (byte == '\n' || byte == '\t' || isPrintableAscii(byte)) {
            out += static_cast<char>(byte);
        } else if (utf8) {
            // Control bytes other than CR, LF and tab arrive here too, so the table must give a
            // drawable character for them.
            appendUtf8(out, cp437ToUnicode(byte));
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

std::string printableDosText(std::string_view text) { return printableDosText(text, localeIsUtf8()); }

}  // namespace zeph
