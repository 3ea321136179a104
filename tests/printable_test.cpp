/*
 * Checks how text of unknown content is made fit to show on a terminal. One function rewrites
 * control bytes, direction overrides and broken UTF-8 as \xNN text, the other turns code page 437
 * bytes into their glyphs. Both take a flag for a UTF-8 terminal; without it, bytes above 0x7f
 * come out as escapes too.
 */
#include <gtest/gtest.h>

#include "utility/printable.hpp"

namespace zeph {
namespace {

TEST(PrintableText, ControlBytesAndEscapesAreShownNotSent) {
    struct Case {
        const char* what;
        std::string text;
        bool utf8;
        std::string shown;
    };
    // Some literals are split after \x9b because a hex escape takes in every hex digit that
    // follows, so the 31 would become part of it. The explicit length 5 keeps the NUL, where a
    // plain C string would end.
    const Case cases[] = {
        {"plain text", "DOOM2/WADS-A-C/abyss.zip", true, "DOOM2/WADS-A-C/abyss.zip"},
        {"a colour escape", "red\x1b[31mtext", true, "red\\x1b[31mtext"},
        {"a window title (OSC)", "\x1b]0;owned\x07", true, "\\x1b]0;owned\\x07"},
        {"a line end in a name", "a\nb\rc", true, "a\\x0ab\\x0dc"},
        {"delete and NUL", std::string("x\x7fy\0z", 5), true, "x\\x7fy\\x00z"},
        {"UTF-8 kept", "T\xc3\xadtulo \xe2\x80\x94 caf\xc3\xa9", true, "T\xc3\xadtulo \xe2\x80\x94 caf\xc3\xa9"},
        {"UTF-8 without a UTF-8 locale", "caf\xc3\xa9", false, "caf\\xc3\\xa9"},
        {"a C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "31mb",
         true, "a\\xc2\\x9b31mb"},
        {"a bare C1 byte",
         "a\x9b"
         "31m",
         true, "a\\x9b31m"},
        {"an overlong escape", "a\xc0\x9b", true, "a\\xc0\\x9b"},
        {"a direction override",
         "abc\xe2\x80\xae"
         "txt.exe",
         true, "abc\\xe2\\x80\\xaetxt.exe"},
        {"Latin-1 is no UTF-8", "caf\xe9!", true, "caf\\xe9!"},
        {"a cut sequence at the end", "ab\xe2\x80", true, "ab\\xe2\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(printableText(c.text, c.utf8), c.shown) << c.what;
}

TEST(PrintableDosText, BytesShowAsTheirDosGlyphsAndLinesStayLines) {
    // The CR of a CR LF pair is dropped, while LF and tab pass through unchanged.
    EXPECT_EQ(printableDosText("IDDQD\r\nIDKFA\tkeys\r\n", true), "IDDQD\nIDKFA\tkeys\n");
    EXPECT_EQ(printableDosText("\x1b]0;x\x07", true), "\xe2\x86\x90]0;x\xe2\x80\xa2") << "ESC is an arrow, BEL a dot";
    EXPECT_EQ(printableDosText("\x82t\xe9", true), "\xc3\xa9t\xce\x98") << "code page 437's letters";
    EXPECT_EQ(printableDosText("\x82\x1b", false), "\\x82\\x1b");
}

}  // namespace
}  // namespace zeph
