// Outside text (a file or folder name, a member of an archive, an argument, a text file) on its
// way to a terminal or a log: nothing in it may move the cursor, change colours, set the window
// title or be taken for an answer by the terminal.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

// Whether the terminal's locale (LC_ALL, LC_CTYPE, LANG) takes UTF-8.
bool localeIsUtf8();

// The text with UTF-8 kept where the locale has it and every other control byte, escape and
// byte that is not text shown visibly as \xNN (an ESC is \x1b). Line ends become \x0a too: a
// name is printed on one line.
std::string printableText(std::string_view text, bool utf8);
std::string printableText(std::string_view text);

// Whether a terminal could act on something in text: a C0 control or DEL, a C1 control or
// direction override in UTF-8, or a lone byte of the C1 range. What else is not UTF-8 is no
// control.
bool holdsControl(std::string_view text);

// A DOS text as DOS shows it: each byte its code page 437 glyph (ESC is an arrow, not an escape),
// lines ended by CR LF, LF or CR, tabs kept. Without UTF-8, what is not ASCII is \xNN.
std::string printableDosText(std::string_view text, bool utf8);
std::string printableDosText(std::string_view text);

}  // namespace zeph
