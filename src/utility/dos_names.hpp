// What a catalogue may put on a DOS command line: plain file names, and folders made of them.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

// Up to 8 characters, optionally a dot and up to 3 more, of the characters DOS allows in names:
// no path, drive, wildcard, blank, control character or redirection, and no device (NUL, CON,
// COM1, ... and the drivers' EMMXXXX0 and MSCD001, with any extension).
bool isPlainDosName(std::string_view name);
// A device DOS opens in place of a file of this name, whatever its extension.
bool isDeviceName(std::string_view base);
// A name DOS would run: .COM, .EXE, .BAT, and the .SYS and .PIF it loads.
bool isProgramName(std::string_view name);
// A name a catalogue line may give DOS to unpack, show or delete: plain, no program (in the
// game's folder DOOM2.COM runs before DOOM2.EXE) and none of the collection's own files (the
// archive's RUNME.BAT would replace ours and run).
bool isSafeCatalogueName(std::string_view name);
// A character DOS allows in a name: letters, digits, !#$'()-@_`{}~ and code page 437's letters.
bool isDosNameCharacter(char c);

// Plain names joined by backslashes: no drive, no leading or trailing backslash, no "..".
bool isPlainDosFolder(std::string_view folder);
// A DOS folder with its drive, such as C:\GAMES\DOOM (C:\ alone too).
bool isDosFolderWithDrive(std::string_view folder);

// Raises "bad file name" (52) naming what came from the catalogue line, unless it was plain.
void requirePlain(bool plain, const std::string& what, const std::string& value);
// The same unless the name is one isSafeCatalogueName allows, saying which rule it breaks.
void requireSafeName(const std::string& what, const std::string& value);

}  // namespace zeph
