// The terminal's description, as the terminfo database gives it: the only place that talks to
// the terminal library. Strings come out ready to send, padding applied.
#pragma once
#include <string>

namespace zeph::terminfo {

// Loads the description of TERM for standard output; false, with the reason, when there is none.
bool load(std::string& why);
// After load: a string capability, empty when the terminal has none.
std::string text(const char* name);
// A string capability with one or two parameters, empty when the terminal has none.
std::string with(const char* name, int first, int second = 0);
int number(const char* name);  // -1 when the terminal has none
bool flag(const char* name);
// Forgets the description loaded.
void unload();

}  // namespace zeph::terminfo
