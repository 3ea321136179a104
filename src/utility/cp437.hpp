// Code page 437: the character set of every text the program holds. Unicode appears only at the
// terminal's edge and in test renderings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zeph {

// The glyph the PC shows for a byte; the control codes have their picture glyphs (1 is a smiling
// face, 16 the menu marker triangle), 0 is a blank.
char32_t cp437ToUnicode(std::uint8_t code);

// The code page 437 byte for a typed character, or -1 when the code page has no such glyph.
// Control-code pictures are not mapped back: typing a triangle must not become a control key.
int unicodeToCp437(char32_t ch);

void appendUtf8(std::string& out, char32_t ch);

// A glyph on a terminal that is not UTF-8: the VT100 line-set character that draws it ('\0':
// none), and its ASCII stand-in for a terminal without that character in its set. The double
// lines are drawn as the single ones; a letter shows as its base letter, other glyphs as '?'.
struct NarrowGlyph {
    char lineSet;
    char ascii;
};
NarrowGlyph narrowGlyph(std::uint8_t code);

enum class Utf8 { Whole, Partial, Broken };
// The character at the start of bytes, and how many bytes it takes: Whole when it is complete,
// Partial when the bytes end inside it, Broken when they are not UTF-8 (length bytes to skip).
Utf8 decodeUtf8(std::string_view bytes, char32_t& ch, std::size_t& length);
std::string cp437ToUtf8(std::string_view text);

// Text from outside as code page 437: UTF-8 (with or without a byte-order mark) when it is valid
// UTF-8, else Windows-1252 or code page 437 itself, told apart by the bytes each uses for
// letters. What the code page shows stays, other characters become their plain forms (dashes,
// quotes, accented letters without their accents) or "?"; control characters become blanks.
// keepLineEnds keeps CR and LF, for a whole text read line by line afterwards.
std::string textToCp437(std::string_view bytes, bool keepLineEnds = false);

}  // namespace zeph
