#include "utility/cp437.hpp"

#include <array>
#include <unordered_map>

namespace zeph {
namespace {

// The index is the byte itself. Codes below 32 have their pictures here, not control characters: 1
// is U+263A.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const std::unordered_map<char32_t, int>& reverseTable() {
    static const std::unordered_map<char32_t, int> table = [] {
        std::unordered_map<char32_t, int> t;
        // Leaves out 0 to 31 and 127, so that a picture never turns into a control byte: U+2665 is
        // code 3 in the table, but unicodeToCp437 returns -1 for it.
        for (int code = 32; code < 256; ++code) {
            if (code != 127) t.emplace(kGlyphs[code], code);
        }
        return t;
    }();
    return table;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) { return kGlyphs[code]; }

int unicodeToCp437(char32_t ch) {
    // ASCII stands for itself, control codes included, without a look at the table.
    if (ch < 128) return static_cast<int>(ch);
    const auto& table = reverseTable();
    auto it = table.find(ch);
    return it == table.end() ? -1 : it->second;
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // The top 4 bits go into the lead byte and 6 into each of the two that follow: U+2551
        // becomes E2 95 91.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Needs at least one byte, as it reads the lead unasked. ch is set for Whole alone; length then
// covers the sequence, and otherwise the lead and the continuation bytes accepted so far, so it is
// at least 1.
Utf8 decodeUtf8(std::string_view bytes, char32_t& ch, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    length = 1;
    if (lead < 0x80) {
        ch = lead;
        return Utf8::Whole;
    }
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (needed == 1 || lead > 0xF4) return Utf8::Broken;  // a stray continuation byte, or no lead
    while (length < needed && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
        ++length;
    }
    // Running out of input is Partial, as more bytes could complete it; a wrong byte in the way is
    // Broken. E2 95 at the end gives Partial with length 2, E2 followed by A gives Broken with
    // length 1.
    if (length < needed) return length == bytes.size() ? Utf8::Partial : Utf8::Broken;
    // The mask keeps the lead's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. E2 95
    // 91 goes from 2 to 0x95 and then to 0x2551.
    ch = lead & (0x7F >> needed);
    for (std::size_t i = 1; i < needed; ++i) ch = (ch << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    return Utf8::Whole;
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Control bytes become pictures too: a line feed comes out as U+25D9, so lines must be split
    // before this.
    for (char c : text) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

namespace {

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t ch = 0;
        std::size_t length = 0;
        // A sequence cut off at the end fails like a broken one. Empty text and plain ASCII count
        // as valid.
        if (decodeUtf8(bytes.substr(at), ch, length) != Utf8::Whole) return false;
        at += length;
    }
    return true;
}

// Latin-1 letters U+00C0 to U+00FF without their accents, for those code page 437 lacks.
constexpr std::string_view kPlainLatin1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

std::string plainForm(char32_t ch) {
    switch (ch) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
    case 0x00B4:
    case 0x0060: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2022:
    case 0x00B7: return "*";
    case 0x00A9: return "(C)";
    case 0x00AE: return "(R)";
    case 0x2122: return "TM";
    case 0x00A0:
    case 0x2009:
    case 0x200A:
    case 0x2002:
    case 0x2003: return " ";
    default: break;
    }
    // The string needs one character for each of the 64 codes, in order: U+00D5 is index 21, an O.
    if (ch >= 0xC0 && ch <= 0xFF) return std::string(1, kPlainLatin1[ch - 0xC0]);
    return "?";
}

}  // namespace

namespace {

// Windows-1252's characters at 0x80 to 0x9F, where Latin-1 has control codes.
constexpr std::array<char32_t, 32> kWindows1252 = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBoxDrawing(int c) { return c >= 0xB0 && c <= 0xDF; }

// A text that is not UTF-8 is one of DOS's (code page 437) or of Windows (1252): the bytes each
// uses for letters tell them apart. Windows' letters are 0xC0 to 0xFF inside words, and its
// quotes and dashes 0x91 to 0x97 beside blanks; DOS's letters are 0x80 to 0xA5 inside words, and
// its boxes 0xB0 to 0xDF in runs.
bool looksLikeWindows1252(std::string_view bytes) {
    // Bytes below 0x80 serve only as neighbours; the others add to one of the counts or to
    // neither.
    int dos = 0, windows = 0;
    // A place past the end reads as a blank, so the last byte needs no special case.
    const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : ' '; };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int b = at(i);
        if (b < 0x80) continue;
        const int before = i > 0 ? at(i - 1) : ' ', after = at(i + 1);
        const bool letterBefore = isAsciiLetter(before), letterAfter = isAsciiLetter(after);
        if (b >= 0xE0) {
            // Counts only beside a letter, as 0xE9 does after "caf"; alone it could as well be one
            // of DOS's Greek letters or signs.
            windows += letterBefore || letterAfter ? 2 : 0;
        } else if (isBoxDrawing(b)) {
            // A neighbour from the same range makes it a border: a run of ten adds 10 to DOS. A
            // single 0xC0 to 0xDF touching a letter adds 1 to Windows.
            if (isBoxDrawing(before) || isBoxDrawing(after)) {
                dos += 1;
            } else if (b >= 0xC0 && (letterBefore || letterAfter)) {
                windows += 1;
            }
        } else if (b >= 0x91 && b <= 0x97) {
            if (letterBefore && letterAfter) {
                // "don't" with Windows' apostrophe, or a DOS letter inside a word.
                (b == 0x92 && before >= 'a' && after >= 'a' ? windows : dos) += 2;
            } else {
                // With a blank, a digit or a sign on at least one side, it is taken for a quote or
                // dash.
                windows += 2;
            }
        } else if (b <= 0xA5 && (letterBefore || letterAfter)) {
            // 0x82 after "caf" is such a byte: code page 437 has its e acute there.
            dos += 2;
        }
    }
    // A tie, 0 to 0 included, goes to DOS, whose bytes textToCp437 copies unchanged.
    return windows > dos;
}

}  // namespace

