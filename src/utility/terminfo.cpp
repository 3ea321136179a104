/*
 * Looks up terminal capabilities in the library's current description and returns the strings as
 * bytes ready to send. load must set that description before any lookup, and unload frees it. Both
 * string lookups share one expansion step.
 */
#include "utility/terminfo.hpp"

#include <term.h>
#include <unistd.h>

namespace zeph::terminfo {
namespace {

// tputs passes its callback no context, so this carries the target string; expansions must not
// overlap.
std::string* expanding = nullptr;

int appendByte(int c) {
    if (expanding != nullptr) expanding->push_back(static_cast<char>(c));
    return c;
}

// tigetstr returns (char*)-1 for a name that is no string capability.
bool valid(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

const char* raw(const char* name) { return tigetstr(const_cast<char*>(name)); }

// Padding is applied as the library does it; an emulator needs none, so it usually vanishes.
std::string expanded(const char* sequence) {
    std::string out;
    expanding = &out;
    tputs(sequence, 1, appendByte);
    expanding = nullptr;
    return out;
}

}  // namespace

bool load(std::string& why) {
    int error = 0;
    // Given an error pointer, setupterm returns on failure instead of exiting.
    if (setupterm(nullptr, STDOUT_FILENO, &error) == 0) return true;
    why = error == 0 ? "is not known here" : "has no usable description";
    return false;
}

std::string text(const char* name) {
    const char* sequence = raw(name);
    return valid(sequence) ? expanded(sequence) : std::string();
}

std::string with(const char* name, int first, int second) {
    const char* sequence = raw(name);
    if (!valid(sequence)) return {};
    const char* filled = tiparm(sequence, first, second);
    return filled != nullptr ? expanded(filled) : std::string();
}

int number(const char* name) { return tigetnum(const_cast<char*>(name)); }

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

void unload() {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

}  // namespace zeph::terminfo