std::string textToCp437(std::string_view bytes, bool keepLineEnds) {
    // The byte order mark would otherwise come out as a question mark at the start.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const bool utf8 = isValidUtf8(bytes);
    const bool windows = !utf8 && looksLikeWindows1252(bytes);
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t ch = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        // The result needs no check, since isValidUtf8 has already decoded the same sequences.
        if (utf8) decodeUtf8(bytes.substr(at), ch, length);
        at += length;
        // A tab becomes one blank, and so do CR and LF unless keepLineEnds is set.
        if (ch < 32 || ch == 127) {
            out += keepLineEnds && (ch == '\r' || ch == '\n') ? static_cast<char>(ch) : ' ';
            continue;
        }
        // Must come before the lookup, which would take the byte 0x82 for U+0082 and lose the
        // letter.
        if (!utf8 && !windows && ch >= 0x80) {
            out += static_cast<char>(ch);  // a DOS text is code page 437 already
            continue;
        }
        // 0x93 becomes U+201C here and a straight double quote in plainForm.
        if (windows && ch >= 0x80 && ch < 0xA0) ch = kWindows1252[ch - 0x80];
        // Comes after the Windows mapping, so that what is left in this range is a control code
        // from UTF-8.
        if (ch >= 0x80 && ch < 0xA0) {
            out += ' ';
            continue;
        }
        const int code = unicodeToCp437(ch);
        // Windows' 0xE9 is found as code 130; a character the page lacks gives -1 and goes to
        // plainForm.
        if (code >= 32 && code != 127) {
            out += static_cast<char>(code);
        } else {
            out += plainForm(ch);
        }
    }
    return out;
}

}  // namespace zeph

namespace zeph {
namespace {

// 0x80 to 0xA7: the accented letters, by their base letters; currency signs have none.
constexpr std::string_view kBaseLetters = "CueaaaaceeeiiiAAEaAooouuyOU????faiounNao";

// The box-drawing range 0xB3 to 0xDA by the VT100 line character of its shape: q horizontal,
// x vertical, l k m j the corners, t u w v the tees, n the cross.
constexpr std::string_view kLineShapes = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

constexpr NarrowGlyph lineGlyph(char shape) {
    switch (shape) {
    case 'q': return {shape, '-'};
    case 'x': return {shape, '|'};
    default: return {shape, '+'};
    }
}

// What the line set and plain ASCII make of the glyphs that are neither letters nor lines.
NarrowGlyph symbolGlyph(std::uint8_t code) {
    switch (code) {
    case 0x00: return {'\0', ' '};
    case 0x10: return {'\0', '>'};
    case 0x11: return {'\0', '<'};
    case 0x18:
    case 0x1E: return {'-', '^'};
    case 0x19:
    case 0x1F: return {'.', 'v'};
    case 0x1A: return {'+', '>'};
    case 0x1B: return {',', '<'};
    case 0x07:
    case 0xF9:
    case 0xFA: return {'~', '?'};
    case 0xAE: return {'\0', '<'};
    case 0xAF: return {'\0', '>'};
    case 0xB0: return {'0', '#'};   // the scroll bar's thumb
    case 0xB1: return {'a', ':'};   // its track
    case 0xB2: return {'\0', '='};  // its ends with nothing beyond them
    case 0xDB:
    case 0xDD:
    case 0xDE:
    case 0xFE: return {'0', '#'};
    case 0xDC: return {'\0', '.'};
    case 0xDF: return {'\0', '\''};
    case 0xE1: return {'\0', 's'};
    case 0xF1: return {'g', '?'};
    case 0xF2: return {'z', '?'};
    case 0xF3: return {'y', '?'};
    case 0xE3: return {'{', '?'};
    case 0x9C: return {'}', '?'};
    case 0xF8: return {'f', '?'};
    case 0xFF: return {'\0', ' '};
    default: return {'\0', '?'};
    }
}

}  // namespace

NarrowGlyph narrowGlyph(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return {'\0', static_cast<char>(code)};
    if (code >= 0x80 && code < 0x80 + kBaseLetters.size() && kBaseLetters[code - 0x80] != '?') {
        return {'\0', kBaseLetters[code - 0x80]};
    }
    if (code >= 0xB3 && code <= 0xDA) return lineGlyph(kLineShapes[code - 0xB3]);
    return symbolGlyph(code);
}

}  // namespace zeph
